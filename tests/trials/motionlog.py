"""Helpers of the motion trials: the test-only trial program (motion_trial) and its cycle log."""
import os

import simtrial as st

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def tool(run, name="motion_trial"):
    """The test-only program `name` of this build tree."""
    return run.cfg.program(name)


def start_trial_program(run, srv, unum, mode, seconds=None, log="cycles.tsv", team="Tarvik", beam=None):
    """motion_trial of this tree (through the emulator like the agent) joined to the run's
    server as player `unum`, running `mode` (a list: name and arguments); it runs where
    data/ is found and writes its cycle lines to run.dir/`log`."""
    extra = ["--"]
    if seconds is not None:
        extra += ["--seconds", "%g" % seconds]
    if beam is not None:
        extra += ["--beam"] + ["%g" % v for v in beam]
    extra += ["--log", run.path(log)] + list(mode)
    return run.start_agent(unum, team, extra=extra, cwd=REPO, program=tool(run))


def read_cycles(path):
    """The cycle lines of a trial program log as dicts (numbers as floats, the frame as text)."""
    if not os.path.exists(path):
        return []
    with open(path) as f:
        lines = f.read().splitlines()
    if not lines:
        return []
    cols = lines[0].split("\t")
    rows = []
    for ln in lines[1:]:
        vals = ln.split("\t")
        if len(vals) != len(cols):
            continue  # a line still being written
        row = {}
        for c, v in zip(cols, vals):
            row[c] = v if c == "frame" else float(v)
        rows.append(row)
    return rows
