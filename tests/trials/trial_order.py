#!/usr/bin/env python3
"""Trial: the order of the cycle's command text, say, head, body, works in the server.

The goalkeeper (1) and the field player (4) of the formation join a fresh server, both
recording what they receive (-o). In every cycle the goalkeeper's command is its team
message (say), then the head action, which carries zero speeds for every body joint as
well, then the body's key-frame speeds ("init", then "squat"): every body effector
appears twice and the server must apply the later value. So the goalkeeper must squat
(its torso comes down from upright into 0.30-0.40 m and stays up) through 10 s of
monitor frames before kick-off, and the team message must reach the server: the goalkeeper hears itself and
player 4 hears it from its direction, both in the recorded messages. The goalkeeper's
knee (rlj4) must end bent as in the squat: were the head's zeros applied, it would
stay straight. The players join one after the other.
"""
import math
import os
import re
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simtrial as st  # noqa: E402

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

TEAM = "Tarvik"
# beforeKickOffBeam of formation.conf moved by (-0.2, 0.3), where the players stand before kick-off
SPOTS = {1: (-9.8, 0.3), 4: (-2.7, 0.7)}
PLAY_SECONDS = 10.0
MIN_TORSO_Z = 0.25
SQUAT_Z = (0.30, 0.40)
# a direct team message in a hear list: side letter, stamp, ',SD', formation, zone x, y, fastest
SELF_HEAR = re.compile(r"\(hear [0-9.]+ self L\d+,SD\d[@A-I][@A-F]E\)")
KNEE = re.compile(r"\(HJ \(n rlj4\) \(ax (-?[0-9.]+)\)")
MIN_KNEE_DEG = 30.0
MATE_HEAR = re.compile(r"\(hear [0-9.]+ -?[0-9.]+ L\d+,SD\d[@A-I][@A-F]E\)")


def order(run):
    run.start_server()
    truth = run.truth()
    # the players read their key frames from data/ beside their working folder
    os.symlink(os.path.join(REPO, "data"), run.path("data"))
    agents = {}

    def on_spot(u):
        return truth.is_on_spot(u, SPOTS[u])
    # one after the other: robots created at the same moment meet at the creation point
    on_spot_at = {}
    for u in SPOTS:
        first = truth.count()
        agents[u] = run.start_agent(u, TEAM, extra=["-o"])
        st.wait_until(lambda: on_spot(u), 30 * run.slow, "player %d on its beam spot" % u)
        on_spot_at[u] = first
    beamed = truth.count()
    truth.wait_frames(beamed + 25, 10 * run.slow)
    # before kick-off the players keep still: the goalkeeper squats on its spot
    end = beamed + int(PLAY_SECONDS / st.FRAME_SECONDS)
    wall_end = time.monotonic() + 3 * PLAY_SECONDS * run.slow + 30
    while truth.count() < end:
        st.check(time.monotonic() < wall_end, "monitor frames stuck at %d" % truth.count())
        for u, a in agents.items():
            st.check(a.returncode is None, "player %d ended: status %s" % (u, a.returncode))
        time.sleep(0.2)

    # the goalkeeper from its start on: it stands upright while it beams, then squats
    zs = [f.agent("Left", 1)[0][2] for f in truth.frames(on_spot_at[1]) if f.agent("Left", 1)]
    st.check(zs, "no ground truth of the goalkeeper")
    with open(agents[1].log_path, errors="replace") as f:
        keeper_log = f.read()
    with open(agents[4].log_path, errors="replace") as f:
        mate_log = f.read()
    knees = [float(k) for k in KNEE.findall(keeper_log)]
    st.check(knees, "no knee reading in the goalkeeper's messages")
    self_heard = len(SELF_HEAR.findall(keeper_log))
    mate_heard = len(MATE_HEAR.findall(mate_log))
    figures = {"frames": len(zs), "max_z_m": max(zs), "min_z_m": min(zs), "end_z_m": zs[-1], "end_knee_deg": knees[-1],
               "keeper_heard_itself": self_heard, "mate_heard_keeper": mate_heard}
    st.check(min(zs) > MIN_TORSO_Z, "the goalkeeper came down to %.3f m: %s" % (min(zs), figures))
    st.check(max(zs) > zs[-1] + 0.02, "the goalkeeper never stood upright first: %s" % figures)
    st.check(SQUAT_Z[0] <= zs[-1] <= SQUAT_Z[1],
             "the goalkeeper is not squatting: the body speeds after the head's zeros did not act: %s" % figures)
    st.check(abs(knees[-1]) > MIN_KNEE_DEG,
             "the goalkeeper's knee is not bent: the head's zeros, not the later body speeds, acted: %s" % figures)
    st.check(self_heard >= 20, "the goalkeeper's say was not heard back: %s" % figures)
    st.check(mate_heard >= 20, "player 4 did not hear the goalkeeper: %s" % figures)
    return figures


if __name__ == "__main__":
    sys.exit(st.run_trials(order, name="order", runs=1, need=1))
