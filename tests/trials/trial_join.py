#!/usr/bin/env python3
"""Trial: the team of scripts/start.sh joins a fresh server.

The goalkeeper (1) and the field player (4) start through scripts/start.sh against a
private server. Each must appear in the scene on its beforeKickOffBeam spot of
formation.conf moved by (-0.2, 0.3), as the player beams itself before kick-off, and stay within 0.1 m of it (torso, on the ground plane) for the first
second after the beam; the server must name our team on the left; when the server
stops, each player must exit with status 0.
"""
import math
import os
import re
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simtrial as st  # noqa: E402

TEAM = "Tarvik"
PLAYERS = (1, 4)
MARGIN = 0.1                          # m, torso to the beam spot on the ground plane
HOLD_FRAMES = int(round(1.0 / st.FRAME_SECONDS))   # one second of monitor frames


def beam_spots(path):
    """{unum: (x, y, direction)} where the players of formation 2v2 stand before kick-off."""
    text = re.sub(r";[^\n]*", "", open(path).read())
    spots = {}
    for m in re.finditer(r"\(player\s+(\d+)(.*?)\(beforeKickOffBeam\s+(\S+)\s+(\S+)\s+(\S+)\)", text, re.S):
        # before kick-off the player moves itself 0.2 m back and 0.3 m to the left of it
        spots[int(m.group(1))] = (float(m.group(3)) - 0.2, float(m.group(4)) + 0.3, float(m.group(5)))
    return spots


def join(run):
    spots = beam_spots(run.cfg.formation)
    st.check(all(u in spots for u in PLAYERS), "formation.conf lacks a beam spot of %s" % (PLAYERS,))
    srv = run.start_server()
    truth = run.truth()
    st.wait_until(lambda: truth.count() > 0, 10 * run.slow, "monitor frame")
    first = truth.count()
    start_sh = os.path.join(st.REPO, "scripts", "start.sh")
    env = dict(os.environ, LORVANE_AGENT=run.agent_wrapper(),
               # start.sh's records in the run folder; an emulated player takes longer to join
               LORVANE_TEAMS_DIR=run.path("teams"), LORVANE_START_TIMEOUT=str(int(60 * run.slow)))
    run.start_process("start", ["bash", start_sh, "localhost", str(srv.agent_port), TEAM], env=env)

    def near(frame, unum):
        a = frame.agent("Left", unum)
        if a is None:
            return None
        (x, y, z), heading = a
        return math.hypot(x - spots[unum][0], y - spots[unum][1])

    # the first frame of each player on its spot, then one second of frames from there
    figures = {}
    for unum in PLAYERS:
        def on_spot():
            for f in truth.frames(first):
                d = near(f, unum)
                if d is not None and d <= MARGIN:
                    return f
            return None
        beamed = st.wait_until(on_spot, 30 * run.slow, "player %d on its beam spot %s" % (unum, spots[unum][:2]))
        st.wait_until(lambda: truth.count() > beamed.index + HOLD_FRAMES, 10 * run.slow,
                      "second of frames after player %d's beam" % unum)
        held = [f for f in truth.frames(beamed.index)[:HOLD_FRAMES + 1]]
        dists = [near(f, unum) for f in held]
        missing = sum(1 for d in dists if d is None)
        worst = max(d for d in dists if d is not None)
        st.check(missing == 0, "player %d missing from %d frames after its beam" % (unum, missing))
        st.check(worst <= MARGIN, "player %d left its spot in the first second: %.3f m" % (unum, worst))
        (x, y, z), heading = held[0].agent("Left", unum)
        head_err = st.angle_diff(heading, spots[unum][2])
        figures["p%d_worst_m" % unum] = worst
        figures["p%d_heading_err_deg" % unum] = head_err
        figures["p%d_z_m" % unum] = z

    st.wait_until(lambda: truth.latest() and truth.latest().team_left == TEAM, 5 * run.slow,
                  "team name %s on the left in the game state" % TEAM)
    f = truth.latest()
    st.check(f.team_right in ("", None), "a right team appeared: %r" % f.team_right)

    srv.stop()
    for unum in PLAYERS:
        status = st.wait_until(lambda: run.wrapped_status(unum) is not None and (run.wrapped_status(unum),),
                               15 * run.slow, "exit of player %d after the server stopped" % unum)[0]
        st.check(status == 0, "player %d exited with status %d" % (unum, status))
    return figures


if __name__ == "__main__":
    sys.exit(st.run_trials(join, name="join", runs=2, need=2, description=__doc__))
