#!/usr/bin/env python3
"""Trial: scripts/start.sh and scripts/stop.sh against the real server, and start.sh with
no server.

Bad arguments: a --timeout that is no whole number of seconds from 1 to 3600 (a
number past bash's arithmetic among them), a team name longer than 64 characters, and
the team name "." are each refused with one line and status 2.
No server: start.sh (--timeout 3600) on a free port where nothing listens ends with
status 1 within 10 s, names player 1 and shows the player's own message ("Connect
failed (connect())"), and leaves no player running.
With a private server: start.sh starts team A (a name of 64 characters) and returns 0
once both players have joined (both are in the scene soon after: within 5 s, as the
trainer sees a new robot with its next full scene); then team B, "7-Beta", likewise (on
the right); start.sh for A again is refused (status 1, "already runs") and starts nothing;
a second copy of A under another record, whose uniform numbers the server has given
away, does not join (also under an emulator, whose own threads count beside the
agent's): start.sh gives up after its --timeout (status 1, "has not joined") and stops
it, A stays. stop.sh for host "localhost-PORT", port 7 and team "Beta" (joined by '-',
the same text as B's host, port and team) stops nothing. stop.sh for A ends exactly A's
processes: A's robots leave the scene while B's two stay and B's processes run; stop.sh
for A again says it does not run (status 0); stop.sh --all then ends B.
Figures: the seconds each start.sh and stop.sh took.
"""
import os
import shlex
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simtrial as st  # noqa: E402

START_SH = os.path.join(st.REPO, "scripts", "start.sh")
STOP_SH = os.path.join(st.REPO, "scripts", "stop.sh")
PLAYERS = (1, 4)
NAME_MAX = 64           # the longest team name start.sh takes


def agent_program(run):
    """What start.sh should run as the agent: the agent itself, or a script that runs it
    through the emulator (the player's output stays start.sh's to show)."""
    cmd = run.cfg.agent_command()
    if len(cmd) == 1:
        return cmd[0]
    path = run.path("agent-exec.sh")
    with open(path, "w") as f:
        f.write("#!/bin/sh\nexec %s \"$@\"\n" % " ".join(shlex.quote(w) for w in cmd))
    os.chmod(path, 0o755)
    return path


def script(run, name, argv, records, timeout):
    """Runs a team script to its end in its own process group (stopped with the run);
    returns (status, stdout + stderr, seconds)."""
    env = dict(os.environ, LORVANE_AGENT=agent_program(run), LORVANE_TEAMS_DIR=records)
    t0 = time.monotonic()
    p = run.start_process(name, ["bash"] + argv, env=env)
    status = p.wait(timeout)
    secs = time.monotonic() - t0
    out, err = p.output()
    st.check(status is not None, "%s still running after %.0f s:\n%s%s" % (name, timeout, out, err))
    return status, out + err, secs


def recorded(records, host, port, team):
    """{unum: pid} of the players that start.sh recorded for that team."""
    path = os.path.join(records, host, str(port), team, "players")
    pids = {}
    try:
        with open(path) as f:
            for line in f:
                w = line.split()
                if len(w) >= 2:
                    pids[int(w[0])] = int(w[1])
    except OSError:
        pass
    return pids


def alive(pid):
    """The process runs (a zombie counts as ended)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
    except (OSError, IndexError):
        return False
    return state not in ("Z", "X")


def startstop(run):
    slow = run.slow
    records = run.path("teams")
    team_a = ("Alpha%d-" % run.index).ljust(NAME_MAX, "a")
    beta = "Beta%d" % run.index
    team_b = "7-" + beta
    figures = {}

    # bad arguments: one line, status 2, nothing started
    port = st.free_ports(1)[0]
    where = ["localhost", str(port)]
    refused = [["--timeout", t] + where + [team_a] for t in ("9223372036854775807", "99999999999999999999",
                                                             "ten", "0", "3601")]
    refused += [where + [name] for name in ("T" * 300, team_a + "a", ".")]
    for k, args in enumerate(refused):
        status, text, _ = script(run, "start-refused-%d" % k, [START_SH] + args, records, 30 * slow)
        shown = " ".join(a if len(a) < 30 else "%s...(%d characters)" % (a[:20], len(a)) for a in args)
        st.check(status == 2 and text.startswith("start.sh: ") and text.count("\n") == 1,
                 "start.sh %s: status %d:\n%s" % (shown, status, text))
    st.check(not os.path.exists(records), "start.sh with bad arguments recorded something")

    # no server: a free port where nothing listens
    status, text, secs = script(run, "start-noserver", [START_SH, "--timeout", "3600"] + where + [team_a],
                                records, 30 * slow)
    figures["noserver_start_s"] = secs
    st.check(status == 1, "start.sh with no server ended with status %d:\n%s" % (status, text))
    st.check(secs < 10 * slow, "start.sh with no server took %.1f s" % secs)
    st.check("player 1 of %s ended during its start-up" % team_a in text and "Connect failed (connect())" in text,
             "start.sh with no server did not show player 1's own message:\n%s" % text)
    left = [p for p in recorded(records, "localhost", port, team_a).values() if alive(p)]
    st.check(not left, "players still running after the failed start: %s" % left)

    srv = run.start_server()
    truth = run.truth()
    st.wait_until(lambda: truth.count() > 0, 10 * slow, "monitor frame")
    host, port = "localhost", srv.agent_port

    def in_scene(side, unums=PLAYERS):
        return all(truth.agent(side, u) for u in unums)

    for team, side in ((team_a, "Left"), (team_b, "Right")):
        status, text, secs = script(run, "start-" + team, [START_SH, host, str(port), team], records, 90 * slow)
        figures["start_%s_s" % side.lower()] = secs
        st.check(status == 0, "start.sh %s ended with status %d:\n%s" % (team, status, text))
        st.check("team %s runs against %s:%d" % (team, host, port) in text, "start.sh %s said:\n%s" % (team, text))
        # the trainer may see a new robot only with its next full scene, asked for every 2 s
        st.wait_until(lambda: in_scene(side), 5 * slow, "both players of %s in the scene after start.sh" % team)
    pids_a = recorded(records, host, port, team_a)
    pids_b = recorded(records, host, port, team_b)
    st.check(sorted(pids_a) == list(PLAYERS) and sorted(pids_b) == list(PLAYERS),
             "recorded players: %s %s" % (pids_a, pids_b))
    st.check(all(alive(p) for p in list(pids_a.values()) + list(pids_b.values())), "a recorded player has ended")

    # the same team again: refused, nothing started
    status, text, _ = script(run, "start-again", [START_SH, host, str(port), team_a], records, 30 * slow)
    st.check(status == 1 and "already runs" in text, "start.sh for a running team: status %d:\n%s" % (status, text))
    st.check(recorded(records, host, port, team_a) == pids_a, "the record of %s changed" % team_a)

    # another host, port and team whose parts joined by '-' spell B's: not B
    status, text, _ = script(run, "stop-other", [STOP_SH, "%s-%d" % (host, port), "7", beta], records, 30 * slow)
    st.check(status == 0 and "does not run" in text, "stop.sh %s-%d 7 %s: status %d:\n%s"
             % (host, port, beta, status, text))
    st.check(all(alive(p) for p in pids_b.values()), "stop.sh %s-%d 7 %s stopped %s" % (host, port, beta, team_b))

    # a copy of A that start.sh does not know of: the server has given its numbers away
    other = run.path("teams-copy")
    timeout = int(5 * slow)
    status, text, secs = script(run, "start-taken", [START_SH, "--timeout", str(timeout), host, str(port), team_a],
                                other, 30 + 3 * timeout)
    figures["taken_start_s"] = secs
    st.check(status == 1 and "has not joined" in text,
             "start.sh with uniform numbers taken: status %d:\n%s" % (status, text))
    copies = recorded(other, host, port, team_a)
    st.check(not any(alive(p) for p in copies.values()), "the copy's player still runs: %s" % copies)
    st.check(all(alive(p) for p in pids_a.values()), "a player of %s ended with its copy" % team_a)

    # stop A: exactly A
    status, text, secs = script(run, "stop-" + team_a, [STOP_SH, host, str(port), team_a], records, 30 * slow)
    figures["stop_s"] = secs
    st.check(status == 0 and "stopped player 1" in text and "player 4" in text,
             "stop.sh %s: status %d:\n%s" % (team_a, status, text))
    st.check(not any(alive(p) for p in pids_a.values()), "a player of %s still runs after stop.sh" % team_a)
    st.wait_until(lambda: not any(truth.agent("Left", u) for u in PLAYERS), 10 * slow,
                  "%s's robots leaving the scene" % team_a)
    truth.wait_frames(int(1.0 / st.FRAME_SECONDS), 10 * slow)
    st.check(in_scene("Right"), "a robot of %s left the scene with %s" % (team_b, team_a))
    st.check(all(alive(p) for p in pids_b.values()), "a player of %s ended with %s" % (team_b, team_a))

    status, text, _ = script(run, "stop-again", [STOP_SH, host, str(port), team_a], records, 30 * slow)
    st.check(status == 0 and "does not run" in text, "stop.sh for a stopped team: status %d:\n%s" % (status, text))

    status, text, secs = script(run, "stop-all", [STOP_SH, "--all"], records, 30 * slow)
    st.check(status == 0 and team_b in text, "stop.sh --all: status %d:\n%s" % (status, text))
    st.check(not any(alive(p) for p in pids_b.values()), "a player of %s still runs after stop.sh --all" % team_b)
    st.wait_until(lambda: not any(truth.agent("Right", u) for u in PLAYERS), 10 * slow,
                  "%s's robots leaving the scene" % team_b)
    return figures


if __name__ == "__main__":
    sys.exit(st.run_trials(startstop, name="startstop", runs=1, need=1, description=__doc__))
