#!/usr/bin/env python3
"""Trial: the two field players meeting at the ball, and how often they fall there.

A private server, our field player (4) on the left and the same player of a copy of the
team named Rivals on the right, no goalkeepers. Once both stand still on their
before-kick-off spots the trainer puts the ball between them (the spot from the run's
seed: x within +-1 m of the centre, y within +-1.5 m) and sets PlayOn, so that both go for
it. Then --play-seconds of game time are watched from the ground truth; whenever the play
mode leaves PlayOn (the ball out, a goal) the trainer puts the ball back half way between
the two robots (kept 2 m inside the field) and sets PlayOn again, so that they keep
meeting at the ball.

Every fall (torso below 0.2 m) is looked at through falls.py (the second before it: another
robot within 0.45 m, at the ball, kicking, walking, turning, just up) and, for a fall in
contact with the other robot, more closely: the robot's own speed and turn rate over the
second before, the other robot's bearing from the robot's heading and how fast the two
closed in, whether the other one went down too, and which way the robot fell (the torso's
way from its last standing frame to where it lay, from its heading: front, back, left,
right).

The run fails when a player ends or leaves the scene, or a fall is not recovered (torso
above 0.28 m) within --recover-seconds (45) of game time. The figures are falls, contact
falls, falls per robot per minute of play and time down, and what became of the ball: how
far it travelled in play and how long the two stood against each other (a walk that falls
less only because the two stand still chest to chest and the ball stays put shows there);
the last lines over all runs give falls per robot-minute as mean and standard deviation of
the runs, with the totals, the ball's way and the time together, and what the contact
falls had in common.
"""
import math
import os
import random
import statistics
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simtrial as st  # noqa: E402
import falls  # noqa: E402

TEAMS = (("Tarvik", "Left"), ("Rivals", "Right"))
UNUM = 4
FALL_Z = falls.FALL_Z
UP_Z = falls.UP_Z
SETTLE_FRAMES = 25          # frames (1 s) without movement before the ball is put down
SETTLE_MOVE = 0.02          # m, "without movement"
STAND_Z = 0.25              # m, the squat's torso is above this
BALL_X = 1.0                # m, the first ball spot within +-BALL_X of the centre ...
BALL_Y = 1.5                # m, ... and within +-BALL_Y
FIELD_X = 8.5               # m, a ball put back stays within these (2 m inside the field)
FIELD_Y = 5.0
MODE_GRACE = 0.3            # s of wall time the play mode may stay away from PlayOn before it is set again
BALL_JUMP = 0.3             # m between two frames: the trainer put the ball down, not play
STANDOFF = 0.3              # m torso to torso, both on their feet: the two stand against each other

RESULTS = []                # the figures of every run, for the summary over the runs


def options(ap):
    ap.add_argument("--play-seconds", type=float, default=40.0, help="game time of play watched per run")
    ap.add_argument("--recover-seconds", type=float, default=45.0,
                    help="game time in which a fall must be recovered")


def heading_side(bearing):
    """front, left, back or right of a bearing in degrees from the heading."""
    b = (bearing + 180.0) % 360.0 - 180.0
    if -45.0 <= b <= 45.0:
        return "front"
    if 45.0 < b < 135.0:
        return "left"
    if -135.0 < b < -45.0:
        return "right"
    return "back"


def bearing_from(me, other):
    """Bearing (degrees from me's heading, counter-clockwise) of other's torso."""
    return (math.degrees(math.atan2(other[1] - me[1], other[0] - me[0])) - me[3] + 180.0) % 360.0 - 180.0


def look_closer(fa, fall):
    """What the robot and the other one did in the second before a contact fall: {name: value}."""
    s = fa.snaps
    r = fall.robot
    i = fall.start
    t = s[i].time
    k = i                       # the last frame in which the robot still stood
    while k > fa.start and s[k].robots.get(r, (0, 0, 1))[2] < UP_Z:
        k -= 1
    j0 = k
    while j0 > fa.start and s[j0 - 1].time >= s[k].time - falls.BEFORE:
        j0 -= 1
    out = {}
    a, b = s[j0].robots.get(r), s[k].robots.get(r)
    span = s[k].time - s[j0].time
    if a and b and span > 0.1:
        out["speed"] = falls.dist2(a, b) / span
        out["turn_rate"] = falls.turn(a[3], b[3]) / span
        # the way it walked, from its heading
        if falls.dist2(a, b) > 0.02:
            out["walk_way"] = heading_side(math.degrees(math.atan2(b[1] - a[1], b[0] - a[0])) - b[3])
    # where it lay: the lowest torso within 1 s after going down
    low = None
    for j in range(i, len(s)):
        if s[j].time > t + 1.0:
            break
        p = s[j].robots.get(r)
        if p and (low is None or p[2] < low[2]):
            low = p
    if b and low and falls.dist2(b, low) > 0.03:
        out["fell"] = heading_side(math.degrees(math.atan2(low[1] - b[1], low[0] - b[0])) - b[3])
    others = sorted(fall.partners)
    if others and b:
        o = others[0]
        ob, oa = s[k].robots.get(o), s[j0].robots.get(o)
        if ob:
            out["other_at"] = heading_side(bearing_from(b, ob))
            out["other_dist"] = falls.dist2(b, ob)
            if oa and a and span > 0.1:
                out["closing"] = (falls.dist2(a, oa) - falls.dist2(b, ob)) / span
                out["other_speed"] = falls.dist2(oa, ob) / span
        # the other one down too within a second of this fall
        out["both"] = any(f is not fall and f.robot == o and abs(s[f.start].time - t) <= 1.0 for f in fa.falls)
    return out


def play_figures(snaps):
    """What became of the ball while the two met at it: (metres the ball travelled in PlayOn,
    the trainer's moves left out; share of the PlayOn time in which both stood with their
    torsos within STANDOFF of each other)."""
    travelled = together = play = 0.0
    for a, b in zip(snaps, snaps[1:]):
        if b.mode != "PlayOn" or a.mode != "PlayOn":
            continue
        if a.ball and b.ball:
            d = falls.dist2(a.ball, b.ball)
            if d < BALL_JUMP:
                travelled += d
        dt = b.time - a.time
        robots = list(b.robots.values())
        if dt <= 0 or len(robots) != 2:
            continue
        play += dt
        r, o = robots
        if falls.dist2(r, o) < STANDOFF and min(r[2], o[2]) > UP_Z:
            together += dt
    return travelled, together / play if play else 0.0


def settled(truth, since):
    """The frame when both robots have stood still (squatting) for a second, else None."""
    frames = truth.frames(since)
    if len(frames) < SETTLE_FRAMES:
        return None
    recent = frames[-SETTLE_FRAMES:]
    for _, side in TEAMS:
        pos = [f.agent(side, UNUM) for f in recent]
        if any(p is None or p[0][2] < STAND_Z for p in pos):
            return None
        if any(math.hypot(p[0][0] - pos[0][0][0], p[0][1] - pos[0][0][1]) > SETTLE_MOVE for p in pos):
            return None
    return recent[-1]


def duel(run):
    args = run.cfg.args
    rng = random.Random(run.seed)
    srv = run.start_server()
    truth = run.truth()
    st.wait_until(lambda: truth.count() > 0, 10 * run.slow, "monitor frame")
    first = truth.count()

    procs = {}
    for team, side in TEAMS:      # the left team is the one that connects first
        argv = run.cfg.agent_command() + ["--server", "127.0.0.1", "--port", str(srv.agent_port),
                                          "--teamname", team, "--unum", str(UNUM),
                                          "--formation_conf", run.cfg.formation]
        procs[side] = run.start_process("agent-%s-%d" % (team, UNUM), argv, cwd=st.REPO)
        st.wait_until(lambda: truth.agent(side, UNUM), 40 * run.slow, "%s %d in the scene" % (team, UNUM))
    st.wait_until(lambda: settled(truth, first), 30 * run.slow, "both players standing still on their spots")

    bx, by = rng.uniform(-BALL_X, BALL_X), rng.uniform(-BALL_Y, BALL_Y)
    truth.set_ball(bx, by)
    truth.play_mode("PlayOn")
    st.wait_until(lambda: truth.latest().play_mode == "PlayOn", 10 * run.slow, "PlayOn")
    start = truth.count() - 1
    t0 = truth.latest().time
    restarts = 0
    away = None                 # wall time the play mode left PlayOn
    wall_end = time.monotonic() + 4 * args.play_seconds * run.slow + 60
    while truth.latest().time < t0 + args.play_seconds:
        st.check(time.monotonic() < wall_end, "game time stuck at %.2f s" % truth.latest().time)
        for side, p in procs.items():
            st.check(p.returncode is None, "the %s player ended with status %s" % (side.lower(), p.returncode))
        f = truth.latest()
        if f.play_mode != "PlayOn":
            if away is None:
                away = time.monotonic()
            elif time.monotonic() - away > MODE_GRACE:
                me, other = f.agent("Left", UNUM), f.agent("Right", UNUM)
                if me and other:
                    x = max(-FIELD_X, min(FIELD_X, 0.5 * (me[0][0] + other[0][0])))
                    y = max(-FIELD_Y, min(FIELD_Y, 0.5 * (me[0][1] + other[0][1])))
                    truth.set_ball(x, y)
                truth.play_mode("PlayOn")
                restarts += 1
                away = time.monotonic()
        else:
            away = None
        time.sleep(0.05)
    truth.write_tsv(run.path("truth.tsv"))
    for _, side in TEAMS:
        st.check(truth.agent(side, UNUM) is not None, "the %s player left the scene" % side.lower())

    snaps = [falls.snap(f) for f in truth.frames(start)]
    names = {(side, UNUM): "%s-%d" % (team, UNUM) for team, side in TEAMS}
    fa = falls.Analysis(snaps, names, 0, logs={(side, UNUM): procs[side].output()[1] for _, side in TEAMS})
    report = fa.report()
    contact = [f for f in fa.falls if f.cause in ("contact at the ball", "contact")]
    closer = []
    for f in contact:
        c = look_closer(fa, f)
        closer.append(c)
        report.append("contact fall %7.1f s %-9s %s" % (
            snaps[f.start].time, names[f.robot],
            " ".join("%s=%s" % (k, "%.2f" % v if isinstance(v, float) else v) for k, v in c.items())))
    with open(run.path("report.txt"), "w") as out:
        out.write("\n".join(report) + "\n")

    # a fall not recovered in time
    for f in fa.falls:
        st.check(f.down_s <= args.recover_seconds, "%s down for %.1f s from %.1f s%s"
                 % (names[f.robot], f.down_s, snaps[f.start].time, "" if f.end is not None else " (still down)"))
    fig = fa.figures()
    minutes = fa.play_time / 60.0
    ball_path, standoff = play_figures(snaps)
    RESULTS.append({"falls": len(fa.falls), "contact": len(contact), "minutes": minutes,
                    "rate": fig["falls_per_robot_min"], "downs": fa.times_down(), "closer": closer,
                    "causes": [f.cause for f in fa.falls],
                    "ball_path": ball_path, "standoff": standoff})
    return {"ball": "%.1f,%.1f" % (bx, by), "falls": len(fa.falls), "contact_falls": len(contact),
            "falls_per_robot_min": fig["falls_per_robot_min"], "down_median_s": fig["down_median"],
            "down_worst_s": fig["down_worst"], "restarts": restarts, "play_min": minutes,
            "ball_path_m": ball_path, "standoff_share": standoff}


def summary(name):
    """One line over all runs: falls per robot-minute (mean and standard deviation of the runs)
    and the totals; then what the contact falls had in common."""
    if not RESULTS:
        return
    rates = [r["rate"] for r in RESULTS]
    total = sum(r["falls"] for r in RESULTS)
    contact = sum(r["contact"] for r in RESULTS)
    minutes = sum(r["minutes"] for r in RESULTS)
    downs = sorted(d for r in RESULTS for d in r["downs"])
    print("%s: falls per robot-minute %.2f +- %.2f (mean +- sd of %d runs); %d falls (%d in contact) in %.1f "
          "robot-minutes, %.2f per robot-minute over all; time down median %.1f s"
          % (name, statistics.mean(rates), statistics.stdev(rates) if len(rates) > 1 else 0.0, len(rates), total,
             contact, 2 * minutes, total / (2 * minutes) if minutes else 0.0,
             statistics.median(downs) if downs else 0.0), flush=True)
    print("%s: the ball travelled %.1f m a run (median); the two stood within %.2f m of each other %.0f%% of play"
          % (name, statistics.median(r["ball_path"] for r in RESULTS), STANDOFF,
             100.0 * statistics.mean(r["standoff"] for r in RESULTS)), flush=True)
    causes = {}
    for r in RESULTS:
        for c in r["causes"]:
            causes[c] = causes.get(c, 0) + 1
    print("%s: falls by cause: %s" % (name, ", ".join("%s %d" % (c, causes[c]) for c in falls.CAUSES if c in causes)))
    closer = [c for r in RESULTS for c in r["closer"]]
    if closer:
        def count(key):
            vals = {}
            for c in closer:
                v = c.get(key, "-")
                vals[v] = vals.get(v, 0) + 1
            return ", ".join("%s %d" % kv for kv in sorted(vals.items(), key=lambda kv: -kv[1]))

        def med(key):
            v = [c[key] for c in closer if key in c]
            return "%.2f" % statistics.median(v) if v else "-"
        opposite = {"front": "back", "back": "front", "left": "right", "right": "left"}
        away = sum(1 for c in closer if "fell" in c and opposite.get(c.get("other_at")) == c["fell"])
        print("%s: contact falls: %d, %d of them away from the other robot; fell %s; other robot %s; own walk %s; "
              "both down %s; median speed %s m/s, turn %s deg/s, other's speed %s m/s, closing %s m/s"
              % (name, len(closer), away, count("fell"), count("other_at"), count("walk_way"), count("both"),
                 med("speed"), med("turn_rate"), med("other_speed"), med("closing")), flush=True)


if __name__ == "__main__":
    status = st.run_trials(duel, name="duel", runs=1, need=1, options=options, description=__doc__)
    summary("duel")
    sys.exit(status)
