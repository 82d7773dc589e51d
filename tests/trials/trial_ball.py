#!/usr/bin/env python3
"""Trial: the world model, replayed offline from a recording, against the ground truth.

Player 4 runs with -o (it records every server message) while the trainer places and
rolls the ball in front of it for 30 s of game time. After the server stops, the
recording goes through the world model offline (lorvane_wm_replay) and each estimate
is compared with the trainer's ground truth at the same game time: torso position and
heading, ball position. The figures (median, 90th percentile, worst) are printed; the
run fails only outside loose sanity bounds or when something does not work at all.
"""
import math
import os
import random
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simtrial as st  # noqa: E402

TEAM, UNUM = "Tarvik", 4
SPOT = (-2.7, 0.7)            # player 4's beforeKickOffBeam in formation.conf, moved by (-0.2, 0.3)
PLAY_SECONDS = 30.0           # game time with the ball rolling
EVERY = 2.5                   # game seconds between two placements
SETTLE = 0.5                  # game seconds after a placement left out of the "settled" ball figures
# loose sanity bounds on the medians until the world model's own bounds apply
BOUND_TORSO_M, BOUND_HEADING_DEG, BOUND_BALL_M = 0.5, 30.0, 1.0


def options(ap):
    ap.add_argument("--play-seconds", type=float, default=PLAY_SECONDS)


def ball_trial(run):
    rng = random.Random(run.seed)
    play = run.cfg.args.play_seconds
    tool = run.cfg.program("lorvane_wm_replay")

    srv = run.start_server()
    truth = run.truth()
    agent = run.start_agent(UNUM, TEAM, extra=["-o"])

    truth.wait_on_spot(UNUM, SPOT, 30 * run.slow)

    truth.play_mode("PlayOn")
    st.wait_until(lambda: truth.latest().play_mode == "PlayOn" and truth.latest().time > 0,
                  10 * run.slow, "PlayOn with the game time running")
    start = truth.latest().time
    placements = []           # game times at which a placement was sent
    next_at = start
    deadline_wall = 3 * play * run.slow + 30
    wall_end = time.monotonic() + deadline_wall
    while True:
        f = truth.latest()
        if f.time >= start + play:
            break
        st.check(time.monotonic() < wall_end, "game time stuck at %.2f (server too slow?)" % f.time)
        st.check(agent.returncode is None, "the agent ended during play: status %s" % agent.returncode)
        if f.play_mode != "PlayOn":
            truth.play_mode("PlayOn")
        if f.time >= next_at:
            # somewhere 0.7-3 m in front of the robot, rolling or lying still
            dist, ang = rng.uniform(0.7, 3.0), math.radians(rng.uniform(-40, 40))
            x, y = SPOT[0] + dist * math.cos(ang), SPOT[1] + dist * math.sin(ang)
            speed, dirn = (rng.uniform(0.3, 1.2), rng.uniform(0, 2 * math.pi)) if rng.random() < 0.7 else (0.0, 0.0)
            truth.set_ball(x, y, 0.042, speed * math.cos(dirn), speed * math.sin(dirn), 0.0)
            placements.append(f.time)
            next_at = f.time + EVERY
        time.sleep(0.02)

    srv.stop()
    status = agent.wait(15 * run.slow)
    st.check(status is not None, "the agent did not end after the server stopped")
    st.check(status == 0, "the agent exited with status %d" % status)
    truth.write_tsv(run.path("truth.tsv"))
    st.check(os.path.isfile(agent.log_path) and os.path.getsize(agent.log_path) > 0, "no recording at %s" % agent.log_path)

    r = subprocess.run(run.cfg.emulator + [tool, agent.log_path, "--teamname", TEAM,
                                                        "--unum", str(UNUM), "--formation_conf", run.cfg.formation],
                       cwd=run.dir, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                       timeout=120 * run.slow)
    with open(run.path("estimates.tsv"), "w") as out:
        out.write(r.stdout)
    st.check(r.returncode == 0, "replay failed (%d): %s" % (r.returncode, r.stderr.strip()[:300]))
    est = st.read_estimates(r.stdout)

    frames = {}
    for f in truth.frames():
        if f.play_mode == "PlayOn" and f.time and f.time > 0 and f.agent("Left", UNUM) and f.ball:
            frames.setdefault(st.step_key(f.time), f)
    torso, torso_z, heading, ball, ball_settled = [], [], [], [], []
    fell = False
    for e in est:
        if e["game_time"] <= start or e["game_time"] > start + play:
            continue
        f = frames.get(st.step_key(e["game_time"]))
        if f is None:
            continue
        (tx, ty, tz), th = f.agent("Left", UNUM)
        fell = fell or tz < 0.25
        torso.append(math.hypot(e["torso_x"] - tx, e["torso_y"] - ty))
        torso_z.append(abs(e["torso_z"] - tz))
        heading.append(st.angle_diff(e["torso_heading_deg"], th))
        d = math.hypot(e["ball_x"] - f.ball[0], e["ball_y"] - f.ball[1])
        ball.append(d)
        if not any(p <= e["game_time"] <= p + SETTLE for p in placements):
            ball_settled.append(d)

    st.check(len(torso) >= 0.6 * play / 0.04, "only %d estimates matched a truth frame" % len(torso))
    s_t, s_z, s_h, s_b, s_bs = (st.summary(v) for v in (torso, torso_z, heading, ball, ball_settled))
    figures = {"matched": s_t["n"], "placements": len(placements), "fell": fell}
    for key, s in (("torso_m", s_t), ("torso_z_m", s_z), ("heading_deg", s_h), ("ball_m", s_b), ("ball_settled_m", s_bs)):
        figures[key] = "%.3f/%.3f/%.3f" % (s["median"], s["p90"], s["worst"])
    print("  %s (median/p90/worst)" % " ".join("%s=%s" % kv for kv in figures.items()), flush=True)
    st.check(s_t["median"] < BOUND_TORSO_M, "torso median error %.3f m" % s_t["median"])
    st.check(s_h["median"] < BOUND_HEADING_DEG, "heading median error %.1f deg" % s_h["median"])
    st.check(s_bs["median"] < BOUND_BALL_M, "settled ball median error %.3f m" % s_bs["median"])
    return figures


if __name__ == "__main__":
    sys.exit(st.run_trials(ball_trial, name="ball", runs=1, need=1, options=options, description=__doc__))
