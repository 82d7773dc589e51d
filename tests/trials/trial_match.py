#!/usr/bin/env python3
"""Trial: our two players against a second copy of the team under another name.

Both teams start through scripts/start.sh (goalkeeper 1 and field player 4 each) against a
private server, their links relayed through a counter of the agents' beams. Before
kick-off every player must stand on its before-kick-off spot (the formation spot moved by
(-0.2, 0.3)), be beamed no more after it has settled (at most 5 beams, none in the last 2 s of a 6 s
wait) and squat (torso 0.25-0.42 m). Then our kick-off: the mode must leave KickOff_Left
within the kick-off time; then the game runs for --play-seconds of game time: no player
may exit, and every fall (torso below 0.2 m) must be recovered (torso back above 0.28 m)
within --recover-seconds (45) of game time.
"""
import math
import os
import re
import shlex
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simtrial as st  # noqa: E402
from linkwatch import LinkWatch  # noqa: E402

TEAMS = ("Tarvik", "Rivals")
PLAYERS = (1, 4)
OFFSET = (-0.2, 0.3)
SPOT_MARGIN = 0.15
SQUAT_Z = (0.25, 0.42)
FALL_Z = 0.2
UP_Z = 0.28
MAX_BEAMS = 5       # the start-up's, the before-kick-off spot's, and a few sent again when lost


def beam_spots(path):
    text = re.sub(r";[^\n]*", "", open(path).read())
    spots = {}
    for m in re.finditer(r"\(player\s+(\d+)(.*?)\(beforeKickOffBeam\s+(\S+)\s+(\S+)\s+(\S+)\)", text, re.S):
        spots[int(m.group(1))] = (float(m.group(3)) + OFFSET[0], float(m.group(4)) + OFFSET[1])
    return spots


def options(ap):
    ap.add_argument("--play-seconds", type=float, default=120.0)
    ap.add_argument("--recover-seconds", type=float, default=45.0)
    ap.add_argument("--kickoff-seconds", type=float, default=40.0)
    ap.add_argument("--team-root", default=None,
                    help="folder with scripts/start.sh, formation.conf and data/ (default: the repository)")
    ap.add_argument("--opp-root", default=None, help="the same for the second team (default: --team-root)")


def match(run):
    args = run.cfg.args
    spots = beam_spots(os.path.join(args.team_root, "formation.conf") if args.team_root else run.cfg.formation)
    srv = run.start_server()
    truth = run.truth()
    st.wait_until(lambda: truth.count() > 0, 10 * run.slow, "monitor frame")
    watch = LinkWatch(srv.agent_port)
    try:
        return play(run, args, spots, truth, watch)
    finally:
        watch.close()


def side_of(team):
    return "Left" if team == TEAMS[0] else "Right"


def field_spot(team, spot):
    # the right team's own frame is turned by 180 degrees
    return spot if team == TEAMS[0] else (-spot[0], -spot[1])


def team_wrapper(run):
    """Like the harness's agent wrapper, with output and exit status by team and number."""
    path = run.path("team-wrapper.sh")
    d = shlex.quote(run.dir)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n"
                "unum=x; team=x; prev=\n"
                "for a in \"$@\"; do [ \"$prev\" = --unum ] && unum=$a; [ \"$prev\" = --teamname ] && team=$a; prev=$a; done\n"
                "{ %s \"$@\" 2> %s/agent-$team-$unum.err\n"
                "  echo $? > %s/status-$team-$unum.tmp && mv %s/status-$team-$unum.tmp %s/status-$team-$unum; } |\n"
                "  tee %s/agent-$team-$unum.out\n"
                % (" ".join(shlex.quote(w) for w in run.cfg.agent_command()), d, d, d, d, d))
    os.chmod(path, 0o755)
    return path


def status(run, team, unum):
    try:
        with open(run.path("status-%s-%d" % (team, unum))) as f:
            return int(f.read().strip())
    except (OSError, ValueError):
        return None


def play(run, args, spots, truth, watch):
    start_sh = os.path.join(args.team_root or st.REPO, "scripts", "start.sh")
    env = dict(os.environ, LORVANE_AGENT=team_wrapper(run),
               # start.sh's records in the run folder; an emulated player takes longer to join
               LORVANE_TEAMS_DIR=run.path("teams"), LORVANE_START_TIMEOUT=str(int(60 * run.slow)))
    for team in TEAMS:
        root = args.opp_root if team == TEAMS[1] and args.opp_root else (args.team_root or st.REPO)
        start_sh = os.path.join(root, "scripts", "start.sh")
        run.start_process("start-" + team, ["bash", start_sh, "localhost", str(watch.port), team], env=env)
        st.wait_until(lambda: all(truth.agent(side_of(team), u) for u in PLAYERS), 40 * run.slow,
                      "both players of %s in the scene" % team)

    figures = {}

    def dist(team, unum):
        a = truth.agent(side_of(team), unum)
        s = field_spot(team, spots[unum])
        return math.hypot(a[0][0] - s[0], a[0][1] - s[1]) if a else None

    for team in TEAMS:
        for u in PLAYERS:
            try:
                st.wait_until(lambda: (dist(team, u) or 9) < SPOT_MARGIN, 20 * run.slow,
                              "%s %d on its before-kick-off spot %s" % (team, u, field_spot(team, spots[u])))
            except st.TrialFailed as e:
                raise st.TrialFailed("%s; it stands at %s" % (e, truth.agent(side_of(team), u)))
    # settle (a lost beam is sent again after a second), then no more beams and a squat
    truth.wait_frames(truth.count() + int(4.0 / st.FRAME_SECONDS), 60 * run.slow)
    t1 = time.monotonic()
    truth.wait_frames(truth.count() + int(2.0 / st.FRAME_SECONDS), 60 * run.slow)
    for team in TEAMS:
        for u in PLAYERS:
            total = len(watch.beams(team, u))
            late = len(watch.beams(team, u, t1))
            (x, y, z), _ = truth.agent(side_of(team), u)
            figures["%s%d_beams" % (team[0], u)] = total
            figures["%s%d_z_m" % (team[0], u)] = z
            figures["%s%d_spot_err_m" % (team[0], u)] = dist(team, u)
            st.check(late == 0 and total <= MAX_BEAMS, "%s %d still beamed: %d beams in the last 2 s (%d in all)" % (team, u, late, total))
            st.check(SQUAT_Z[0] <= z <= SQUAT_Z[1], "%s %d not squatting before kick-off: torso at %.3f m"
                     % (team, u, z))
            st.check(dist(team, u) < SPOT_MARGIN, "%s %d off its spot by %.3f m" % (team, u, dist(team, u)))

    # our kick-off
    truth.kick_off("Left")
    st.wait_until(lambda: truth.latest().play_mode == "KickOff_Left", 10 * run.slow, "KickOff_Left")
    k0 = truth.latest().time
    left = st.wait_until(lambda: truth.latest().play_mode not in ("KickOff_Left", "BeforeKickOff")
                         and truth.latest(), args.kickoff_seconds * 2 * run.slow + 30,
                         "the mode to leave KickOff_Left")
    figures["kickoff_s"] = left.time - k0
    figures["mode_after_kickoff"] = left.play_mode
    st.check(left.time - k0 <= args.kickoff_seconds, "kick-off took %.1f s" % (left.time - k0))

    # the game
    g0 = truth.latest().time
    first = truth.count()
    wall_end = time.monotonic() + 4 * args.play_seconds * run.slow + 60
    while truth.latest().time < g0 + args.play_seconds:
        st.check(time.monotonic() < wall_end, "game time stuck at %.2f" % truth.latest().time)
        for team in TEAMS:
            for u in PLAYERS:
                rc = status(run, team, u)
                st.check(rc is None, "%s %d ended with status %s" % (team, u, rc))
        time.sleep(0.5)
    frames = truth.frames(first)
    modes = sorted(set(f.play_mode for f in frames))
    falls, worst_recover, unrecovered = 0, 0.0, []
    for team in TEAMS:
        for u in PLAYERS:
            down_since = None
            for f in frames:
                a = f.agent(side_of(team), u)
                if not a:
                    continue
                z = a[0][2]
                if down_since is None and z < FALL_Z:
                    down_since = f.time
                    falls += 1
                elif down_since is not None and z > UP_Z:
                    worst_recover = max(worst_recover, f.time - down_since)
                    down_since = None
            if down_since is not None and frames[-1].time - down_since > args.recover_seconds:
                unrecovered.append("%s %d down since %.1f" % (team, u, down_since))
    bx = [f.ball[0] for f in frames if f.ball]
    figures.update({"mean_ball_x": sum(bx) / max(1, len(bx)), "falls": falls, "worst_recover_s": worst_recover, "modes": "/".join(modes),
                    "ball_end": "%.1f,%.1f" % tuple(frames[-1].ball[:2]) if frames[-1].ball else "-"})
    st.check(worst_recover <= args.recover_seconds, "a fall took %.1f s to recover" % worst_recover)
    st.check(not unrecovered, "not recovered: %s" % unrecovered)
    for team in TEAMS:
        for u in PLAYERS:
            st.check(truth.agent(side_of(team), u) is not None, "%s %d left the scene" % (team, u))
    return figures


if __name__ == "__main__":
    sys.exit(st.run_trials(match, name="match", runs=1, need=1, options=options, description=__doc__))
