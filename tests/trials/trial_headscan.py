#!/usr/bin/env python3
"""Trial: the world model of a robot whose head scans, against the ground truth.

A test-only player (scan_player.py) stands at three spots in turn (beamed to the first,
carried to the others by the trainer) while its head pans and tilts, so that from none
to four flags are in view; it records every server message. Every 2.5 s of game time
the trainer places the ball around it, lying still, rolling or dropped. The recording
then goes through the world model offline (lorvane_wm_replay) and every estimate is
compared with the monitor's ground truth at the same game time (a frame between two
monitor frames with their mean):
- torso position (x-y): median <= 0.05 m, 90th percentile <= 0.15 m, worst <= 0.4 m;
- torso heading (its forward axis): median <= 1 degree, 90th percentile <= 3 degrees;
- the ball whenever it is seen: median <= 0.05 m, 90th percentile <= 0.2 m;
- no ball speed above 15 m/s (nobody kicks), no estimate that is not a number.
Left out: game times before the robot first saw two flags, and after each carry until it
sees two flags again (it can't know it was carried), and monitor frames whose neighbours
are a carry or a placement apart (their mean is neither place).
"""
import math
import os
import random
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import simtrial as st  # noqa: E402

TEAM, UNUM = "Tarvik", 1
# (x, y, rot): the first is the beam (rot: the robot's heading), the others trainer
# moves (heading = rot + 90 for the left team)
SPOTS = [(-6.0, -2.0, 15.0), (1.5, 3.0, -120.0), (6.0, -2.5, 60.0)]
SPOT_SECONDS = 20.0            # game time at each spot
EVERY = 2.5                    # game seconds between two ball placements
BOUNDS = {"torso_median": 0.05, "torso_p90": 0.15, "torso_worst": 0.4,
          "heading_median": 1.0, "heading_p90": 3.0, "ball_median": 0.05, "ball_p90": 0.2, "speed": 15.0}
MAX_TORSO_STEP, MAX_BALL_STEP = 0.1, 0.6   # m in 0.04 s: more is a carry or a placement
ROLL_SECONDS = 2.5             # a rolling ball goes no further than its speed times this


def options(ap):
    ap.add_argument("--spot-seconds", type=float, default=SPOT_SECONDS)


def percentiles(values):
    v = sorted(values)
    if not v:
        return {"n": 0, "median": float("nan"), "p90": float("nan"), "p99": float("nan"), "worst": float("nan")}
    at = lambda q: v[min(len(v) - 1, int(q * (len(v) - 1) + 0.5))]  # noqa: E731
    return {"n": len(v), "median": at(0.5), "p90": at(0.9), "p99": at(0.99), "worst": v[-1]}


def truth_at(frames, key):
    """(torso (x, y, z), heading, ball) at a game-time step, or None."""
    f = frames.get(key)
    if f is not None:
        return f
    a, b = frames.get(key - 1), frames.get(key + 1)
    if a is None or b is None:
        return None
    if math.dist(a[0], b[0]) > MAX_TORSO_STEP or math.dist(a[2], b[2]) > MAX_BALL_STEP:
        return None
    torso = tuple((p + q) / 2 for p, q in zip(a[0], b[0]))
    heading = a[1] + signed_angle(b[1], a[1]) / 2
    ball = tuple((p + q) / 2 for p, q in zip(a[2], b[2]))
    return torso, heading, ball


def signed_angle(a, b):
    return (a - b + 180.0) % 360.0 - 180.0


def ball_place(rng, spot):
    """Somewhere 0.8-4 m around the robot: still, rolling (not towards it) or dropped."""
    dist, ang = rng.uniform(0.8, 4.0), rng.uniform(-math.pi, math.pi)
    x, y = spot[0] + dist * math.cos(ang), spot[1] + dist * math.sin(ang)
    x, y = max(-10.0, min(10.0, x)), max(-6.5, min(6.5, y))
    kind = rng.random()
    if kind < 0.3:
        return (x, y, 0.042, 0.0, 0.0, 0.0)
    if kind < 0.45:
        return (x, y, rng.uniform(0.3, 0.7), 0.0, 0.0, 0.0)
    speed, away = rng.uniform(0.3, 2.0), ang + rng.uniform(-1.0, 1.0)
    vx, vy = speed * math.cos(away), speed * math.sin(away)
    if abs(x + ROLL_SECONDS * vx) > 9.5:
        vx = -vx  # not into a goal: the server would restart with a kick-off and move the robot
    return (x, y, 0.042, vx, vy, 0.0)


def headscan(run):
    rng = random.Random(run.seed)
    spot_seconds = run.cfg.args.spot_seconds
    tool = run.cfg.program("lorvane_wm_replay")

    srv = run.start_server()
    truth = run.truth()
    log = run.path("scan.log")
    player = run.start_process("scan-player", [sys.executable, os.path.join(HERE, "scan_player.py"),
                                               "--port", str(srv.agent_port), "--team", TEAM, "--unum", str(UNUM),
                                               "--log", log, "--beam"] + ["%g" % v for v in SPOTS[0]])

    def near(spot):
        return truth.is_on_spot(UNUM, spot, within=0.15)
    st.wait_until(lambda: near(SPOTS[0]), 30 * run.slow, "the player on its beam spot")

    truth.kick_off("Left")
    st.wait_until(lambda: truth.latest().play_mode != "BeforeKickOff", 10 * run.slow, "the kick-off")
    truth.play_mode("PlayOn")
    st.wait_until(lambda: truth.latest().play_mode == "PlayOn" and truth.latest().time > 0,
                  10 * run.slow, "PlayOn with the game time running")
    start = truth.latest().time
    wall_end = time.monotonic() + 3 * len(SPOTS) * spot_seconds * run.slow + 30
    for i, spot in enumerate(SPOTS):
        if i > 0:
            truth.move_agent(UNUM, "Left", spot[0], spot[1], 0.4, spot[2])
            st.wait_until(lambda: near(spot), 10 * run.slow, "the player carried to spot %d" % (i + 1))
        spot_end = start + (i + 1) * spot_seconds
        next_at = truth.latest().time
        while True:
            f = truth.latest()
            if f.time >= spot_end:
                break
            st.check(time.monotonic() < wall_end, "game time stuck at %.2f (server too slow?)" % f.time)
            st.check(player.returncode is None, "the player ended during play: status %s" % player.returncode)
            if f.play_mode != "PlayOn":
                truth.play_mode("PlayOn")
            if f.time >= next_at:
                truth.set_ball(*ball_place(rng, spot))
                next_at = f.time + EVERY
            time.sleep(0.02)

    frames_seen = truth.frames()
    srv.stop()
    st.check(player.wait(15 * run.slow) == 0, "the player did not end well after the server stopped")
    truth.write_tsv(run.path("truth.tsv"))
    st.check(os.path.isfile(log) and os.path.getsize(log) > 0, "no recording at %s" % log)

    r = subprocess.run(run.cfg.emulator + [tool, log, "--teamname", TEAM, "--unum", str(UNUM),
                                           "--formation_conf", run.cfg.formation],
                       cwd=run.dir, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120 * run.slow)
    with open(run.path("estimates.tsv"), "w") as out:
        out.write(r.stdout)
    st.check(r.returncode == 0, "replay failed (%d): %s" % (r.returncode, r.stderr.strip()[:300]))
    st.check("nan" not in r.stdout.lower() and "inf" not in r.stdout.lower(), "an estimate is not a number")
    est = st.read_estimates(r.stdout)

    frames = {}
    for f in frames_seen:
        a = f.agent("Left", UNUM)
        if f.play_mode == "PlayOn" and f.time and f.time > 0 and a and f.ball:
            frames.setdefault(st.step_key(f.time), (tuple(a[0]), a[1], tuple(f.ball)))

    # the carries as the truth shows them: from just after the last frame
    # before a jump
    carries, last = [], None
    for key in sorted(frames):
        if last is not None and math.dist(frames[key][0], last) > MAX_TORSO_STEP:
            carries.append(key * 0.02 - 0.04 + 0.001)
        last = frames[key][0]
    st.check(len(carries) == len(SPOTS) - 1, "%d carries seen in the truth, not %d" % (len(carries), len(SPOTS) - 1))

    torso, heading, ball = [], [], []
    fastest = 0.0
    localised = False
    pending = list(carries)
    for e in est:
        t = e["game_time"]
        fastest = max(fastest, math.sqrt(e["ball_vx"] ** 2 + e["ball_vy"] ** 2 + e["ball_vz"] ** 2))
        if pending and t >= pending[0]:
            pending.pop(0)
            localised = False
        localised = localised or e["flags"] >= 2
        if not localised or t <= start or t > start + len(SPOTS) * spot_seconds:
            continue
        at = truth_at(frames, st.step_key(t))
        if at is None:
            continue
        (tx, ty, _), th, b = at
        torso.append(math.hypot(e["torso_x"] - tx, e["torso_y"] - ty))
        heading.append(abs(signed_angle(e["torso_heading_deg"], th)))
        if e["ball_seen"]:
            ball.append(math.dist((e["ball_x"], e["ball_y"], e["ball_z"]), b))

    st.check(len(torso) >= 0.6 * len(SPOTS) * spot_seconds / 0.02,
             "only %d estimates matched a truth frame" % len(torso))
    st.check(len(ball) >= 20, "the ball was seen in only %d matched frames" % len(ball))
    s_t, s_h, s_b = percentiles(torso), percentiles(heading), percentiles(ball)
    figures = {"matched": s_t["n"], "ball_seen": s_b["n"], "fastest_ball_mps": round(fastest, 2)}
    for key, s in (("torso_m", s_t), ("heading_deg", s_h), ("ball_m", s_b)):
        figures[key] = "%.3f/%.3f/%.3f/%.3f" % (s["median"], s["p90"], s["p99"], s["worst"])
    print("  %s (median/p90/p99/worst)" % " ".join("%s=%s" % kv for kv in figures.items()), flush=True)
    st.check(s_t["median"] <= BOUNDS["torso_median"] and s_t["p90"] <= BOUNDS["torso_p90"]
             and s_t["worst"] <= BOUNDS["torso_worst"], "torso position errors %s" % figures["torso_m"])
    st.check(s_h["median"] <= BOUNDS["heading_median"] and s_h["p90"] <= BOUNDS["heading_p90"],
             "torso heading errors %s" % figures["heading_deg"])
    st.check(s_b["median"] <= BOUNDS["ball_median"] and s_b["p90"] <= BOUNDS["ball_p90"],
             "ball errors %s" % figures["ball_m"])
    st.check(fastest <= BOUNDS["speed"], "a ball speed of %.1f m/s" % fastest)
    return figures


if __name__ == "__main__":
    sys.exit(st.run_trials(headscan, name="headscan", runs=1, need=1, options=options, description=__doc__))
