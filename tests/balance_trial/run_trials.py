#!/usr/bin/env python3
"""Trials of the falls, get-ups and dives in the real server.

  run_trials.py [--modes back,front,left,right,diveR,diveL] [--trials 10] [--need 9]
                [--log DIR] [--chain NAME --joints]

For each mode a private server is started on free ports; each trial joins the
test-only trial player (build/x86_64/balance_trial), lets it stand in the
squat, starts the game with the trainer and follows the torso with the
trainer's ground truth (position and orientation of the torso).

Fall modes: the robot throws itself down with its own joints; the trial
counts when the robot has been down (torso below 0.2 m) and then stands
again (torso above 0.3 m and tilted less than 20 degrees, held for 1 s).
The time to stand runs from the first cycle with the torso below 0.2 m.
Dive modes: the dive must reach the dived pose (the trial player's pose test)
with the head below 0.2 m within the chain's time, the hold must keep it for
5 s, and afterwards the robot must stand again as above.

Exit status 0 when every mode passed in at least --need of --trials trials.
"""
import argparse
import math
import os
import random
import re
import socket
import statistics
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.abspath(os.path.join(HERE, "..", ".."))
SIM = os.environ.get("LORVANE_SIMULATOR", "/work/shared/simulator")
sys.path.insert(0, SIM)
from trainer import Trainer, _matmul, _IDENTITY  # noqa: E402

BIN = os.environ.get("BALANCE_TRIAL_BIN", os.path.join(REPO, "build", "x86_64", "balance_trial"))


def free_port():
    while True:
        p = random.randint(3300, 3899)
        ok = True
        for q in (p, p + 100):
            with socket.socket() as s:
                try:
                    s.bind(("127.0.0.1", q))
                except OSError:
                    ok = False
        if ok:
            return p


def server(cmd, ap):
    return subprocess.run(["bash", os.path.join(SIM, "server.sh"), cmd, "--agent-port", str(ap),
                           "--monitor-port", str(ap + 100)], capture_output=True, text=True)


def torso_and_head(tr):
    """(torso matrix, head z) of the first robot, from the monitor's scene; None when none."""
    found = {}

    def walk(node, chain):
        if node.mesh == "models/naobody.obj" and len(chain) >= 3 and "torso" not in found:
            found["torso"] = chain[-3][1]
        if node.mesh == "models/naohead.obj" and "head" not in found:
            found["head"] = chain[-1][1]
        for c in node.children:
            walk(c, chain + [(c, _matmul(chain[-1][1], c.slt) if c.slt else chain[-1][1])])

    if tr.roots is None:
        return None
    for r in tr.roots:
        w = _matmul(_IDENTITY, r.slt) if r.slt else _IDENTITY
        walk(r, [(r, w)])
    if "torso" not in found:
        return None
    return found["torso"], (found["head"][14] if "head" in found else None)


class Truth(threading.Thread):
    """Reads monitor frames and keeps (game time, torso z, tilt deg, head z)."""

    def __init__(self, port):
        super().__init__(daemon=True)
        self.tr = Trainer(port=port)
        self.rows = []
        self.stop_ev = threading.Event()
        self.lock = threading.Lock()

    def run(self):
        try:
            while not self.stop_ev.is_set():
                self.tr.read_frame()
                th = torso_and_head(self.tr)
                t = self.tr.game_time
                if th is None or t is None:
                    continue
                m, hz = th
                up = max(-1.0, min(1.0, m[10]))
                with self.lock:
                    self.rows.append((t, m[14], math.degrees(math.acos(up)), hz, self.tr.play_mode_name))
        except (OSError, ConnectionError):
            pass

    def snapshot(self):
        with self.lock:
            return list(self.rows)

    def close(self):
        self.stop_ev.set()
        self.tr.close()


class Agent(threading.Thread):
    def __init__(self, ap, mode, extra, logf):
        super().__init__(daemon=True)
        args = [BIN, "--mode", mode] + extra + ["--", "--port", str(ap), "--unum", "1", "--teamname", "Trial"]
        self.p = subprocess.Popen(args, cwd=os.environ.get("BALANCE_TRIAL_CWD", REPO), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.lines = []
        self.logf = logf
        self.lock = threading.Lock()

    def run(self):
        for line in self.p.stdout:
            with self.lock:
                self.lines.append(line.rstrip("\n").split("\t"))
            if self.logf:
                self.logf.write(line)

    def snapshot(self):
        with self.lock:
            return list(self.lines)

    def stop(self):
        if self.p.poll() is None:
            self.p.terminate()
            try:
                self.p.wait(5)
            except subprocess.TimeoutExpired:
                self.p.kill()
                self.p.wait()


def wait_until(cond, timeout, step=0.05):
    end = time.time() + timeout
    while time.time() < end:
        if cond():
            return True
        time.sleep(step)
    return False


def stands_from(rows, start_t, hold=1.0):
    """First game time >= start_t from which the torso is above 0.3 m and tilted < 20 deg for hold s."""
    first = None
    for t, z, tilt, hz, pm in rows:
        if t < start_t:
            continue
        if z > 0.3 and tilt < 20.0:
            if first is None:
                first = t
            if t - first >= hold:
                return first
        else:
            first = None
    return None


def one_trial(ap, truth, mode, extra, logf, limit):
    truth.tr.play_mode("BeforeKickOff")
    agent = Agent(ap, mode, extra, logf)
    agent.start()
    res = {"ok": False}
    try:
        # standing in the squat after the beam
        if not wait_until(lambda: any(l[1:2] == ["squat"] for l in agent.snapshot()), 20):
            res["why"] = "never stood in the squat"
            return res
        time.sleep(0.6)
        truth.tr.play_mode("PlayOn")
        if not wait_until(lambda: any(l[1:2] not in (["init"], ["squat"]) for l in agent.snapshot()), 10):
            res["why"] = "never started"
            return res
        t0 = float(next(l for l in agent.snapshot() if l[1:2] not in (["init"], ["squat"]))[0])
        res["t0"] = t0
        if mode.startswith("dive"):
            return dive_trial(agent, truth, res, t0, limit)
        # down, then up again
        def down_time():
            for t, z, tilt, hz, pm in truth.snapshot():
                if t >= t0 and z < 0.2:
                    return t
            return None
        if not wait_until(lambda: down_time() is not None, 6):
            res["why"] = "did not fall"
            return res
        td = down_time()
        res["down"] = td
        wait_until(lambda: stands_from(truth.snapshot(), td) is not None, limit)
        ts = stands_from(truth.snapshot(), td)
        if ts is None:
            res["why"] = "did not stand within %.0f s" % limit
            return res
        res["ok"] = True
        res["time"] = ts - td
        return res
    finally:
        agent.stop()
        agent.join(2)
        res["chains"] = chains_of(agent.snapshot())


def chains_of(lines):
    seen = []
    for l in lines:
        if len(l) > 4 and l[4] and (not seen or seen[-1] != l[4]):
            seen.append(l[4])
    return seen


def dive_trial(agent, truth, res, t0, limit):
    # the dive: phase "dive", then "hold"
    if not wait_until(lambda: any(l[1:2] == ["hold"] for l in agent.snapshot()), 5):
        res["why"] = "dive never ended"
        return res
    lines = agent.snapshot()
    t_hold = float(next(l for l in lines if l[1:2] == ["hold"])[0])
    res["dive_time"] = t_hold - t0
    # the pose test and the head height at the end of the dive chain
    if not wait_until(lambda: any(l[1:2] == ["watch"] for l in agent.snapshot()), 12):
        res["why"] = "hold never ended"
        return res
    lines = agent.snapshot()
    rows = truth.snapshot()
    hold_lines = [l for l in lines if l[1:2] == ["hold"]]
    posed = [float(l[0]) for l in hold_lines if l[6] == "1"]
    res["pose_first"] = (posed[0] - t0) if posed else None
    res["pose_share"] = (len(posed) / len(hold_lines)) if hold_lines else 0.0
    t_end = float(hold_lines[-1][0])
    heads = [hz for t, z, tilt, hz, pm in rows if t_hold <= t <= t_end and hz is not None]
    res["head_max"] = max(heads) if heads else None
    heads_at = [hz for t, z, tilt, hz, pm in rows if abs(t - t_hold) < 0.05 and hz is not None]
    res["head_at_end"] = heads_at[0] if heads_at else None
    res["hold_time"] = t_end - t_hold
    ok_dive = (res["pose_first"] is not None and res["pose_first"] <= res["dive_time"] + 0.021
               and res["pose_share"] >= 0.99 and res["head_max"] is not None and res["head_max"] < 0.2)
    wait_until(lambda: stands_from(truth.snapshot(), t_end) is not None, limit)
    ts = stands_from(truth.snapshot(), t_end)
    res["time"] = (ts - t_end) if ts is not None else None
    res["ok"] = ok_dive and ts is not None
    if not res["ok"]:
        res["why"] = "dive pose/head" if not ok_dive else "did not stand after the hold"
    return res


def run_mode(mode, trials, extra, logdir, limit):
    ap = free_port()
    r = server("start", ap)
    if r.returncode != 0:
        print("server start failed:", r.stdout, r.stderr)
        return []
    truth = None
    results = []
    try:
        truth = Truth(ap + 100)
        truth.start()
        for i in range(trials):
            logf = open(os.path.join(logdir, "%s-%02d.tsv" % (mode, i)), "w") if logdir else None
            try:
                res = one_trial(ap, truth, mode, extra, logf, limit)
            finally:
                if logf:
                    logf.close()
            results.append(res)
            if logdir:
                with open(os.path.join(logdir, "%s-%02d.truth" % (mode, i)), "w") as f:
                    for row in truth.snapshot():
                        if row[0] >= res.get("t0", 1e9) - 0.1:
                            f.write("%.2f\t%.3f\t%.1f\t%s\n" % (row[0], row[1], row[2],
                                                                 "%.3f" % row[3] if row[3] is not None else ""))
            print(mode, i, " ".join("%s=%s" % (k, ("%.2f" % v) if isinstance(v, float) else v)
                                    for k, v in res.items()), flush=True)
    finally:
        if truth:
            truth.close()
        server("stop", ap)
    return results


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--modes", default="back,front,left,right,diveR,diveL")
    a.add_argument("--trials", type=int, default=10)
    a.add_argument("--need", type=int, default=9)
    a.add_argument("--log", default=None)
    a.add_argument("--limit", type=float, default=15.0, help="wall seconds to wait for standing")
    a.add_argument("extra", nargs="*", help="more trial player options (after --)")
    o = a.parse_args()
    if o.log:
        os.makedirs(o.log, exist_ok=True)
    failed = False
    summary = []
    for mode in o.modes.split(","):
        res = run_mode(mode, o.trials, o.extra, o.log, o.limit)
        ok = [r for r in res if r.get("ok")]
        times = sorted(r["time"] for r in ok if r.get("time") is not None)
        line = "%s: %d of %d" % (mode, len(ok), o.trials)
        if times:
            line += ", time to stand median %.2f s, worst %.2f s" % (statistics.median(times), times[-1])
        summary.append(line)
        if len(ok) < o.need:
            failed = True
    print("\n".join(summary))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
