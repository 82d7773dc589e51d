#!/usr/bin/env python3
"""Trial: the head camera finds the ball and keeps it in view.

The trial program (motion_trial, mode "camera") stands in the squat and runs only the
head camera. The trainer places the ball 2-4 m in front of the robot, then to its left,
then to its right (distances drawn from the run's seed); each time the camera must see
the ball at its new place (distance and bearing from the ground truth) within 3 s of
game time. Then the trainer rolls the ball slowly across the robot's view, and the ball
must be in at least 80% of the vision cycles of the roll (the trainer keeps it
rolling at 0.4-0.7 m/s; a ball on the pitch stops within half a metre).
"""
import math
import os
import random
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simtrial as st  # noqa: E402
import motionlog as ml  # noqa: E402

UNUM = 4
SPOT = (-2.5, 0.4)          # player 4's beforeKickOffBeam in formation.conf
FIND_SECONDS = 3.0          # to find a placed ball
WAIT_SECONDS = 4.0          # game seconds between two placements
ROLL_SPEED = (0.4, 0.7)     # m/s of the roll across the view
ROLL_STEP = 0.1             # game seconds between two pushes of the trainer
MIN_SEEN_SHARE = 0.8
DIST_TOL_M, BEARING_TOL_DEG = 0.6, 20.0
CAMERA_HEIGHT = 0.45        # of the head in the squat, metres (only for the expected distance)


def expected_reading(robot, ball):
    """Distance and bearing (degrees, left positive) of the ball from the robot's head."""
    (x, y, z), heading = robot
    dx, dy = ball[0] - x, ball[1] - y
    d = math.sqrt(dx * dx + dy * dy + (CAMERA_HEIGHT - ball[2]) ** 2)
    bearing = math.degrees(math.atan2(dy, dx)) - heading
    return d, (bearing + 180.0) % 360.0 - 180.0


def matches(row, d, bearing):
    """A vision cycle that holds the ball at distance d and bearing (head pan included)."""
    if row["vision"] < 1 or row["ball"] < 1:
        return False
    return (abs(row["ball_d"] - d) < DIST_TOL_M
            and st.angle_diff(row["ball_h"] + row["hj1"], bearing) < BEARING_TOL_DEG)


def camera(run):
    rng = random.Random(run.seed)
    srv = run.start_server()
    truth = run.truth()
    prog = ml.start_trial_program(run, srv, UNUM, ["camera"], seconds=120)
    log = run.path("cycles.tsv")

    truth.wait_on_spot(UNUM, SPOT, 30 * run.slow)
    truth.play_mode("PlayOn")
    st.wait_until(lambda: truth.latest().play_mode == "PlayOn" and truth.latest().time > 0.5,
                  10 * run.slow, "PlayOn with the game time running")

    def wait_game(t):
        end = time.monotonic() + 3 * (t - truth.latest().time) * run.slow + 10
        while truth.latest().time < t:
            st.check(time.monotonic() < end, "game time stuck at %.2f" % truth.latest().time)
            st.check(prog.returncode is None, "the trial program ended: status %s" % prog.returncode)
            time.sleep(0.05)

    robot = truth.agent("Left", UNUM)
    figures = {}
    # the ball starts at the centre, in view: first put it out of sight behind the robot
    h = math.radians(robot[1])
    truth.set_ball(robot[0][0] - 3.0 * math.cos(h), robot[0][1] - 3.0 * math.sin(h), 0.042)
    wait_game(truth.latest().time + 1.5)
    for side, direction in (("ahead", 0.0), ("left", 90.0), ("right", -90.0)):
        dist = rng.uniform(2.0, 4.0)
        a = math.radians(robot[1] + direction)
        ball = (robot[0][0] + dist * math.cos(a), robot[0][1] + dist * math.sin(a), 0.042)
        placed = truth.latest().time
        truth.set_ball(*ball)
        wait_game(placed + WAIT_SECONDS)
        d, bearing = expected_reading(truth.agent("Left", UNUM), ball)
        rows = [r for r in ml.read_cycles(log) if r["game"] >= placed]
        found = next((r for r in rows if matches(r, d, bearing)), None)
        st.check(found is not None, "the ball %s (%.1f m, %.0f deg) was never seen" % (side, d, bearing))
        figures["find_%s_s" % side] = found["game"] - placed
        st.check(found["game"] - placed <= FIND_SECONDS,
                 "the ball %s was found after %.2f s" % (side, found["game"] - placed))

    # roll the ball slowly across the view, from front left to front right: the trainer
    # keeps it going at a steady speed (a ball on the pitch stops within half a metre)
    ahead = rng.uniform(2.0, 3.5)
    side = rng.uniform(2.0, 3.0)
    speed = rng.uniform(ROLL_SPEED[0], ROLL_SPEED[1])
    h = math.radians(robot[1])
    fx, fy = math.cos(h), math.sin(h)          # forward
    lx, ly = -fy, fx                           # left
    x0, y0 = robot[0][0] + ahead * fx + side * lx, robot[0][1] + ahead * fy + side * ly
    rolled = truth.latest().time
    duration = 2.0 * side / speed
    while True:
        t = truth.latest().time - rolled
        if t >= duration:
            break
        st.check(prog.returncode is None, "the trial program ended: status %s" % prog.returncode)
        s_ = speed * t
        truth.set_ball(x0 - s_ * lx, y0 - s_ * ly, 0.042, -speed * lx, -speed * ly, 0.0)
        wait_game(rolled + t + ROLL_STEP)
    rows = [r for r in ml.read_cycles(log) if rolled + 0.2 <= r["game"] < rolled + duration
            and r["vision"] >= 1]
    st.check(rows, "no vision cycles during the roll")
    seen = sum(1 for r in rows if r["ball"] >= 1)
    figures["roll_seen_share"] = seen / float(len(rows))
    figures["roll_vision_cycles"] = len(rows)
    figures["roll_m_per_s"] = speed
    zs = [f.agent("Left", UNUM)[0][2] for f in truth.frames() if f.agent("Left", UNUM)]
    figures["min_z_m"] = min(zs)
    st.check(figures["roll_seen_share"] >= MIN_SEEN_SHARE,
             "the ball was in %.0f%% of the %d vision cycles of the roll" % (100 * figures["roll_seen_share"], len(rows)))
    st.check(min(zs) > 0.25, "the robot came down: torso at %.3f m" % min(zs))
    prog.stop()
    return figures


if __name__ == "__main__":
    sys.exit(st.run_trials(camera, name="camera", runs=3, need=3))
