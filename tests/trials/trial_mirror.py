#!/usr/bin/env python3
"""Trial: a key frame with changeFoot 1 plays its pose mirrored left for right.

The trial program (motion_trial, mode "mirror") holds an asymmetric pose (legs in the
squat, left arm raised forward and out, right arm down) for a few seconds, then the same
pose from a frame with changeFoot 1. The joint readings must show the pose as stored,
then its mirror image (left and right arm swapped, the roll joints negated), and the
ground truth a robot that stays up.
"""
import os
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simtrial as st  # noqa: E402
import motionlog as ml  # noqa: E402

UNUM = 4
PLAIN_SECONDS = 3.0
RUN_SECONDS = 6.5
TOL_DEG = 3.0
# the stored pose's arm angles; the mirror swaps the arms and negates the roll (laj2/raj2)
PLAIN = {"laj1": 0.0, "laj2": 30.0, "raj1": -90.0, "raj2": 0.0}
MIRRORED = {"laj1": -90.0, "laj2": 0.0, "raj1": 0.0, "raj2": -30.0}


def mean_pose(rows, t0, t1):
    sel = [r for r in rows if t0 <= r["since"] < t1]
    st.check(sel, "no cycle lines between %.1f and %.1f s" % (t0, t1))
    return {j: sum(r[j] for r in sel) / len(sel) for j in PLAIN}


def mirror(run):
    srv = run.start_server()
    truth = run.truth()
    prog = ml.start_trial_program(run, srv, UNUM, ["mirror", "%g" % PLAIN_SECONDS], seconds=RUN_SECONDS)
    status = prog.wait(60 * run.slow)
    st.check(status == 0, "the trial program ended with status %s" % status)
    rows = ml.read_cycles(run.path("cycles.tsv"))
    st.check(len(rows) > 100, "only %d cycle lines" % len(rows))
    t0 = rows[0]["time"]
    for r in rows:
        r["since"] = r["time"] - t0
    plain = mean_pose(rows, PLAIN_SECONDS - 0.5, PLAIN_SECONDS)
    mirrored = mean_pose(rows, RUN_SECONDS - 0.5, RUN_SECONDS + 1)
    err_plain = max(abs(plain[j] - PLAIN[j]) for j in PLAIN)
    err_mirror = max(abs(mirrored[j] - MIRRORED[j]) for j in MIRRORED)
    zs = [f.agent("Left", UNUM)[0][2] for f in truth.frames() if f.agent("Left", UNUM)]
    figures = {"plain_err_deg": err_plain, "mirrored_err_deg": err_mirror,
               "min_z_m": min(zs) if zs else float("nan")}
    st.check(err_plain < TOL_DEG, "the stored pose was not reached: %s" % plain)
    st.check(err_mirror < TOL_DEG, "the mirrored pose was not reached: %s" % mirrored)
    st.check(zs and min(zs) > 0.25, "the robot came down: %s" % figures)
    return figures


if __name__ == "__main__":
    sys.exit(st.run_trials(mirror, name="mirror", runs=1, need=1))
