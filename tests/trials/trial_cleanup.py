#!/usr/bin/env python3
"""Trial of the harness itself: nothing is left running when a trial is ended from outside.

A child trial starts a server, the trainer and an agent and then hangs; it is ended
with SIGTERM (as by a user or a runner), then in another round with SIGKILL (as by
ctest's timeout). Afterwards the server, its ports and the agent must be gone.
"""
import os
import signal
import socket
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simtrial as st  # noqa: E402


def options(ap):
    ap.add_argument("--hang", action="store_true", help="(internal) start everything, then wait to be killed")


def hang(run):
    srv = run.start_server()
    run.truth()
    agent = run.start_agent(4)
    pid_file = os.path.join(srv.run_dir, "port-%d" % srv.agent_port, "server.pid")
    with open(pid_file) as f:
        server_pid = int(f.read())
    print("READY %d %d %d %d" % (srv.agent_port, srv.monitor_port, server_pid, agent.proc.pid), flush=True)
    while True:
        time.sleep(1)


def gone(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"   # a zombie has ended
    except OSError:
        return True


def listening(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=1).close()
        return True
    except OSError:
        return False


def cleanup(run):
    cfg = run.cfg
    figures = {}
    for sig in (signal.SIGTERM, signal.SIGKILL):
        argv = [sys.executable, os.path.abspath(__file__), "--hang", "--agent", cfg.agent,
                "--emulator=" + " ".join(cfg.emulator), "--shared", cfg.shared, "--sim-prefix", cfg.prefix,
                "--work-dir", run.dir, "--slow", str(cfg.slow)]
        child = run.start_process("hang-%s" % sig.name, argv)
        out = child.out_path

        def ready():
            with open(out) as f:
                for line in f:
                    if line.startswith("READY "):
                        return [int(w) for w in line.split()[1:]]
            return None
        agent_port, monitor_port, server_pid, agent_pid = st.wait_until(
            ready, 30 * run.slow, "start of the hanging trial")
        st.check(listening(agent_port) and not gone(server_pid) and not gone(agent_pid),
                 "the hanging trial's server or agent is not running")
        t0 = time.monotonic()
        os.kill(child.proc.pid, sig)          # the trial's process only, as ctest does
        st.wait_until(lambda: gone(server_pid) and gone(agent_pid) and not listening(agent_port)
                      and not listening(monitor_port), 30 * run.slow,
                      "end of server %d and agent %d after %s" % (server_pid, agent_pid, sig.name))
        figures["%s_s" % sig.name] = time.monotonic() - t0
        child.wait(10)
    return figures


if __name__ == "__main__":
    if "--hang" in sys.argv:
        sys.exit(st.run_trials(hang, name="hang", runs=1, need=1, options=options))
    sys.exit(st.run_trials(cleanup, name="cleanup", runs=1, need=1, options=options, description=__doc__))
