"""Harness for trials against the real simulation server (Python 3, standard library only).

A trial is a function of one run: it starts a private server on free ports, starts agents,
drives the scene through the trainer, records the ground truth and judges the outcome.
run_trials() repeats it and requires a share of passing runs. Everything a run starts is
stopped when the run ends, also when it fails, times out or the harness is killed (a small
guard process outlives the harness and stops what is left). See README.md in this folder.

    import simtrial as st

    def join(run):
        srv = run.start_server()
        truth = run.truth()
        agent = run.start_agent(unum=4)
        st.wait_until(lambda: truth.agent("Left", 4), 20 * run.slow, "player 4 in the scene")
        ...
        return {"figure": value}          # printed with the run's result

    if __name__ == "__main__":
        sys.exit(st.run_trials(join, name="join", runs=2, need=2))
"""
import argparse
import math
import os
import shlex
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))

# seconds of simulation per monitor frame
FRAME_SECONDS = 0.04


class TrialFailed(Exception):
    """The run's outcome is wrong; the message says what was seen."""


class TrialTimeout(BaseException):
    """The whole trial ran out of time (not caught by `except Exception`)."""


def check(cond, what):
    """Raises TrialFailed(what) unless cond holds."""
    if not cond:
        raise TrialFailed(what)


def wait_until(predicate, timeout, what="the condition", poll=0.05):
    """Polls predicate() until it returns a true value and returns that value;
    raises TrialFailed after `timeout` seconds."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= end:
            raise TrialFailed("no %s within %.1f s" % (what, timeout))
        time.sleep(poll)


def free_ports(n):
    """n distinct TCP ports of 127.0.0.1 that were free a moment ago."""
    socks = []
    try:
        for _ in range(n):
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.bind(("127.0.0.1", 0))
            socks.append(s)
        return [s.getsockname()[1] for s in socks]
    finally:
        for s in socks:
            s.close()


def summary(values):
    """dict(n, median, p90, worst) of a list of non-negative errors."""
    if not values:
        return {"n": 0, "median": float("nan"), "p90": float("nan"), "worst": float("nan")}
    v = sorted(values)
    return {"n": len(v), "median": statistics.median(v),
            "p90": v[min(len(v) - 1, int(math.ceil(0.9 * len(v))) - 1)], "worst": v[-1]}


def step_key(t):
    """A simulation or game time as a whole number of 20 ms steps, for matching logs with frames."""
    return int(round(t / 0.02))


def read_estimates(text):
    """Rows of a tab-separated table of numbers with a header line, as dicts."""
    lines = text.splitlines()
    cols = lines[0].split("\t")
    return [dict(zip(cols, (float(v) for v in ln.split("\t")))) for ln in lines[1:] if ln]


def angle_diff(a, b):
    """|a - b| in degrees, wrapped into [0, 180]."""
    d = (a - b + 180.0) % 360.0 - 180.0
    return abs(d)


# ---- where things are ---------------------------------------------------------------

def find_shared_dir(given=None):
    """The folder with simulator/ (trainer.py, server.sh) and rcssserver3d-data/."""
    cands = [given, os.environ.get("LORVANE_SHARED_DIR"), os.path.join(REPO, "..", "shared")]
    for c in cands:
        if c and os.path.isfile(os.path.join(c, "simulator", "trainer.py")):
            return os.path.abspath(c)
    raise SystemExit("simtrial: no shared folder with simulator/trainer.py (give --shared DIR)")


def import_trainer(shared):
    sim = os.path.join(shared, "simulator")
    if sim not in sys.path:
        sys.path.insert(0, sim)
    import trainer  # noqa: E402  (the simulator's own client, used as it is)
    return trainer


# ---- the guard: stops what a killed harness left behind --------------------------------

_GUARD = r'''
import os, signal, subprocess, sys
servers, groups = {}, set()
for line in sys.stdin:
    w = line.rstrip("\n").split("\t")
    if w[0] == "server": servers[w[2]] = w[1:]
    elif w[0] == "unserver": servers.pop(w[1], None)
    elif w[0] == "group": groups.add(int(w[1]))
    elif w[0] == "ungroup": groups.discard(int(w[1]))
for g in groups:
    try: os.killpg(g, signal.SIGKILL)
    except OSError: pass
for script, port, rundir, prefix in servers.values():
    env = dict(os.environ, SIM_RUN_DIR=rundir, SIM_PREFIX=prefix)
    subprocess.run(["bash", script, "stop", "--agent-port", port], env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
'''


class _Guard:
    """A process in its own session that reads what the harness started from a pipe and,
    when the pipe closes (the harness ended in any way, even by SIGKILL), stops what is
    still registered."""

    def __init__(self):
        self.proc = subprocess.Popen([sys.executable, "-c", _GUARD], stdin=subprocess.PIPE,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     start_new_session=True, text=True)
        self.lock = threading.Lock()

    def tell(self, *words):
        with self.lock:
            try:
                self.proc.stdin.write("\t".join(str(w) for w in words) + "\n")
                self.proc.stdin.flush()
            except OSError:
                pass

    def close(self):
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        try:
            self.proc.wait(30)
        except subprocess.TimeoutExpired:
            pass


# ---- configuration ---------------------------------------------------------------------

class Config:
    """What every run needs: the agent binary (and emulator), the folders, the time scale."""

    def __init__(self, args):
        self.agent = os.path.abspath(args.agent) if args.agent else os.path.join(REPO, "build", "x86_64", "agent")
        self.emulator = shlex.split(args.emulator) if args.emulator else []
        # a missing program is said at once, not after a server has waited for it
        check_program(args.agent or self.agent, "--agent")
        if self.emulator and not shutil.which(self.emulator[0]):
            raise SystemExit("simtrial: no emulator '%s' (--emulator; scripts/setup.sh --tests installs qemu-user)"
                             % self.emulator[0])
        self.shared = find_shared_dir(args.shared)
        self.prefix = args.sim_prefix or os.environ.get("SIM_PREFIX", "/usr/local")
        self.server_sh = os.path.join(self.shared, "simulator", "server.sh")
        self.work = os.path.abspath(args.work_dir or os.path.join(REPO, "build", "trials"))
        self.keep = args.keep
        self.tools = os.path.abspath(args.tools) if args.tools else ""
        # emulated agents start and answer more slowly: timeouts scale, margins do not
        self.slow = args.slow if args.slow else (4.0 if self.emulator else 1.0)
        self.formation = os.path.join(REPO, "formation.conf")
        self.trainer = import_trainer(self.shared)

    def agent_command(self):
        return self.emulator + [self.agent]

    def program(self, name):
        """The test-only program `name` of the build tree (--tools, else build/x86_64); the run
        fails with what to build when it is not there."""
        path = os.path.join(self.tools or os.path.join(REPO, "build", "x86_64"), name)
        check(os.access(path, os.X_OK), "no program %s (build the target %s)" % (path, name))
        return path


def check_program(path, option):
    """Ends the trial with a one-line message when `path` (given with `option`) is no program."""
    full = os.path.abspath(path)
    if os.path.isfile(full) and os.access(full, os.X_OK):
        return
    hint = ""
    rel = os.path.relpath(full, REPO)
    parts = rel.split(os.sep)
    if len(parts) == 3 and parts[0] == "build":
        hint = "; build it: scripts/build.sh %s" % parts[1]
    raise SystemExit("simtrial: no agent program %s (%s)%s" % (path, option, hint))


def add_common_options(ap, runs, need):
    ap.add_argument("--agent", help="agent binary (default build/x86_64/agent)")
    ap.add_argument("--emulator", default="", help="runs the agent through this, e.g. qemu-i386")
    ap.add_argument("--shared", help="folder with simulator/ and rcssserver3d-data/")
    ap.add_argument("--sim-prefix", help="where the server is installed (default $SIM_PREFIX or /usr/local)")
    ap.add_argument("--work-dir", help="runs get private folders here (default build/trials)")
    ap.add_argument("--tools", default="", help="folder of the test-only programs (build tree)")
    ap.add_argument("--runs", type=int, default=runs, help="repetitions (default %d)" % runs)
    ap.add_argument("--need", type=int, default=need, help="passing runs required (default %d)" % need)
    ap.add_argument("--deadline", type=float, default=0, help="seconds for the whole trial (0: none)")
    ap.add_argument("--slow", type=float, default=0, help="timeout factor (default 1, 4 with an emulator)")
    ap.add_argument("--keep", action="store_true", help="keep every run's folder (failed runs are kept anyway)")
    ap.add_argument("--seed", type=int, default=None, help="seed of the first run (default: from the clock)")
    ap.add_argument("--dry-run", action="store_true",
                    help="check the command line and the programs it names, print what would run, start nothing")


# ---- processes ---------------------------------------------------------------------------

class Process:
    """A program in its own process group, output to files in the run folder."""

    def __init__(self, run, name, argv, cwd, env=None):
        self.run = run
        self.name = name
        self.argv = argv
        self.out_path = os.path.join(run.dir, name + ".out")
        self.err_path = os.path.join(run.dir, name + ".err")
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                         stdout=out, stderr=err, start_new_session=True)
        self.pgid = self.proc.pid
        run.guard.tell("group", self.pgid)
        self._released = False

    @property
    def returncode(self):
        return self.proc.poll()

    def wait(self, timeout):
        """The exit status, or None if still running after `timeout` seconds."""
        try:
            rc = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None
        return rc

    def stop(self, grace=3.0):
        """Ends the whole process group: SIGTERM, then SIGKILL after `grace` seconds."""
        if self._released:
            return
        for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, 5.0)):
            try:
                os.killpg(self.pgid, sig)
            except OSError:
                break
            end = time.monotonic() + wait
            while time.monotonic() < end and self._group_alive():
                self.proc.poll()
                time.sleep(0.05)
            if not self._group_alive():
                break
        self.proc.poll()
        self._released = True
        self.run.guard.tell("ungroup", self.pgid)

    def _group_alive(self):
        self.proc.poll()
        try:
            os.killpg(self.pgid, 0)
            return True
        except OSError:
            return False

    def output(self):
        """Standard output and standard error so far."""
        def read(p):
            try:
                with open(p, errors="replace") as f:
                    return f.read()
            except OSError:
                return ""
        return read(self.out_path), read(self.err_path)


class Agent(Process):
    """One agent process; `unum`, `team` and `log_path` (with `-o`) for the trial's use."""

    def __init__(self, run, unum, team, formation, extra, cwd, host, program=None):
        self.unum = unum
        self.team = team
        self.cwd = cwd
        self.log_path = os.path.join(cwd, "logs", "%s-%d" % (team, unum), host + ".log")
        if "-o" in extra or "--offclient" in extra:
            os.makedirs(os.path.dirname(self.log_path), exist_ok=True)  # the agent makes no folders
        argv = run.cfg.emulator + [program or run.cfg.agent] + ["--server", host, "--port", str(run.server.agent_port),
                                          "--teamname", team, "--unum", str(unum),
                                          "--formation_conf", formation] + list(extra)
        super().__init__(run, "agent-%s-%d" % (team, unum), argv, cwd)


class Server:
    """A private rcssserver3d on free ports, through the simulator's server.sh."""

    def __init__(self, run, half_time=None, attempts=3):
        self.run = run
        cfg = run.cfg
        if not os.access(os.path.join(cfg.prefix, "bin", "rcssserver3d"), os.X_OK):
            raise TrialFailed("no simulation server in %s (scripts/setup.sh installs it)" % cfg.prefix)
        self.run_dir = os.path.join(run.dir, "sim")
        self.env = dict(os.environ, SIM_RUN_DIR=self.run_dir, SIM_PREFIX=cfg.prefix,
                        SIM_START_TIMEOUT=str(int(60 * cfg.slow)))
        last = ""
        for _ in range(attempts):
            self.agent_port, self.monitor_port = free_ports(2)
            run.guard.tell("server", cfg.server_sh, self.agent_port, self.run_dir, cfg.prefix)
            argv = ["bash", cfg.server_sh, "start", "--agent-port", str(self.agent_port),
                    "--monitor-port", str(self.monitor_port)]
            if half_time:
                argv += ["--half-time", str(half_time)]
            r = subprocess.run(argv, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if r.returncode == 0:
                self.log_path = os.path.join(self.run_dir, "port-%d" % self.agent_port, "server.log")
                self.running = True
                return
            last = r.stdout.strip()
            self._stop()
        raise TrialFailed("the server did not start: %s" % last)

    def _stop(self):
        subprocess.run(["bash", self.run.cfg.server_sh, "stop", "--agent-port", str(self.agent_port)],
                       env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.run.guard.tell("unserver", self.agent_port)

    def stop(self):
        """SIGINT to the server; waits for its end (server.sh kills it after 10 s)."""
        if self.running:
            self._stop()
            self.running = False

    def alive(self):
        r = subprocess.run(["bash", self.run.cfg.server_sh, "status", "--agent-port", str(self.agent_port)],
                           env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return r.returncode == 0


# ---- ground truth --------------------------------------------------------------------------

def _int(text, default):
    try:
        return int(text)
    except (TypeError, ValueError):
        return default


class Frame:
    """Ground truth of one monitor frame."""
    __slots__ = ("index", "wall", "time", "play_mode", "ball", "agents", "team_left", "team_right",
                 "half", "score")

    def __init__(self, index, wall, tr, env):
        self.index = index          # frames received so far, from 0
        self.wall = wall            # time.monotonic() at arrival
        self.time = tr["time"] or 0.0   # game time (stays 0 before the kick-off)
        self.play_mode = tr["play_mode"]
        self.ball = tr["ball"]      # (x, y, z) or None
        self.agents = {}            # (team "Left"/"Right", unum) -> ((x, y, z), heading deg)
        for a in tr["agents"]:
            if a["unum"].isdigit():
                self.agents[(a["team"], int(a["unum"]))] = (a["pos"], a["heading"])
        self.team_left = env.get("team_left", "")
        self.team_right = env.get("team_right", "")
        self.half = _int(env.get("half"), 1)          # 1 or 2
        self.score = (_int(env.get("score_left"), 0), _int(env.get("score_right"), 0))

    def agent(self, team, unum):
        return self.agents.get((team, unum))


class Truth:
    """The trainer on the server's monitor port: a thread records a Frame per monitor
    frame while the main thread sends trainer commands."""

    def __init__(self, run):
        self.run = run
        tmod = run.cfg.trainer
        self.trainer = None
        end = time.monotonic() + 10 * run.cfg.slow
        while self.trainer is None:
            try:
                # a long timeout: a read that times out mid-frame would lose the stream
                self.trainer = tmod.Trainer("127.0.0.1", run.server.monitor_port, timeout=120.0)
            except OSError:
                if time.monotonic() > end:
                    raise TrialFailed("no monitor connection on port %d" % run.server.monitor_port)
                time.sleep(0.1)
        self._send_lock = threading.Lock()
        raw_send = self.trainer.send

        def locked_send(cmd):
            with self._send_lock:
                raw_send(cmd)
        self.trainer.send = locked_send
        self._lock = threading.Lock()
        self._frames = []
        self._stop = threading.Event()
        self.closed = False
        self.error = None
        self._thread = threading.Thread(target=self._loop, daemon=True)
        self._thread.start()

    def _loop(self):
        tr = self.trainer
        try:
            while not self._stop.is_set():
                tr.read_frame()
                if tr.roots is None:
                    continue
                f = Frame(len(self._frames), time.monotonic(), tr.truth(), tr.env)
                with self._lock:
                    self._frames.append(f)
        except (OSError, ConnectionError) as e:
            if not self._stop.is_set():
                self.error = str(e)
        finally:
            self.closed = True

    # -- reading
    def frames(self, since=0):
        with self._lock:
            return self._frames[since:]

    def latest(self):
        with self._lock:
            return self._frames[-1] if self._frames else None

    def count(self):
        with self._lock:
            return len(self._frames)

    def agent(self, team, unum):
        """(pos, heading) of that robot in the newest frame, or None."""
        f = self.latest()
        return f.agent(team, unum) if f else None

    def is_on_spot(self, unum, spot, team="Left", within=0.1):
        """True when that robot stands (x, y) within `within` metres of spot in the newest frame."""
        a = self.agent(team, unum)
        return bool(a) and math.hypot(a[0][0] - spot[0], a[0][1] - spot[1]) < within

    def wait_on_spot(self, unum, spot, timeout, team="Left"):
        """Waits until that robot stands on spot (its beam spot, say)."""
        wait_until(lambda: self.is_on_spot(unum, spot, team), timeout, "player %d on its beam spot" % unum)

    def wait_frames(self, n, timeout):
        """Waits until n more frames have arrived."""
        target = self.count() + n
        wait_until(lambda: self.count() >= target, timeout, "%d monitor frames" % n)

    def write_tsv(self, path):
        """All frames as TSV, one line per robot (the trainer's columns plus frame index)."""
        with open(path, "w") as out:
            out.write("frame\tgame_time\tplay_mode\tball_x\tball_y\tball_z\tteam\tunum\t"
                      "torso_x\ttorso_y\ttorso_z\ttorso_heading_deg\n")
            for f in self.frames():
                b = ["%.4f" % v for v in f.ball] if f.ball else ["", "", ""]
                head = [str(f.index), "%.2f" % (f.time or 0.0), f.play_mode] + b
                rows = [[t, str(u)] + ["%.4f" % v for v in p] + ["%.2f" % h]
                        for (t, u), (p, h) in sorted(f.agents.items())] or [[""] * 6]
                for r in rows:
                    out.write("\t".join(head + r) + "\n")

    # -- trainer commands
    def send(self, cmd):
        self.trainer.send(cmd)

    def play_mode(self, mode):
        self.trainer.play_mode(mode)

    def kick_off(self, team="Left"):
        self.trainer.kick_off(team)

    def set_ball(self, x, y, z=0.042, vx=0.0, vy=0.0, vz=0.0):
        self.trainer.set_ball(x, y, z, vx, vy, vz)

    def move_agent(self, unum, team, x, y, z, rot=0.0):
        self.trainer.move_agent(unum, team, x, y, z, rot)

    def close(self):
        self._stop.set()
        try:
            self.trainer.sock.shutdown(socket.SHUT_RDWR)  # wakes the reading thread
        except OSError:
            pass
        self.trainer.close()
        self._thread.join(5)


# ---- one run -------------------------------------------------------------------------------

class Run:
    """One repetition: a private folder, at most one server, its trainer and any agents.
    Use it as a context manager; leaving it stops everything it started."""

    def __init__(self, cfg, guard, name, index, seed):
        self.cfg = cfg
        self.guard = guard
        self.index = index
        self.seed = seed
        self.slow = cfg.slow
        os.makedirs(cfg.work, exist_ok=True)
        self.dir = tempfile.mkdtemp(prefix="%s-%d-" % (name, index), dir=cfg.work)
        self.server = None
        self._truth = None
        self._procs = []
        self.passed = False

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def start_server(self, half_time=None):
        check(self.server is None, "one server per run")
        self.server = Server(self, half_time)
        return self.server

    def truth(self):
        """The trainer with its ground-truth recorder (made on the first call)."""
        if self._truth is None:
            check(self.server is not None, "start the server before the trainer")
            self._truth = Truth(self)
        return self._truth

    def start_agent(self, unum, team="Tarvik", formation=None, extra=(), cwd=None, host="127.0.0.1",
                    program=None):
        """The agent binary (through the emulator if any) against this run's server.
        cwd defaults to the run folder, which gets a link to the repository's data/;
        with `-o` the folder of logs/TEAM-UNUM/HOST.log is made.
        program: another binary of this tree with the agent's command line (a test-only player)."""
        check(self.server is not None, "start the server before the agents")
        if cwd is None:
            # the agent reads its key frames and kick tables from data/ in its working folder
            link = os.path.join(self.dir, "data")
            if not os.path.lexists(link):
                os.symlink(os.path.join(REPO, "data"), link)
        a = Agent(self, unum, team, formation or self.cfg.formation, extra, cwd or self.dir, host, program)
        self._procs.append(a)
        return a

    def start_process(self, name, argv, cwd=None, env=None):
        """Any other program (a script, a test-only player) in its own process group."""
        p = Process(self, name, argv, cwd or self.dir, env)
        self._procs.append(p)
        return p

    def agent_wrapper(self):
        """A script that runs the agent (through the emulator) with its arguments and
        leaves its exit status in RUNDIR/status-UNUM (for scripts that start agents)."""
        path = os.path.join(self.dir, "agent-wrapper.sh")
        with open(path, "w") as f:
            f.write("#!/bin/sh\n"
                    "# runs the agent, keeps its output and exit status by uniform number;\n"
                    "# its standard output goes on as well (start.sh reads it)\n"
                    "unum=x; prev=\n"
                    "for a in \"$@\"; do [ \"$prev\" = --unum ] && unum=$a; prev=$a; done\n"
                    "{ %s \"$@\" 2> %s/agent-$unum.err\n"
                    "  echo $? > %s/status-$unum.tmp && mv %s/status-$unum.tmp %s/status-$unum; } |\n"
                    "  tee %s/agent-$unum.out\n"
                    % (" ".join(shlex.quote(w) for w in self.cfg.agent_command()),
                       *[shlex.quote(self.dir)] * 5))
        os.chmod(path, 0o755)
        return path

    def wrapped_status(self, unum):
        """The exit status the wrapper left for that player, or None while it runs."""
        try:
            with open(os.path.join(self.dir, "status-%s" % unum)) as f:
                return int(f.read().strip())
        except (OSError, ValueError):
            return None

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def close(self):
        """Stops agents, trainer and server; removes the folder of a passing run."""
        for p in self._procs:
            try:
                p.stop()
            except Exception:  # keep stopping the rest
                traceback.print_exc()
        if self._truth is not None:
            try:
                self._truth.close()
            except Exception:
                traceback.print_exc()
        if self.server is not None:
            self.server.stop()
        if self.passed and not self.cfg.keep:
            shutil.rmtree(self.dir, ignore_errors=True)


# ---- repetitions ---------------------------------------------------------------------------------

def _on_term(signum, frame):
    raise SystemExit(128 + signum)


def _on_alarm(signum, frame):
    raise TrialTimeout()


def run_trials(trial, name, runs, need, argv=None, options=None, description=None):
    """Runs trial(run) `runs` times (each in a fresh Run) and passes when at least `need`
    runs pass. trial raises TrialFailed (or any exception) to fail; a returned dict of
    figures is printed with the run's line. options(ap) may add trial options; they are
    in run.cfg.args. Returns the exit status for sys.exit."""
    ap = argparse.ArgumentParser(description=description)
    add_common_options(ap, runs, need)
    if options:
        options(ap)
    args = ap.parse_args(argv)
    cfg = Config(args)
    cfg.args = args
    # a trial's option that names the other team's agent program
    if getattr(args, "other_agent", None):
        check_program(args.other_agent, "--other-agent")
    if args.dry_run:
        server = os.path.join(cfg.prefix, "bin", "rcssserver3d")
        print("%s: would run %d run(s), %d needed; agent %s; server %s%s; trainer %s"
              % (name, args.runs, args.need, " ".join(cfg.agent_command()), server,
                 "" if os.path.exists(server) else " (not installed: scripts/setup-server.sh)",
                 os.path.join(cfg.shared, "simulator", "trainer.py")))
        return 0
    signal.signal(signal.SIGTERM, _on_term)
    signal.signal(signal.SIGHUP, _on_term)
    if args.deadline > 0:
        signal.signal(signal.SIGALRM, _on_alarm)
        signal.setitimer(signal.ITIMER_REAL, args.deadline)
    seed = args.seed if args.seed is not None else int(time.time()) % 100000
    guard = _Guard()
    passed = failed = 0
    t0 = time.monotonic()
    agent_desc = " ".join(cfg.agent_command())
    print("%s: %d run(s), %d needed; agent %s; first seed %d" % (name, args.runs, args.need, agent_desc, seed),
          flush=True)
    try:
        for i in range(args.runs):
            if passed + (args.runs - i) < args.need:
                print("%s: stopping early, %d more passes cannot reach %d" % (name, args.runs - i, args.need))
                break
            start = time.monotonic()
            run = Run(cfg, guard, name, i, seed + i)
            result, detail = "FAIL", ""
            try:
                with run:
                    figures = trial(run)
                    run.passed = True
                result = "PASS"
                passed += 1
                if figures:
                    detail = " ".join("%s=%s" % (k, _fmt(v)) for k, v in figures.items())
            except TrialFailed as e:
                failed += 1
                detail = "%s (kept %s)" % (e, run.dir)
            except TrialTimeout:
                failed += 1
                print("%s run %d: FAIL the trial's deadline of %.0f s passed (kept %s)"
                      % (name, i, args.deadline, run.dir), flush=True)
                break
            except (SystemExit, KeyboardInterrupt):
                failed += 1
                print("%s run %d: FAIL interrupted, everything stopped (kept %s)" % (name, i, run.dir), flush=True)
                raise
            except Exception:
                failed += 1
                detail = "error (kept %s):\n%s" % (run.dir, traceback.format_exc())
            print("%s run %d (seed %d): %s %.1f s %s" % (name, i, seed + i, result, time.monotonic() - start, detail),
                  flush=True)
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        guard.close()
    ok = passed >= args.need
    print("%s: %d of %d runs passed (need %d) in %.1f s: %s"
          % (name, passed, passed + failed, args.need, time.monotonic() - t0, "PASS" if ok else "FAIL"), flush=True)
    return 0 if ok else 1


def _fmt(v):
    if isinstance(v, float):
        return "%.3f" % v
    return str(v)
