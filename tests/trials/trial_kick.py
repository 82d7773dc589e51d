#!/usr/bin/env python3
"""Trial: the shot from its stand point sends a still ball towards the target.

The ball lies still at the centre spot, where the server holds it before kick-off; the
trial program's kick mode joins as player 4 half a metre behind it. Once the robot has
seen the ball for about two seconds, the shot gives its stand point and body direction
for a target 5 m from the ball in a direction drawn from the run's seed: -10 to 30
degrees for the right leg, -30 to 10 for the left, so that the robot stands well inside
our half (before kick-off the server moves a robot that reaches into the other half); the program beams itself so that its origin (between the feet) comes
there, squats, and shoots at PlayOn (once it has stood still for two seconds). A run passes when the ball comes to rest at least
3 m from where it lay, within 20 degrees of the target direction, and the robot still
stands (torso above 0.25 m) for the last second, after the ball has stopped. The leg is
chosen with --leg. Figures: the distance and the direction error of the ball, the
lowest torso height after the kick, and how far the torso stood from the stand point.
"""
import math
import os
import random
import re
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simtrial as st  # noqa: E402
import motionlog as ml  # noqa: E402

UNUM = 4
TARGET_DIST = 5.0
MIN_TRAVEL_M = 3.0
MAX_DIR_ERR_DEG = 20.0
MIN_TORSO_Z = 0.25          # below: fallen
SQUAT_Z = (0.30, 0.40)
STAND_MARGIN_M = 0.05       # torso against the stand point before the kick
STILL_MPS = 0.02            # the ball counts as still below this speed
SETTLE_FRAMES = 50          # the robot still for this many monitor frames (2 s) before the kick
STAND_LINE = re.compile(r"kick: stand (\S+) (\S+) facing (\S+)")


def options(ap):
    ap.add_argument("--leg", choices=("L", "R"), default="R", help="the kicking leg")


def read_stand(path):
    try:
        with open(path, errors="replace") as f:
            m = STAND_LINE.search(f.read())
    except OSError:
        return None
    return tuple(float(v) for v in m.groups()) if m else None


def kick(run):
    leg = run.cfg.args.leg
    rng = random.Random(run.seed)
    ball = (0.0, 0.0)
    aim = rng.uniform(-10.0, 30.0) if leg == "R" else rng.uniform(-30.0, 10.0)
    target = (ball[0] + TARGET_DIST * math.cos(math.radians(aim)), ball[1] + TARGET_DIST * math.sin(math.radians(aim)))
    behind = (ball[0] - 0.5 * math.cos(math.radians(aim)), ball[1] - 0.5 * math.sin(math.radians(aim)), aim)

    srv = run.start_server()
    truth = run.truth()
    prog = ml.start_trial_program(run, srv, UNUM, ["kick", leg, "%.4f" % target[0], "%.4f" % target[1]],
                                  seconds=60, beam=behind)
    st.wait_until(lambda: truth.agent("Left", UNUM), 30 * run.slow, "player %d in the scene" % UNUM)
    stand = st.wait_until(lambda: read_stand(prog.err_path) or (prog.returncode is not None and "ended"),
                          40 * run.slow, "the stand point on the trial program's output")
    st.check(stand != "ended", "the trial program ended early: status %s" % prog.returncode)

    # squatting on the stand point, still for two seconds
    def settled():
        fs = truth.frames(max(0, truth.count() - SETTLE_FRAMES))
        pts = [f.agent("Left", UNUM) for f in fs]
        if len(pts) < SETTLE_FRAMES or not all(pts):
            return False
        (x, y, z), _ = pts[-1]
        return (SQUAT_Z[0] < z < SQUAT_Z[1] and math.hypot(x - stand[0], y - stand[1]) < 0.1
                and max(max(abs(p[0][k] - (x, y, z)[k]) for k in range(3)) for p in pts) < 0.005)
    st.wait_until(settled, 20 * run.slow, "player %d squatting on its stand point" % UNUM)
    (tx, ty, _), heading = truth.agent("Left", UNUM)
    stand_off = math.hypot(tx - stand[0], ty - stand[1])
    st.check(stand_off < STAND_MARGIN_M, "torso %.3f m from the stand point (%.3f, %.3f)" % (stand_off, tx, ty))
    b0 = truth.latest().ball
    st.check(math.hypot(b0[0] - ball[0], b0[1] - ball[1]) < 0.02,
             "the ball was moved before the kick: at (%.3f, %.3f)" % (b0[0], b0[1]))

    start = truth.count()
    truth.play_mode("PlayOn")
    st.wait_until(lambda: truth.latest().play_mode == "PlayOn", 10 * run.slow, "PlayOn")

    # until the ball has left and come to rest again (or 12 s of game time have passed)
    def at_rest():
        fs = truth.frames(start)
        if len(fs) < 2 or fs[-1].time - fs[0].time < 2.0:
            return False
        if fs[-1].time - fs[0].time > 12.0:
            return True
        last = [f for f in fs if f.time >= fs[-1].time - 0.5 and f.ball]
        if len(last) < 2 or last[-1].time <= last[0].time:
            return False
        moved = math.hypot(last[-1].ball[0] - last[0].ball[0], last[-1].ball[1] - last[0].ball[1])
        return moved / (last[-1].time - last[0].time) < STILL_MPS
    wall_end = time.monotonic() + 60 * run.slow
    st.wait_until(lambda: at_rest() or time.monotonic() > wall_end, 70 * run.slow, "the ball at rest")
    rest = truth.latest().time
    # one more second: the robot must still stand after the ball has stopped
    st.wait_until(lambda: truth.latest().time >= rest + 1.0, 10 * run.slow, "one more second of game time")

    truth.write_tsv(run.path("truth.tsv"))
    fs = [f for f in truth.frames(start) if f.ball and f.agent("Left", UNUM)]
    st.check(fs, "no ground truth after the kick")
    end_ball = fs[-1].ball
    travel = math.hypot(end_ball[0] - b0[0], end_ball[1] - b0[1])
    want = math.degrees(math.atan2(target[1] - b0[1], target[0] - b0[0]))
    went = math.degrees(math.atan2(end_ball[1] - b0[1], end_ball[0] - b0[0]))
    dir_err = (went - want + 180.0) % 360.0 - 180.0   # signed, to the left positive
    zs = [f.agent("Left", UNUM)[0][2] for f in fs]
    last_second = [f.agent("Left", UNUM)[0][2] for f in fs if f.time >= fs[-1].time - 1.0]
    figures = {"leg": leg, "aim_deg": aim, "travel_m": travel, "dir_err_deg": dir_err,
               "min_torso_z_m": min(zs), "end_torso_z_m": zs[-1], "stand_off_m": stand_off}
    st.check(min(last_second) > MIN_TORSO_Z, "the robot fell: torso at %.3f m at the end (%s)"
             % (min(last_second), figures))
    st.check(travel >= MIN_TRAVEL_M, "the ball went %.2f m (%s)" % (travel, figures))
    st.check(abs(dir_err) <= MAX_DIR_ERR_DEG, "the ball went %.1f degrees off the target direction (%s)"
             % (dir_err, figures))
    return figures


if __name__ == "__main__":
    left = "--leg=L" in sys.argv or any(a == "--leg" and b == "L" for a, b in zip(sys.argv, sys.argv[1:]))
    sys.exit(st.run_trials(kick, name="kick-left" if left else "kick-right", runs=3, need=2, options=options))
