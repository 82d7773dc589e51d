#!/usr/bin/env python3
"""The three full-length self-play games at once, and their figures on falls together.

Runs trial_game.py three times side by side, each in its own folder under --work-dir and
kept: ours on the left, ours on the right, and the 32-bit agent (through qemu-i386) on the
left against the 64-bit one. Then reads each game's truth.tsv (falls.py) and prints, per
game and over the three: falls per robot per minute of play, falls by cause, time down per
fall (median, p90, worst), moves by the server of lying or sitting robots, the largest
share of a game a field player lay, and goals per game.

    python3 tests/trials/full_games.py                       # halves of 300 s (about 12 min)
    python3 tests/trials/full_games.py --half-time 60 --games left,right
    python3 tests/trials/falls.py build/trials/games-*/game-0-*/truth.tsv   # one game again
"""
import argparse
import glob
import math
import os
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import falls  # noqa: E402

REPO = os.path.dirname(os.path.dirname(HERE))
GAMES = {
    "left": lambda a: ["--agent", a.agent, "--side", "left"],
    "right": lambda a: ["--agent", a.agent, "--side", "right"],
    "agent32": lambda a: ["--agent", a.agent32, "--emulator", "qemu-i386", "--other-agent", a.agent,
                          "--other-emulator", ""],
}


def p90(v):
    v = sorted(v)
    return v[min(len(v) - 1, int(math.ceil(0.9 * len(v))) - 1)] if v else float("nan")


def analyse(truth_path, ours):
    snaps = falls.read_tsv(truth_path)
    robots = sorted({r for f in snaps for r in f.robots})
    names = {r: "%s-%d%s" % (r[0].lower(), r[1], "*" if r[0] == ours else "") for r in robots}
    logs = {}
    for r in robots:
        team = "Tarvik" if r[0] == ours else "Rivals"
        path = os.path.join(os.path.dirname(truth_path), "agent-%s-%d.err" % (team, r[1]))
        if os.path.exists(path):
            logs[r] = open(path, errors="replace").read()
    return falls.Analysis(snaps, names, falls.first_kick_off(snaps), goalies=[r for r in robots if r[1] == 1],
                          logs=logs)


def summarise(entries):
    """Prints each game's report on falls and the figures over all: entries are
    (label, truth.tsv, our side)."""
    every = []
    for g, truth, ours in entries:
        a = analyse(truth, ours)
        rep = os.path.join(os.path.dirname(truth), "report.txt")
        score = open(rep).readline().strip() if os.path.exists(rep) else ""
        print("== %s (%s)" % (g, os.path.dirname(truth)))
        print(score)
        for line in a.report():
            print(line)
        every.append((g, a, score))
    if not every:
        return
    td = [x for _, a, _ in every for x in a.times_down()]
    n_falls = sum(len(a.falls) for _, a, _ in every)
    robot_minutes = sum(len(a.names) * a.play_time / 60.0 for _, a, _ in every)
    shares = [(g, a.names[r], a.down_time[r] / a.play_time) for g, a, _ in every for r in a.names
              if r not in a.goalies and a.play_time > 0]
    by = {}
    for _, a, _ in every:
        for f in a.falls:
            by[f.cause] = by.get(f.cause, 0) + 1
    print("== over %d games" % len(every))
    print("falls per robot per minute of play: %.2f (%d falls)" % (n_falls / robot_minutes, n_falls))
    print("falls by cause: %s" % ", ".join("%s %d" % (c, by[c]) for c in falls.CAUSES if c in by))
    print("time down per fall: median %.1f s, p90 %.1f s, worst %.1f s"
          % (statistics.median(td) if td else float("nan"), p90(td), max(td) if td else float("nan")))
    for line in falls.rises_lines([x for _, a, _ in every for x in a.rises()]) + \
            falls.beside_lines([f for _, a, _ in every for f in a.falls]):
        print(line)
    print("moves by the server of lying or sitting robots: %d" % sum(len(a.referee_moves()) for _, a, _ in every))
    print("share lying per field player: %s" % ", ".join("%s %s %.0f%%" % (g, n, 100 * s) for g, n, s in shares))
    print("games: %s" % " | ".join(s for _, _, s in every))


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--agent", default=os.path.join(REPO, "build", "x86_64", "agent"))
    ap.add_argument("--agent32", default=os.path.join(REPO, "build", "i386", "agent32"))
    ap.add_argument("--games", default="left,right,agent32", help="which of left, right, agent32")
    ap.add_argument("--half-time", type=float, default=300.0)
    ap.add_argument("--work-dir", default=None, help="default build/trials/games-TIME")
    ap.add_argument("--analyse", nargs="+", metavar="LABEL=TRUTH.tsv",
                    help="runs no game: the figures of kept games (LABEL left, right or agent32)")
    args = ap.parse_args(argv)
    if args.analyse:
        summarise([(x.split("=", 1)[0], x.split("=", 1)[1], "Right" if x.startswith("right") else "Left")
                   for x in args.analyse])
        return 0
    work = os.path.abspath(args.work_dir or os.path.join(REPO, "build", "trials",
                                                          "games-%s" % time.strftime("%H%M%S")))
    procs = {}
    for g in args.games.split(","):
        d = os.path.join(work, g)
        os.makedirs(d, exist_ok=True)
        cmd = [sys.executable, os.path.join(HERE, "trial_game.py"), "--keep", "--work-dir", d,
               "--half-time", "%g" % args.half_time] + GAMES[g](args)
        out = open(os.path.join(d, "trial.out"), "w")
        procs[g] = (subprocess.Popen(cmd, stdout=out, stderr=subprocess.STDOUT, cwd=REPO), d, out)
        print("full_games: %s started: %s" % (g, " ".join(cmd)), flush=True)
    status = 0
    for g, (p, d, out) in procs.items():
        p.wait()
        out.close()
        status |= p.returncode != 0
        print("full_games: %s ended with status %d (%s)" % (g, p.returncode, d), flush=True)

    entries = []
    for g, (p, d, _) in procs.items():
        runs = sorted(glob.glob(os.path.join(d, "game-*", "truth.tsv")))
        if not runs:
            print("== %s: no truth.tsv" % g)
            continue
        entries.append((g, runs[-1], "Right" if g == "right" else "Left"))
    summarise(entries)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
