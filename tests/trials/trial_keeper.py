#!/usr/bin/env python3
"""Trial: the goalkeeper dives at shots inside the posts and not at wide balls.

The goalkeeper (1) alone, recording what it receives (-o). For each shot the trainer puts
the ball at rest about 3 m in front of our goal (inside the 3.5 m at which the save looks
at the ball) and gives the opponent a free kick there (the keeper gets up if it lies and
takes its cover point between the ball and the goal); once the keeper stands, it gives
the free kick afresh, lets the keeper see the ball for 3 s and waits until it has stopped
walking and turning (it stands where it wants to be, 40 s allowed; the shot goes anyway after that),
then sets PlayOn and sends the ball at --speed m/s towards a point on our goal line:
inside the posts (0.45-0.9 m to a side of the centre) or wide (3.5-4.5 m to a side).

Within 2.5 s of game time after the shot the torso coming below 0.2 m is either a dive
or a fall. A dive throws both arms over the head while the body is still up (the dive's
first key frames; no other motion of the keeper raises both arms while it stands): so a
dive is the torso going down with both shoulder joints, as the keeper's own joint
readings in its recording show, raised beyond 45 degrees no later than the torso came
below 0.2 m. Anything else that brings the torso down is a fall, reported apart.
Between shots the keeper gets up and goes back by itself (60 s allowed). Needed: a dive
at --need-in of the inside shots and at none of the wide balls.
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

TEAM, UNUM = "Tarvik", 1
DIVE_Z = 0.2
UP_Z = 0.28
ARMS_UP_DEG = 45.0
WINDOW = 2.5
SETTLE_SECONDS = 40.0   # wall time allowed for the walk back to the cover point
SETTLED_FOR, SETTLED_WITHIN, SETTLED_TURN = 1.5, 0.08, 10.0  # game seconds, metres, degrees

GAME_TIME = re.compile(r"\(GS .*?\(t ([-0-9.]+)\)")
SHOULDER = re.compile(r"\(HJ \(n ([lr]aj1)\) \(ax ([-0-9.eE]+)\)\)")


def options(ap):
    ap.add_argument("--shots", type=int, default=5, help="shots inside the posts, and as many wide balls")
    ap.add_argument("--need-in", type=int, default=3)
    ap.add_argument("--speed", type=float, default=4.5)


class Arms:
    """The keeper's shoulder readings by game time, read from its recording as it grows."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.samples = []  # (game time, laj1, raj1)

    def read(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                data = f.read()
        except OSError:
            return
        end = data.rfind(b"\n") + 1  # whole lines only
        self.offset += end
        for line in data[:end].decode("ascii", "replace").splitlines():
            t = GAME_TIME.search(line)
            joints = dict(SHOULDER.findall(line))
            if t and len(joints) == 2:
                self.samples.append((float(t.group(1)), float(joints["laj1"]), float(joints["raj1"])))

    def first_up(self, since, until):
        """Game time of the first reading in [since, until] with both arms raised, or None."""
        for t, left, right in self.samples:
            if since <= t <= until and left > ARMS_UP_DEG and right > ARMS_UP_DEG:
                return t
        return None


def at(frame, spot, tol=0.05):
    return frame.ball and math.hypot(frame.ball[0] - spot[0], frame.ball[1] - spot[1]) < tol


def place_for_free_kick(truth, spot, slow):
    """The ball at rest on spot and the opponent's free kick there. A free kick restarts
    where the server last saw the ball in play (moved out of the penalty area to its
    corner), and the server puts the ball back there after the kick's first second: so the
    ball is put in play first, and the free kick is given once the server has seen it."""
    truth.set_ball(spot[0], spot[1], 0.042, 0, 0, 0)
    truth.play_mode("PlayOn")
    n = truth.count()
    st.wait_until(lambda: len([f for f in truth.frames(n) if f.play_mode == "PlayOn" and at(f, spot)]) >= 2,
                  10 * slow, "the ball in play on its spot")
    truth.play_mode("free_kick_right")
    truth.set_ball(spot[0], spot[1], 0.042, 0, 0, 0)
    st.wait_until(lambda: truth.latest().play_mode == "free_kick_right", 5 * slow, "the free kick")


def torso_z(frame, missing):
    a = frame.agent("Left", UNUM)
    return a[0][2] if a else missing


def keeper(run):
    args = run.cfg.args
    rnd = random.Random(run.seed)
    run.start_server()
    truth = run.truth()
    agent = run.start_agent(UNUM, TEAM, extra=["-o"])
    arms = Arms(agent.log_path)
    st.wait_until(lambda: truth.agent("Left", UNUM), 30 * run.slow, "the goalkeeper in the scene")
    truth.wait_frames(truth.count() + 50, 20 * run.slow)

    def game_wait(seconds):
        t0 = truth.latest().time
        st.wait_until(lambda: truth.latest().time >= t0 + seconds, (3 * seconds + 10) * run.slow,
                      "%.1f s of game time" % seconds)

    def stand_up():
        # up again and staying up for a second
        def up():
            if torso_z(truth.latest(), 0.0) < UP_Z:
                return False
            t0 = truth.latest().time
            return all(torso_z(f, 0.0) > UP_Z for f in truth.frames(max(0, truth.count() - 25))
                       if f.time >= t0 - 1.0)
        st.wait_until(up, 60 * run.slow, "the keeper standing (torso at %.3f m)" % torso_z(truth.latest(), 0.0))

    def settle(start):
        # the keeper back where it wants to be against this ball: standing, neither walking
        # nor turning any more (a walk back from a dive takes a while); the free kick is given afresh
        # whenever the server ends it
        deadline = time.monotonic() + SETTLE_SECONDS * run.slow
        while time.monotonic() < deadline:
            if truth.latest().play_mode != "free_kick_right":
                place_for_free_kick(truth, start, run.slow)
            t0 = truth.latest().time
            recent = [f.agent("Left", UNUM) for f in truth.frames(max(0, truth.count() - 60))
                      if f.time >= t0 - SETTLED_FOR]
            recent = [a for a in recent if a]
            last = recent[-1] if recent else None
            if (len(recent) >= 10 and all(p[2] > UP_Z for p, _ in recent)
                    and max(math.dist(p[:2], last[0][:2]) for p, _ in recent) < SETTLED_WITHIN
                    and max(abs((h - last[1] + 180.0) % 360.0 - 180.0) for _, h in recent) < SETTLED_TURN):
                return True
            time.sleep(0.1)
        sys.stdout.write("  the keeper did not settle within %.0f s\n" % SETTLE_SECONDS)
        return False

    shots = [("in", s) for s in range(args.shots)] + [("wide", s) for s in range(args.shots)]
    rnd.shuffle(shots)
    count = {"dive_in": 0, "dive_wide": 0, "fall_in": 0, "fall_wide": 0}
    dive_times = []
    try:
        for kind, _ in shots:
            st.check(agent.returncode is None, "the keeper ended: status %s" % agent.returncode)
            side = rnd.choice((-1.0, 1.0))
            start = (-10.5 + rnd.uniform(2.7, 3.0), rnd.uniform(-0.6, 0.6))
            aim_y = side * (rnd.uniform(0.45, 0.9) if kind == "in" else rnd.uniform(3.5, 4.5))
            # the opponent's free kick: the keeper covers the goal against the ball; in
            # PlayOn it would go for a ball at rest, being our only player
            place_for_free_kick(truth, start, run.slow)
            stand_up()
            # a free kick not taken within the server's drop-ball time (a slow get-up)
            # becomes PlayOn, where the keeper goes for the ball: a fresh one, standing
            place_for_free_kick(truth, start, run.slow)
            game_wait(3.0)
            stand_up()
            settle(start)
            st.check(at(truth.latest(), start), "the ball left its spot before the shot: at (%.2f, %.2f)"
                     % tuple(truth.latest().ball[:2]))
            dx, dy = -10.5 - start[0], aim_y - start[1]
            d = math.hypot(dx, dy)
            shot_frame = truth.count()
            truth.play_mode("PlayOn")
            truth.set_ball(start[0], start[1], 0.042, args.speed * dx / d, args.speed * dy / d, 0)
            st.wait_until(lambda: any(f.play_mode == "PlayOn" for f in truth.frames(shot_frame)), 5 * run.slow,
                          "PlayOn")
            t0 = next(f.time for f in truth.frames(shot_frame) if f.play_mode == "PlayOn")
            game_wait(WINDOW)
            # the recording trails the ground truth by a cycle or two
            st.wait_until(lambda: arms.read() or (arms.samples and arms.samples[-1][0] >= t0 + WINDOW),
                          10 * run.slow, "the keeper's recording up to the end of the shot")
            after = [f for f in truth.frames(shot_frame) if t0 <= f.time <= t0 + WINDOW]
            kp = after[0].agent("Left", UNUM) if after else None
            down = next((f.time for f in after if torso_z(f, 9.0) < DIVE_Z), None)
            what = ""
            if down is not None:
                # a monitor frame is 0.04 s: the arms may show up to a frame after the torso
                up = arms.first_up(t0, down + st.FRAME_SECONDS)
                if up is not None:
                    count["dive_" + kind] += 1
                    dive_times.append(up - t0)
                    what = " DIVE (arms up %.2f s, torso down %.2f s after the shot)" % (up - t0, down - t0)
                else:
                    count["fall_" + kind] += 1
                    what = " FALL (torso down %.2f s after the shot, arms not raised)" % (down - t0)
            low = min(torso_z(f, 9.0) for f in after) if after else 9.0
            sys.stdout.write("  shot %s at game time %.2f aim y %.2f from (%.2f, %.2f), keeper at (%.2f, %.2f): "
                             "lowest torso %.3f m%s\n"
                             % (kind, t0, aim_y, start[0], start[1], kp[0][0] if kp else 0, kp[0][1] if kp else 0,
                                low, what))
            sys.stdout.flush()
    finally:
        truth.write_tsv(run.path("truth.tsv"))
    n = args.shots
    figures = {"dives_in": "%d/%d" % (count["dive_in"], n), "dives_wide": "%d/%d" % (count["dive_wide"], n),
               "falls_in": "%d/%d" % (count["fall_in"], n), "falls_wide": "%d/%d" % (count["fall_wide"], n)}
    if dive_times:
        figures["shot_to_dive_s"] = "%.2f-%.2f" % (min(dive_times), max(dive_times))
    st.check(count["dive_in"] >= args.need_in, "dived at %d of %d shots inside the posts (%s)"
             % (count["dive_in"], n, figures))
    st.check(count["dive_wide"] == 0, "dived at %d of %d wide balls (%s)" % (count["dive_wide"], n, figures))
    return figures


if __name__ == "__main__":
    sys.exit(st.run_trials(keeper, name="keeper", runs=1, need=1, options=options, description=__doc__))
