#!/usr/bin/env python3
"""Trial: the goalkeeper dives at shots inside the posts and not at wide balls.

The goalkeeper (1) alone. For each shot the trainer sets the opponent's free kick (the
keeper gets up if it lies and takes its cover point between the ball and the goal), puts the ball at rest about 3 m
in front of our goal (inside the 3.5 m at which the save looks at the ball), lets the keeper
see it for 2 s, then sets PlayOn and sends the ball at --speed m/s
towards a point on our goal line: inside the posts (0.45-0.9 m to a side of the centre)
or wide (3.5-4.5 m to a side). A dive is the torso coming below 0.2 m within 2.5 s of game
time after the shot. Between shots the keeper gets up and goes back by itself. Needed:
a dive at --need-in of the inside shots and at none of the wide balls.
"""
import math
import os
import random
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simtrial as st  # noqa: E402

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

TEAM, UNUM = "Tarvik", 1
DIVE_Z = 0.2
UP_Z = 0.28


def options(ap):
    ap.add_argument("--shots", type=int, default=5, help="shots inside the posts, and as many wide balls")
    ap.add_argument("--need-in", type=int, default=3)
    ap.add_argument("--speed", type=float, default=4.5)


def keeper(run):
    args = run.cfg.args
    rnd = random.Random(run.seed)
    run.start_server()
    truth = run.truth()
    agent = run.start_agent(UNUM, TEAM, cwd=REPO)
    st.wait_until(lambda: truth.agent("Left", UNUM), 30 * run.slow, "the goalkeeper in the scene")
    truth.wait_frames(truth.count() + 50, 20 * run.slow)

    def z():
        a = truth.agent("Left", UNUM)
        return a[0][2] if a else 0.0

    def game_wait(seconds):
        t0 = truth.latest().time
        st.wait_until(lambda: truth.latest().time >= t0 + seconds, (3 * seconds + 10) * run.slow,
                      "%.1f s of game time" % seconds)

    def stand_up():
        # up again and staying up for a second
        def up():
            if z() < UP_Z:
                return False
            t0 = truth.latest().time
            return all((f.agent("Left", UNUM) or ((0, 0, 0), 0))[0][2] > UP_Z
                       for f in truth.frames(max(0, truth.count() - 25)) if f.time >= t0 - 1.0)
        st.wait_until(up, 60 * run.slow, "the keeper standing (torso at %.3f m)" % z())

    shots = [("in", s) for s in range(args.shots)] + [("wide", s) for s in range(args.shots)]
    rnd.shuffle(shots)
    dives = {"in": 0, "wide": 0}
    for kind, _ in shots:
        st.check(agent.returncode is None, "the keeper ended: status %s" % agent.returncode)
        # On the opponent's free kick the keeper gets up if it lies and covers the goal
        # against the ball; in PlayOn it would go for a ball at rest, being alone and so
        # always our player fastest to it.
        truth.play_mode("free_kick_right")
        side = rnd.choice((-1.0, 1.0))
        start = (-10.5 + rnd.uniform(2.7, 3.0), rnd.uniform(-0.6, 0.6))
        aim_y = side * (rnd.uniform(0.45, 0.9) if kind == "in" else rnd.uniform(3.5, 4.5))
        truth.set_ball(start[0], start[1], 0.042, 0, 0, 0)
        stand_up()
        wall = time.monotonic()
        game_wait(3.0)
        stand_up()
        dx, dy = -10.5 - start[0], aim_y - start[1]
        d = math.hypot(dx, dy)
        truth.play_mode("PlayOn")
        truth.set_ball(start[0], start[1], 0.042, args.speed * dx / d, args.speed * dy / d, 0)
        shot_frame = truth.count()
        st.wait_until(lambda: truth.latest().play_mode == "PlayOn", 5 * run.slow, "PlayOn")
        t0 = truth.latest().time
        game_wait(2.5)
        low = min((f.agent("Left", UNUM) or ((0, 0, 9), 0))[0][2]
                  for f in truth.frames(shot_frame) if f.time <= t0 + 2.5)
        if low < DIVE_Z:
            dives[kind] += 1
        kp = truth.frames(shot_frame)[0].agent("Left", UNUM)
        sys.stdout.write("  shot %s aim y %.2f from (%.2f, %.2f), keeper at (%.2f, %.2f): lowest torso %.3f m%s\n"
                         % (kind, aim_y, start[0], start[1], kp[0][0] if kp else 0, kp[0][1] if kp else 0, low,
                            " DIVE" if low < DIVE_Z else ""))
        sys.stdout.flush()
        del wall
    figures = {"dives_in": "%d/%d" % (dives["in"], args.shots), "dives_wide": "%d/%d" % (dives["wide"], args.shots)}
    st.check(dives["in"] >= args.need_in, "dived at %d of %d shots inside the posts" % (dives["in"], args.shots))
    st.check(dives["wide"] == 0, "dived at %d of %d wide balls" % (dives["wide"], args.shots))
    return figures


if __name__ == "__main__":
    sys.exit(st.run_trials(keeper, name="keeper", runs=1, need=1, options=options, description=__doc__))
