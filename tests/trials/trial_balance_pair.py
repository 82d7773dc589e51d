#!/usr/bin/env python3
"""Two robots thrown down side by side or face to face, each of them getting up again.

Two copies of the test-only trial player (balance_trial of the build tree), players 1 and
4 (the two of the formation), are beamed side by side (facing +x, player 4 to the left of
player 1; face to face in one case), stand in the squat and, once the trainer starts the
game, do what the case says:
  back-back       both throw themselves onto the back, 0.3 m apart: each rises with the
                  other lying or rising at its side;
  front-front     both onto the front, 0.3 m apart;
  side-side       both fall to their left, 0.45 m apart: player 1 comes down against (or
                  onto) player 4 lying on its side (falling towards each other, they prop
                  each other up or one pushes the other back onto its feet);
  side-standing   player 1 falls to its left against player 4, who stands 0.6 m away
                  (closer, it leans on the other's shoulder and stays up);
  back-standing   player 1 falls onto its back with player 4 standing 0.25 m to its side;
  front-facing    player 4 stands 0.9 m ahead of player 1, facing it, and both throw
                  themselves onto the front: they come down head to head, as two robots
                  that walk into each other at the ball do in games (they often do
                  not reach the ground: leaning head to head, they hold each other up
                  with the torsos about 0.3 m high);
  front-across    player 1 falls onto its back while player 4, 0.45 m to its left and
                  facing it, falls onto its front across player 1's thighs: one rises
                  with the other lying on its legs, the other rises off a robot.
A player that stands (mode stand) is left to the balance watch too: should the other
knock it down, it must get up as well.
A run passes when every player that has been down (torso below 0.2 m) stands again:
torso above 0.3 m and tilted less than 20 degrees from upright, held for 1 s, within
40 s of going down; a thrower that never goes down fails the run. --case names one case;
by default the runs go through them in turn (run 0: back-back). The last line gives the
median and worst time to stand, from going down, over every get-up of the passing runs.
Each run writes the ground truth of both torsos to truth.tsv in its folder (kept with
--keep or when the run fails), to see how the two lay when a rise failed.
"""
import math
import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simtrial as st  # noqa: E402

import trial_balance  # noqa: E402
from trial_balance import DOWN_Z, HOLD_UP, UP_Z, UPRIGHT_DEG, Player  # noqa: E402

# seconds from going down within which a robot must stand again
STAND_WITHIN = 40.0

# case -> (lateral distance in m, mode of player 1, mode of player 4, player 4's distance
# ahead of player 1 in m, player 4's facing in degrees)
CASES = {
    "back-back": (0.3, "back", "back", 0.0, 0),
    "front-front": (0.3, "front", "front", 0.0, 0),
    "side-side": (0.45, "left", "left", 0.0, 0),
    "side-standing": (0.6, "left", "stand", 0.0, 0),
    "back-standing": (0.25, "back", "stand", 0.0, 0),
    "front-facing": (0.0, "front", "front", 0.9, 180),
    "front-across": (0.45, "back", "front", 0.05, -90),
    # only through --case: one onto its front with the other standing ahead, facing it
    "front-standing": (0.0, "front", "stand", 0.75, 180),
}
ORDER = ["back-back", "side-side", "front-front", "side-standing", "back-standing", "front-facing",
         "front-across"]
BEAM_X = -3.0
# the second player: the formation knows players 1 and 4
OTHER = 4
# cycles of the squat after which a player acts on the kick-off (2 s), and a few more
SQUAT_CYCLES = 110

TIMES = []
trainer_module = []
current_trainer = []


def tilts(trainer):
    """{unum: torso tilt from vertical in degrees} of every robot of the left team."""
    mm = trainer_module[0]
    found = {}

    def walk(node, chain):
        if node.mesh == "models/naobody.obj" and len(chain) >= 3:
            unum = None
            for m in node.materials:
                if m.startswith("matNum") and m[6:].isdigit():
                    unum = int(m[6:])
            if unum is not None and unum not in found:
                up = max(-1.0, min(1.0, chain[-3][1][10]))
                found[unum] = math.degrees(math.acos(up))
        for c in node.children:
            walk(c, chain + [(c, mm._matmul(chain[-1][1], c.slt) if c.slt else chain[-1][1])])

    if trainer.roots is None:
        return found
    for r in trainer.roots:
        walk(r, [(r, mm._matmul(mm._IDENTITY, r.slt) if r.slt else mm._IDENTITY)])
    return found


class PairFrame(st.Frame):
    """A monitor frame with the torso tilt of each robot as well."""
    __slots__ = ("tilts",)

    def __init__(self, index, wall, tr, env):
        super().__init__(index, wall, tr, env)
        self.tilts = tilts(current_trainer[0]) if current_trainer else {}


def down_at(frames, unum, since):
    for f in frames:
        pos = f.agent("Left", unum)
        if f.time >= since and pos and pos[0][2] < DOWN_Z:
            return f.time
    return None


def stands_from(frames, unum, since):
    """First game time >= since from which robot unum stands for HOLD_UP s, or None."""
    return trial_balance.stands_from(frames, since, unum, lambda f: f.tilts.get(unum))


def trial(run):
    args = run.cfg.args
    case = args.case or ORDER[run.index % len(ORDER)]
    if not trainer_module:
        trainer_module.append(run.cfg.trainer)
        st.Frame = PairFrame
    srv = run.start_server()
    truth = run.truth()
    current_trainer[:] = [truth.trainer]
    try:
        return pair_run(run, case, srv, truth)
    finally:
        # where the two torsos were, for a look at a rise that failed
        truth.write_tsv(run.path("truth.tsv"))


def pair_run(run, case, srv, truth):
    args = run.cfg.args
    gap, mode1, mode2, ahead, facing = CASES[case]
    program = run.cfg.program("balance_trial")
    players = {}
    slow = run.slow
    # one after the other: two robots that join at once may meet where the
    # server puts new robots before their beams
    for unum, mode, x, y, d in ((1, mode1, BEAM_X, 0.0, 0), (OTHER, mode2, BEAM_X + ahead, gap, facing)):
        argv = [program, "--mode", mode, "--beam", "%.2f" % x, "%.2f" % y, str(d), "--",
                "--server", "127.0.0.1", "--port", str(srv.agent_port), "--teamname", "Tarvik",
                "--unum", str(unum), "--formation_conf", run.cfg.formation]
        # the key frames are read from data/ of the working folder
        p = Player(run.start_process("balance%d" % unum, argv, cwd=args.data_root))
        players[unum] = (mode, p)
        st.wait_until(lambda: p.first("squat") is not None, 30 * slow, "player %d standing in the squat" % unum)
        st.wait_until(lambda: truth.agent("Left", unum), 10 * slow, "player %d in the scene" % unum)
    # both have stood in the squat for the 2 s after which they act on the kick-off,
    # so that both throw themselves down at once
    st.wait_until(lambda: all(p.cycles("squat") > SQUAT_CYCLES for _, p in players.values()), 30 * slow,
                  "both players 2 s in the squat")
    truth.play_mode("PlayOn")
    starts = {}
    for unum, (mode, p) in players.items():
        go = "watch" if mode == "stand" else "push"
        starts[unum] = st.wait_until(lambda: p.first(go), 20 * slow, "player %d starting its %s" % (unum, go))
    t0 = min(starts.values())
    figures = {"case": case}
    throwers = [u for u, (mode, _) in players.items() if mode != "stand"]
    for u in throwers:
        st.wait_until(lambda: down_at(truth.frames(), u, t0), 10 * slow,
                      "player %d down (torso below %.1f m)" % (u, DOWN_Z))
    # a standing player may be knocked down a little later; give it time to show
    latest = truth.latest().time
    st.wait_until(lambda: truth.latest().time >= latest + 3.0, 20 * slow, "3 s of game time after the falls")
    times = []
    for u in sorted(players):
        td = down_at(truth.frames(), u, t0)
        if td is None:
            figures["p%d_down" % u] = "no"
            continue

        def up():
            ts = stands_from(truth.frames(), u, td)
            if ts is None and truth.latest().time > td + STAND_WITHIN:
                raise st.TrialFailed("player %d (%s) not standing again within %.0f s of going down at %.2f"
                                     % (u, players[u][0], STAND_WITHIN, td - t0))
            return ts
        ts = st.wait_until(up, (STAND_WITHIN + 10) * slow,
                           "player %d standing again (torso above %.1f m, tilt below %.0f deg, for %.0f s)"
                           % (u, UP_Z, UPRIGHT_DEG, HOLD_UP))
        times.append(ts - td)
        figures["p%d_time_to_stand_s" % u] = ts - td
    TIMES.extend(times)
    return figures


def options(ap):
    ap.add_argument("--case", choices=sorted(CASES), default=None,
                    help="one case for every run (default: the cases in turn)")
    ap.add_argument("--data-root", default=st.REPO,
                    help="folder whose data/ holds the key frames (default: the repository; for authoring)")


if __name__ == "__main__":
    rc = st.run_trials(trial, name="balance-pair", runs=1, need=1, options=options, description=__doc__)
    if TIMES:
        print("balance-pair: time to stand median %.2f s, worst %.2f s over %d get-ups of the passing runs"
              % (statistics.median(TIMES), max(TIMES), len(TIMES)), flush=True)
    sys.exit(rc)
