#!/usr/bin/env python3
"""Trial: the field player's formation type follows the goalkeeper's team talk.

The goalkeeper (1) and the field player (4) join a fresh server; the field player records
what it receives (-o). After --seconds of game time in PlayOn the recording is replayed
through the world model and the player's hearing (`lorvane_talk_replay`): the keeper's
messages must have come through (at least one per 0.1 s of the recording on average),
each must decode with the keeper's fixed fastest number 4, and after each one the field
player's formation type must be the one the message carried; with no opponents on the
field the keeper chooses the attacking formation (1).
"""
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simtrial as st  # noqa: E402

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TEAM = "Tarvik"
FT_ATTACK_MIDDLE = 1


def options(ap):
    ap.add_argument("--seconds", type=float, default=10.0)


def talk(run):
    args = run.cfg.args
    run.start_server()
    truth = run.truth()
    os.symlink(os.path.join(REPO, "data"), run.path("data"))
    keeper = run.start_agent(1, TEAM, cwd=run.dir)
    st.wait_until(lambda: truth.agent("Left", 1), 30 * run.slow, "the keeper in the scene")
    field = run.start_agent(4, TEAM, cwd=run.dir, extra=["-o"])
    st.wait_until(lambda: truth.agent("Left", 4), 30 * run.slow, "the field player in the scene")
    truth.play_mode("PlayOn")
    truth.set_ball(3.0, 2.0, 0.042, 0, 0, 0)
    st.wait_until(lambda: truth.latest().time > 0, 10 * run.slow, "game time running")
    t0 = truth.latest().time
    wall_end = time.monotonic() + 4 * args.seconds * run.slow + 30
    while truth.latest().time < t0 + args.seconds:
        st.check(time.monotonic() < wall_end, "game time stuck")
        st.check(keeper.returncode is None and field.returncode is None, "a player ended")
        time.sleep(0.2)
    run.server.stop()
    st.check(field.wait(15 * run.slow) == 0, "the field player exited with %s" % field.returncode)
    keeper.wait(15 * run.slow)
    tool = run.cfg.program("lorvane_talk_replay")
    out = subprocess.run([tool, field.log_path, "--teamname", TEAM, "--unum", "4",
                          "--formation_conf", run.cfg.formation], cwd=REPO, capture_output=True, text=True,
                         timeout=120)
    st.check(out.returncode == 0, "talk replay failed: %s" % out.stderr[-500:])
    rows = [l.split("\t") for l in out.stdout.splitlines()[1:] if l]
    sims = [float(r[0]) for r in rows]
    span = (max(sims) - min(sims)) if sims else 0.0
    wrong_fastest = sum(1 for r in rows if int(r[3]) != 4)
    not_followed = sum(1 for r in rows if r[2] != r[4])
    not_attack = sum(1 for r in rows if int(r[2]) != FT_ATTACK_MIDDLE)
    figures = {"heard": len(rows), "span_s": span, "not_followed": not_followed, "wrong_fastest": wrong_fastest,
               "not_attack": not_attack}
    st.check(len(rows) >= max(10, span / 0.1), "too few keeper messages heard: %s" % figures)
    st.check(not_followed == 0, "the formation type did not follow the talk: %s" % figures)
    st.check(wrong_fastest == 0 and not_attack == 0, "unexpected talk: %s" % figures)
    return figures


if __name__ == "__main__":
    sys.exit(st.run_trials(talk, name="talk", runs=1, need=1, options=options, description=__doc__))
