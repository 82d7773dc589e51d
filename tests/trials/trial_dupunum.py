#!/usr/bin/env python3
"""Trial: a second player of the team asks for a uniform number that the first one has.

Player 4 joins a fresh server and appears in the scene; then a second agent of the same
team starts with uniform number 4 too. The server refuses the number and keeps the link,
so the second agent waits: it must say once on standard error, a few seconds after it
asked, which number and team it asked for and that the server has not given it, and
keep waiting (still running 3 s later, the line not repeated), while player 4 stays in
the scene. When the server stops, the waiting agent ends with the start-up's reason.
"""
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simtrial as st  # noqa: E402

TEAM = "Tarvik"
NOTICE = "uniform number 4 of team %s was asked for, and the server has not given it" % TEAM


def dup_unum(run):
    srv = run.start_server()
    truth = run.truth()
    first = run.start_agent(unum=4, team=TEAM)
    st.wait_until(lambda: truth.agent("Left", 4), 30 * run.slow, "player 4 in the scene")
    started = time.time()
    second = run.start_agent(unum=4, team=TEAM)
    st.wait_until(lambda: NOTICE in second.output()[1], 20 * run.slow, "the waiting agent's line")
    said = time.time() - started
    time.sleep(3)
    err = second.output()[1]
    st.check(second.returncode is None, "the waiting agent ended: %r" % err)
    st.check(err.count(NOTICE) == 1 and err.count("\n") == 1, "one line on standard error: %r" % err)
    st.check(first.returncode is None, "player 4 ended")
    st.check(truth.agent("Left", 4) is not None, "player 4 left the scene")
    srv.stop()
    status = st.wait_until(lambda: second.returncode is not None and (second.returncode,), 15 * run.slow,
                           "exit of the waiting agent after the server stopped")[0]
    st.check(status == 1, "the waiting agent exited with status %d" % status)
    st.check("before the uniform number came" in second.output()[1], "no reason for the end: %r" % second.output()[1])
    return {"said_after_s": round(said, 1)}


if __name__ == "__main__":
    sys.exit(st.run_trials(dup_unum, name="dupunum", runs=1, need=1, description=__doc__))
