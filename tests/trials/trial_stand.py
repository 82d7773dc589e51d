#!/usr/bin/env python3
"""Trial: the player squats before kick-off.

Player 4 (the agent itself, started where data/ is found) joins a fresh server, is beamed
to its formation spot and then to its before-kick-off spot (0.2 m back and 0.3 m to the
left); it plays the key-frame chain "init" (upright) while it beams and then "squat"
(torso about 0.35 m up). From the second beam on, through 60 s of monitor frames before
kick-off, the ground truth must show it standing: the torso never below 0.25 m, squatting
at 0.30-0.40 m at the end, not drifting from its spot and not turning.
"""
import math
import os
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simtrial as st

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))  # noqa: E402

TEAM, UNUM = "Tarvik", 4
SPOT = (-2.7, 0.7)             # player 4's beforeKickOffBeam in formation.conf, moved by (-0.2, 0.3)
STAND_SECONDS = 60.0
MIN_TORSO_Z = 0.25
SQUAT_Z = (0.30, 0.40)
MAX_DRIFT_M = 0.1
MAX_TURN_DEG = 5.0


def options(ap):
    ap.add_argument("--stand-seconds", type=float, default=STAND_SECONDS)


def stand(run):
    seconds = run.cfg.args.stand_seconds
    run.start_server()
    truth = run.truth()
    agent = run.start_agent(UNUM, TEAM, cwd=REPO)

    truth.wait_on_spot(UNUM, SPOT, 30 * run.slow)
    # the first frame on the spot, not the one the poll saw: on a slow machine the
    # poll can wake after the upright moment has passed
    beamed = truth.count() - 1
    for i, f in enumerate(truth.frames()):
        a = f.agent("Left", UNUM)
        if a and math.hypot(a[0][0] - SPOT[0], a[0][1] - SPOT[1]) < 0.1:
            beamed = i
            break
    # upright first: the torso stays near its full height for a moment after the beam
    truth.wait_frames(beamed + 25, 10 * run.slow)
    end = beamed + int(seconds / st.FRAME_SECONDS)
    wall_end = time.monotonic() + 3 * seconds * run.slow + 30
    while truth.count() < end:
        st.check(time.monotonic() < wall_end, "monitor frames stuck at %d" % truth.count())
        st.check(agent.returncode is None, "the agent ended: status %s" % agent.returncode)
        time.sleep(0.2)
    st.check(truth.latest().play_mode == "BeforeKickOff", "the mode left BeforeKickOff")

    zs, drift, turn = [], 0.0, 0.0
    heading0 = None
    first_z = None
    for f in truth.frames(beamed):
        a = f.agent("Left", UNUM)
        if not a:
            continue
        (x, y, z), heading = a
        if first_z is None:
            first_z = z
        if heading0 is None:
            heading0 = heading
        zs.append(z)
        drift = max(drift, math.hypot(x - SPOT[0], y - SPOT[1]))
        turn = max(turn, st.angle_diff(heading, heading0))
    st.check(zs, "no ground truth of player %d" % UNUM)
    end_z = zs[-1]
    figures = {"frames": len(zs), "first_z_m": first_z, "max_z_m": max(zs), "min_z_m": min(zs),
               "end_z_m": end_z, "drift_m": drift, "turn_deg": turn}
    st.check(min(zs) > MIN_TORSO_Z, "the torso came down to %.3f m (fall): %s" % (min(zs), figures))
    st.check(SQUAT_Z[0] <= end_z <= SQUAT_Z[1], "not squatting at the end: torso at %.3f m" % end_z)
    st.check(max(zs) > end_z + 0.02, "never upright before the squat (highest %.3f m)" % max(zs))
    st.check(drift < MAX_DRIFT_M, "drifted %.3f m from the spot" % drift)
    st.check(turn < MAX_TURN_DEG, "turned by %.1f degrees" % turn)
    return figures


if __name__ == "__main__":
    sys.exit(st.run_trials(stand, name="stand", runs=1, need=1, options=options))
