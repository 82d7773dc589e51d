#!/usr/bin/env python3
"""Falls, getting up and the goalkeeper's dives in the real server.

The test-only trial player (balance_trial of the build tree) joins, is beamed, stands in
the squat and, once the trainer starts the game, does what --mode says:
  back, front, left, right   throws itself down that way with its own joints and leaves
                             the body to the balance watch;
  diveR, diveL               dives, holds the dive for --hold seconds (default 5), then
                             leaves the body to the balance watch.
A fall run passes when the robot has been down (torso below 0.2 m) and then stands
again: torso above 0.3 m and tilted less than 20 degrees from upright, held for 1 s.
The time to stand runs from the first monitor frame with the torso below 0.2 m.
A dive run passes when the player's pose test of the dived pose ("pituipq" within 7
degrees) holds before the dive chain's time is out and in every cycle of the hold, the head
stays below 0.2 m for the whole hold (ground truth), the hold lasts --hold seconds, and
the robot then stands again as above (time to stand from the end of the hold).
With --ball M, the trainer sets the ball M m ahead of the torso (along +x, the way the
robot faced) once the robot lies flat: on its back, the ball then lies between its legs,
as games leave it after a fall at the ball; --stand-within gives the time it has to stand.
The last line gives the median and worst time to stand of the passing runs. Each run
writes the ground truth of the torso and the ball to truth.tsv in its folder (kept with
--keep or when the run fails).
"""
import math
import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simtrial as st  # noqa: E402

# torso height (m) below which the robot is down, above which it may stand again
DOWN_Z = 0.2
UP_Z = 0.3
# largest tilt of the torso's up axis from vertical (degrees) that counts as upright
UPRIGHT_DEG = 20.0
# how long (s of game time) standing must hold to count
HOLD_UP = 1.0
HEAD_MAX = 0.2
# torso height (m) below which a robot lies flat on its back or front
FLAT_Z = 0.1

TIMES = []


class PostureFrame(st.Frame):
    """A monitor frame with the first robot's torso tilt and head height as well."""
    __slots__ = ("tilt", "head_z")

    def __init__(self, index, wall, tr, env):
        super().__init__(index, wall, tr, env)
        self.tilt, self.head_z = posture(tr_module_trainer[0]) if tr_module_trainer else (None, None)


tr_module_trainer = []


def posture(trainer):
    """(torso tilt from vertical in degrees, head height in m) of the first robot, or Nones."""
    mm = trainer_module[0]
    found = {}

    def walk(node, chain):
        if node.mesh == "models/naobody.obj" and len(chain) >= 3 and "torso" not in found:
            found["torso"] = chain[-3][1]
        if node.mesh == "models/naohead.obj" and "head" not in found:
            found["head"] = chain[-1][1]
        for c in node.children:
            walk(c, chain + [(c, mm._matmul(chain[-1][1], c.slt) if c.slt else chain[-1][1])])

    if trainer.roots is None:
        return None, None
    for r in trainer.roots:
        walk(r, [(r, mm._matmul(mm._IDENTITY, r.slt) if r.slt else mm._IDENTITY)])
    if "torso" not in found:
        return None, None
    up = max(-1.0, min(1.0, found["torso"][10]))
    return math.degrees(math.acos(up)), (found["head"][14] if "head" in found else None)


trainer_module = []


class Player:
    """The trial player's per-cycle lines: game time, phase, accepted and classified
    posture, entry chain, frame, dived pose reached, body angles, accelerometer."""

    def __init__(self, proc):
        self.proc = proc

    def lines(self):
        try:
            with open(self.proc.out_path) as f:
                return [l.rstrip("\n").split("\t") for l in f if l.endswith("\n")]
        except OSError:
            return []

    def phase_lines(self, phase):
        return [l for l in self.lines() if len(l) > 6 and l[1] == phase]

    def first(self, phase):
        ls = self.phase_lines(phase)
        return float(ls[0][0]) if ls else None

    def cycles(self, phase):
        return len(self.phase_lines(phase))


def stands_from(frames, start_t, unum=1, tilt=lambda f: f.tilt):
    """First game time >= start_t from which robot `unum` of the left team stands for
    HOLD_UP s, or None; `tilt` gives a frame's torso tilt of that robot (None: not known)."""
    first = None
    for f in frames:
        t = tilt(f)
        if f.time < start_t or t is None:
            continue
        pos = f.agent("Left", unum)
        if pos and pos[0][2] > UP_Z and t < UPRIGHT_DEG:
            if first is None:
                first = f.time
            if f.time - first >= HOLD_UP:
                return first
        else:
            first = None
    return None


def trial(run):
    if not trainer_module:
        trainer_module.append(run.cfg.trainer)
        st.Frame = PostureFrame
    srv = run.start_server()
    truth = run.truth()
    tr_module_trainer[:] = [truth.trainer]
    try:
        return fall_run(run, srv, truth)
    finally:
        # where the torso and the ball were, for a look at a rise that failed
        truth.write_tsv(run.path("truth.tsv"))


def fall_run(run, srv, truth):
    mode = run.cfg.args.mode
    program = run.cfg.program("balance_trial")
    argv = [program, "--mode", mode, "--hold", str(run.cfg.args.hold)]
    if run.cfg.args.joints:
        argv.append("--joints")
    if run.cfg.args.head:
        argv.append("--head")
    argv += ["--", "--server", "127.0.0.1", "--port", str(srv.agent_port), "--teamname", "Tarvik", "--unum", "1",
             "--formation_conf", run.cfg.formation]
    # the key frames are read from data/ of the working folder
    player = Player(run.start_process("balance", argv, cwd=run.cfg.args.data_root))
    slow = run.slow
    st.wait_until(lambda: player.first("squat") is not None, 30 * slow, "the player standing in the squat")
    st.wait_until(lambda: truth.agent("Left", 1), 10 * slow, "the player in the scene")
    truth.play_mode("PlayOn")
    go = ("dive",) if mode.startswith("dive") else ("push",)
    t0 = st.wait_until(lambda: player.first(go[0]), 20 * slow, "the player starting its " + go[0])
    if mode.startswith("dive"):
        return dive(run, truth, player, t0)

    def down():
        for f in truth.frames():
            pos = f.agent("Left", 1)
            if f.time >= t0 and pos and pos[0][2] < DOWN_Z:
                return f.time
        return None
    td = st.wait_until(down, 10 * slow, "the robot down (torso below %.1f m)" % DOWN_Z)
    if run.cfg.args.ball is not None:
        put_ball(truth, run.cfg.args.ball, slow)
    within = run.cfg.args.stand_within

    def up():
        ts = stands_from(truth.frames(), td)
        if ts is None and truth.latest().time > td + within + HOLD_UP:
            raise st.TrialFailed("not standing again within %.0f s of going down" % within)
        return ts
    ts = st.wait_until(up, (within + 10) * slow,
                       "the robot standing again (torso above %.1f m, tilt below %.0f deg, for %.0f s)"
                       % (UP_Z, UPRIGHT_DEG, HOLD_UP))
    st.check(ts - td <= within, "standing again %.2f s after going down, not within %.0f s" % (ts - td, within))
    TIMES.append(ts - td)
    return {"down_at": td - t0, "time_to_stand_s": ts - td}


def put_ball(truth, ahead, slow):
    """The ball set `ahead` m along +x (the way the robot faced before its fall) from the
    torso of the robot lying flat: between the legs of one on its back, as games leave it."""
    def lying_flat():
        pos = truth.agent("Left", 1)
        return pos if pos and pos[0][2] < FLAT_Z else None
    flat = st.wait_until(lying_flat, 5 * slow, "the robot lying flat (torso below %.2f m)" % FLAT_Z)
    truth.set_ball(flat[0][0] + ahead, flat[0][1])


def dive(run, truth, player, t0):
    slow = run.slow
    t_hold = st.wait_until(lambda: player.first("hold"), 10 * slow, "the dive played through")
    t_end = st.wait_until(lambda: player.first("watch"), (run.cfg.args.hold + 10) * slow, "the hold ended")
    hold = player.phase_lines("hold")
    # the dive task is done in the last cycle of its chain; the hold starts one cycle later
    chain_end = t_hold - 0.02
    posed = [float(l[0]) for l in player.phase_lines("dive") + hold if l[6] == "1"]
    st.check(posed and posed[0] <= chain_end + 0.001,
             "dived pose not reached within the dive chain's %.2f s: first at %s"
             % (chain_end - t0, "%.2f s" % (posed[0] - t0) if posed else "never"))
    held = [l for l in hold if l[6] == "1"]
    st.check(len(held) == len(hold), "dived pose lost in %d of %d cycles of the hold" % (len(hold) - len(held), len(hold)))
    heads = [f.head_z for f in truth.frames() if t_hold <= f.time <= t_end and f.head_z is not None]
    st.check(heads and max(heads) < HEAD_MAX, "head not below %.1f m during the hold (highest %s)"
             % (HEAD_MAX, "%.3f m" % max(heads) if heads else "unknown"))
    st.check(t_end - t_hold >= run.cfg.args.hold - 0.05, "hold lasted %.2f s" % (t_end - t_hold))
    ts = st.wait_until(lambda: stands_from(truth.frames(), t_end), 40 * slow, "the robot standing again after the hold")
    TIMES.append(ts - t_end)
    return {"dive_chain_s": chain_end - t0, "pose_reached_s": posed[0] - t0, "head_max_m": max(heads),
            "hold_s": t_end - t_hold, "time_to_stand_s": ts - t_end}


def options(ap):
    ap.add_argument("--mode", default="back", choices=["back", "front", "left", "right", "diveR", "diveL"])
    ap.add_argument("--hold", type=float, default=5.0, help="seconds the dive is held")
    ap.add_argument("--joints", action="store_true", help="the player prints every joint angle too (for authoring)")
    ap.add_argument("--head", action="store_true",
                    help="the player turns its head camera as the agent does (get-ups in games play so)")
    ap.add_argument("--ball", type=float, default=None, metavar="M",
                    help="once the robot lies flat, set the ball M m ahead of its torso (along +x)")
    ap.add_argument("--stand-within", type=float, default=40.0, metavar="S",
                    help="seconds of game time from going down within which the robot must stand (default 40)")
    ap.add_argument("--data-root", default=st.REPO,
                    help="folder whose data/ holds the key frames (default: the repository; for authoring)")


if __name__ == "__main__":
    mode = "balance"
    for i, a in enumerate(sys.argv):
        if a == "--mode" and i + 1 < len(sys.argv):
            mode = "balance-" + sys.argv[i + 1]
        elif a.startswith("--mode="):
            mode = "balance-" + a.split("=", 1)[1]
    rc = st.run_trials(trial, name=mode, runs=1, need=1, options=options, description=__doc__)
    if TIMES:
        print("%s: time to stand median %.2f s, worst %.2f s over %d passing runs"
              % (mode, statistics.median(TIMES), max(TIMES), len(TIMES)), flush=True)
    sys.exit(rc)
