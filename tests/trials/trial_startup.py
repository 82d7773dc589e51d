#!/usr/bin/env python3
"""Trial: both players of the team start in the same instant and stay up.

The goalkeeper (1) and the field player (4) are started together against a fresh server,
as a tournament's start script starts a team, while the trainer watches from before their
first beam. Each robot is beamed first to its beforeKickOffBeam spot of formation.conf,
then to that spot moved by (-0.2, 0.3), where it squats. From its first beam on (the
first monitor frame on either spot) to the end of the watch, the torso must stay above
0.3 m; from 3 s of simulation after the start on, it must stand within 0.1 m (torso, on
the ground plane) of its before-kick-off spot.
"""
import math
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simtrial as st  # noqa: E402
from trial_join import beam_spots  # noqa: E402

TEAM = "Tarvik"
PLAYERS = (1, 4)
MIN_TORSO_Z = 0.3                     # m, from the first beam on
MARGIN = 0.1                          # m, torso to the before-kick-off spot
SETTLED_SECONDS = 3.0                 # of simulation after the start: on the spot from here
WATCH_SECONDS = 8.0                   # of simulation after the start: the end of the watch
ON_BEAM_SPOT = 0.15                   # m: a robot this near a beam spot has been beamed


def options(ap):
    ap.add_argument("--watch-seconds", type=float, default=WATCH_SECONDS,
                    help="seconds of simulation watched from the start (default %g)" % WATCH_SECONDS)
    ap.add_argument("--record", action="store_true", help="the players record their messages (-o)")


def startup(run):
    spots = beam_spots(run.cfg.formation)   # before kick-off: the moved spots
    st.check(all(u in spots for u in PLAYERS), "formation.conf lacks a beam spot of %s" % (PLAYERS,))
    # the first beam goes to the formation's own spot, before the move
    first_spots = dict((u, (s[0] + 0.2, s[1] - 0.3)) for u, s in spots.items())
    watch = run.cfg.args.watch_seconds
    st.check(watch > SETTLED_SECONDS, "the watch must last beyond %g s" % SETTLED_SECONDS)

    run.start_server()
    truth = run.truth()
    st.wait_until(lambda: truth.count() > 0, 10 * run.slow, "monitor frame")
    extra = ["-o"] if run.cfg.args.record else []
    agents = [run.start_agent(u, TEAM, extra=extra) for u in PLAYERS]   # in the same instant
    start = truth.count()
    settled = start + int(round(SETTLED_SECONDS / st.FRAME_SECONDS))
    end = start + int(round(watch / st.FRAME_SECONDS))

    # the server does not always send a joining robot to the monitor: ask for the whole
    # scene until both are in it, so that the watch begins before the beams
    def both_seen():
        f = truth.latest()
        if f and all(f.agent("Left", u) for u in PLAYERS):
            return True
        truth.send("(reqfullstate)")
        return False
    st.wait_until(both_seen, 30 * run.slow, "both players in the scene", poll=0.1)

    wall_end = time.monotonic() + 3 * watch * run.slow + 60
    while truth.count() <= end:
        st.check(time.monotonic() < wall_end, "monitor frames stuck at %d" % truth.count())
        for a in agents:
            st.check(a.returncode is None, "player %d ended: status %s" % (a.unum, a.returncode))
        time.sleep(0.2)
    frames = truth.frames(start)[:end - start + 1]
    st.check(all(f.play_mode == "BeforeKickOff" for f in frames), "the mode left BeforeKickOff")
    if run.cfg.keep:
        truth.write_tsv(run.path("truth.tsv"))

    figures = {}
    failures = []
    for unum in PLAYERS:
        def dist(f, spot):
            a = f.agent("Left", unum)
            return math.hypot(a[0][0] - spot[0], a[0][1] - spot[1]) if a else None
        beamed = None
        for f in frames:
            d = [dist(f, s) for s in (first_spots[unum], spots[unum][:2])]
            if d[0] is not None and min(d) < ON_BEAM_SPOT:
                beamed = f
                break
        if beamed is None:
            failures.append("player %d never on a beam spot" % unum)
            continue
        seen = [f for f in frames if f.index < beamed.index and f.agent("Left", unum)]
        after = [f for f in frames if f.index >= beamed.index]
        missing = sum(1 for f in after if not f.agent("Left", unum))
        zs = [(f.agent("Left", unum)[0][2], f.index) for f in after if f.agent("Left", unum)]
        low_z, low_at = min(zs)
        errs = [dist(f, spots[unum][:2]) for f in frames if f.index >= settled]
        errs = [e for e in errs if e is not None]
        worst = max(errs) if errs else float("inf")
        figures["p%d_beam_s" % unum] = (beamed.index - start) * st.FRAME_SECONDS
        figures["p%d_seen_before" % unum] = len(seen)
        figures["p%d_min_z_m" % unum] = low_z
        figures["p%d_spot_err_m" % unum] = worst
        if missing:
            failures.append("player %d missing from %d frames after its beam" % (unum, missing))
        if low_z <= MIN_TORSO_Z:
            failures.append("player %d fell: torso at %.3f m %.2f s after its first beam"
                            % (unum, low_z, (low_at - beamed.index) * st.FRAME_SECONDS))
        if worst > MARGIN:
            failures.append("player %d off its before-kick-off spot (%.2f, %.2f) by %.3f m after %g s"
                            % (unum, spots[unum][0], spots[unum][1], worst, SETTLED_SECONDS))
    if failures:
        truth.write_tsv(run.path("truth.tsv"))
    st.check(not failures, "; ".join(failures) + " " + " ".join(
        "%s=%s" % (k, st._fmt(v)) for k, v in figures.items()))
    return figures


if __name__ == "__main__":
    sys.exit(st.run_trials(startup, name="startup", runs=2, need=2, options=options, description=__doc__))
