#!/usr/bin/env python3
"""A whole game: our team against a second copy of itself under another name.

A private server (halves of --half-time seconds; 300 s is the server's own length), our
goalkeeper (1) and field player (4) under --team on --side, the same two players of
--other-agent under --other-team on the other side. The trainer kicks off the first half
for the left team and, once the players have settled after half time, the second half for
the right team; the server itself restarts play after goals. When the game is over each
player must print its game-over line, the server is stopped and each player must exit with
status 0.

The report (printed, and kept as report.txt in the run folder with the ground truth):
the result and the goals, the play modes seen, every dead ball (kick-off, kick-in, corner,
goal kick, free kick) with how it left its mode (by play, or dropped by the server after
its 15 s), falls and get-ups per player (torso below 0.2 m, back above 0.28 m), beams
(teleports of a robot in BeforeKickOff and Goal modes: its own beams, or the server
moving it out of the other half) and moves by the server in other modes, the distance of each player to its spot at each kick-off and after each goal,
and the players' exit statuses. Then falls.py on the whole game: every fall with what the robot
did in the second before and its cause, time down per fall, long times down and what kept the
robot down (with the balance watch's motions from the players' standard error), moves by the
server of lying robots, the share of the game each robot lay, falls per robot per minute.

The run fails when the game does not reach its end, a player leaves early, a dead ball
stalls (stays in its mode past the server's drop-ball time), a player that has stood for
a second is off its goal beam spot when play restarts, a player prints no game-over line or exits with another
status than 0, or with fewer than --need-goals goals.
"""
import math
import os
import re
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simtrial as st  # noqa: E402
import falls  # noqa: E402

PLAYERS = (1, 4)
FULL_HALF = 300.0             # s, the installed server's half
KICK_OFF_OFFSET = (-0.2, 0.3)  # m, the before-kick-off beam lies here from the formation spot
FALL_Z = 0.2                  # m, torso below this: down
UP_Z = 0.28                   # m, torso back above this: up again
TELEPORT = 0.15               # m between two monitor frames (0.04 s): a beam or a move by the server
SPOT_MARGIN = 0.3             # m, a beamed player to its spot when play restarts
DROP_BALL = 15.0              # s, the server drops the ball when a dead ball lasts this long
STALL_MARGIN = 2.0            # s past the drop-ball time: the dead ball is stuck
SETTLE_FRAMES = 25            # frames (1 s) without movement before the trainer kicks off
SETTLE_MOVE = 0.02            # m, "without movement"
GAME_OVER_LINE = "playGameOver"   # in the players' standard error once the game is over

BEAM_MODES = ("BeforeKickOff", "Goal_Left", "Goal_Right")
DEAD_BALL_KINDS = (("KickOff_", "kick-off"), ("KickIn_", "kick-in"), ("corner_kick_", "corner"),
                   ("goal_kick_", "goal kick"), ("direct_free_kick_", "direct free kick"),
                   ("free_kick_", "free kick"))


def dead_ball(mode):
    """(kind, side "Left"/"Right") of a dead-ball play mode, or None."""
    for prefix, kind in DEAD_BALL_KINDS:
        if mode.startswith(prefix):
            return kind, mode[len(prefix):].capitalize()
    return None


def formation_spots(path):
    """{unum: {key: (x, y)}} of the beam entries of formation.conf (the team's own frame)."""
    text = re.sub(r";[^\n]*", "", open(path).read())
    spots = {}
    for block in re.split(r"\(player\s+", text)[1:]:
        unum = int(re.match(r"(\d+)", block).group(1))
        spots[unum] = {}
        for key in ("beforeKickOffBeam", "ourGoalBeam", "oppGoalBeam"):
            m = re.search(r"\(%s\s+(\S+)\s+(\S+)\s+(\S+)\)" % key, block)
            if m:
                spots[unum][key] = (float(m.group(1)), float(m.group(2)))
    return spots


def field_spot(spot, side):
    """A spot of the team's own frame in the field frame (the right team's is mirrored)."""
    return spot if side == "Left" else (-spot[0], -spot[1])


def options(ap):
    ap.add_argument("--half-time", type=float, default=FULL_HALF,
                    help="seconds of each half (default %g, the server's own)" % FULL_HALF)
    ap.add_argument("--team", default="Tarvik", help="our team name")
    ap.add_argument("--side", choices=("left", "right"), default="left", help="our side")
    ap.add_argument("--other-team", default="Rivals", help="the other team's name")
    ap.add_argument("--other-agent", default="", help="the other team's agent (default: ours)")
    ap.add_argument("--other-emulator", default=None,
                    help="runs the other team's agent through this (default: as ours)")
    ap.add_argument("--need-goals", type=int, default=0, help="goals the game must have")


class Player:
    """One agent process and what the ground truth showed of it."""

    def __init__(self, team, side, unum, proc):
        self.team, self.side, self.unum, self.proc = team, side, unum, proc
        self.name = "%s-%d" % (team, unum)
        self.falls = self.getups = 0
        self.down_since = None      # frame index of the present fall
        self.up_since = -10 ** 9    # frame index of the last get-up (long ago: up from the start)
        self.longest_down = 0.0     # s of simulation
        self.beams = []             # (game time, mode)
        self.moves = []             # (game time, mode): teleports outside the beam modes
        self.last = None            # (x, y, z) of the previous frame
        self.early_exit = None      # exit status when it ended before the server stopped
        self.status = None

    def stderr(self):
        return self.proc.output()[1]


class Game:
    """Reads the ground truth frame by frame and keeps the figures of the game."""

    def __init__(self, players, spots):
        self.players = {(p.side, p.unum): p for p in players}
        self.spots = spots
        self.frames = 0
        self.last = None
        self.episodes = []          # [mode, start time, start wall, end time, next mode]
        self.goals = []             # (game time, side)
        self.goal_checks = []       # (game time, side, {name: metres})
        self.half2_seen = False
        self.game_over = None       # the frame of the first GameOver
        self.started = False        # falls count from the first kick-off on
        self.snaps = []             # every frame, for the look at the falls at the end
        self.start_snap = 0         # the first kick-off's place in snaps

    def add(self, f):
        self.frames += 1
        self.snaps.append(falls.snap(f))
        prev = self.last
        self.last = f
        mode = f.play_mode
        if prev is None or mode != prev.play_mode:
            if self.episodes:
                self.episodes[-1][3] = f.time
                self.episodes[-1][4] = mode
            self.episodes.append([mode, f.time, f.wall, None, None])
            if prev is not None and prev.play_mode in ("Goal_Left", "Goal_Right"):
                self.check_goal_beams(prev)
        if prev is not None and f.score != prev.score:
            for i, side in enumerate(("Left", "Right")):
                for _ in range(f.score[i] - prev.score[i]):
                    self.goals.append((f.time, side))
        if f.half == 2:
            self.half2_seen = True
        if mode == "GameOver" and self.game_over is None:
            self.game_over = f
        for (side, unum), p in self.players.items():
            a = f.agent(side, unum)
            if a is None:
                continue
            (x, y, z), _ = a
            if p.last is not None and math.hypot(x - p.last[0], y - p.last[1]) > TELEPORT:
                (p.beams if mode in BEAM_MODES else p.moves).append((f.time, mode))
            p.last = (x, y, z)
            if p.down_since is None and z < FALL_Z:
                p.falls += self.started
                p.down_since = f.index
            elif p.down_since is not None and z > UP_Z:
                p.getups += self.started
                if self.started:
                    p.longest_down = max(p.longest_down, (f.index - p.down_since) * st.FRAME_SECONDS)
                p.down_since = None
                p.up_since = f.index

    def start(self):
        """The first kick-off: a robot lying now counts as one fall."""
        self.started = True
        self.start_snap = max(0, len(self.snaps) - 1)
        for p in self.players.values():
            if p.down_since is not None:
                p.falls += 1
                p.down_since = self.last.index if self.last else 0

    def finish(self):
        """The end: a robot still lying counts its time down so far."""
        for p in self.players.values():
            if p.down_since is not None and self.last is not None:
                p.longest_down = max(p.longest_down, (self.last.index - p.down_since) * st.FRAME_SECONDS)

    def check_goal_beams(self, f):
        """The last frame of a goal's pause: every player that has stood for the last second
        on its goal beam spot (a fallen player is got up before it is beamed: one lying then
        is "down", one up for less than a second "getting up", neither judged)."""
        scorer = "Left" if f.play_mode == "Goal_Left" else "Right"
        dists = {}
        for (side, unum), p in self.players.items():
            a = f.agent(side, unum)
            key = "ourGoalBeam" if side == scorer else "oppGoalBeam"
            spot = self.spots.get(unum, {}).get(key)
            if a is None or spot is None:
                dists[p.name] = None
                continue
            if p.down_since is not None:
                dists[p.name] = "down"
                continue
            if f.index - p.up_since < SETTLE_FRAMES:
                dists[p.name] = "getting up"
                continue
            sx, sy = field_spot(spot, side)
            dists[p.name] = math.hypot(a[0][0] - sx, a[0][1] - sy)
        self.goal_checks.append((f.time, scorer, dists))

    def dead_balls(self):
        """[(mode, start, duration, next mode, how)] of every dead ball."""
        out = []
        for mode, start, _, end, nxt in self.episodes:
            if dead_ball(mode) is None:
                continue
            if end is None:
                out.append((mode, start, None, None, "still running"))
                continue
            dur = end - start
            if dur > DROP_BALL + STALL_MARGIN:
                how = "stalled"
            elif nxt in ("BeforeKickOff", "GameOver"):
                how = "half over"
            elif dur >= DROP_BALL - 0.1 and nxt == "PlayOn":
                how = "dropped"
            else:
                how = "by play"
            out.append((mode, start, dur, nxt, how))
        return out


def settle(truth, players, spots, since, timeout):
    """Waits until every player stands on its before-kick-off spot and has not moved for a
    second; returns the frame then, or None after `timeout` seconds (the game goes on)."""
    def still():
        frames = truth.frames(since)
        if len(frames) < SETTLE_FRAMES:
            return None
        recent = frames[-SETTLE_FRAMES:]
        for p in players:
            pos = [f.agent(p.side, p.unum) for f in recent]
            if any(a is None for a in pos):
                return None
            if any(math.hypot(a[0][0] - pos[0][0][0], a[0][1] - pos[0][0][1]) > SETTLE_MOVE for a in pos):
                return None
        d = kick_off_spots(recent[-1], players, spots)
        if any(v is None or v > SPOT_MARGIN for v in d.values()):
            return None
        return recent[-1]
    try:
        return st.wait_until(still, timeout, "players settled")
    except st.TrialFailed:
        return None


def kick_off_spots(frame, players, spots):
    """{name: metres} from each player to its before-kick-off spot in `frame`."""
    out = {}
    for p in players:
        a = frame.agent(p.side, p.unum) if frame else None
        spot = spots.get(p.unum, {}).get("beforeKickOffBeam")
        if a is None or spot is None:
            out[p.name] = None
            continue
        sx, sy = field_spot((spot[0] + KICK_OFF_OFFSET[0], spot[1] + KICK_OFF_OFFSET[1]), p.side)
        out[p.name] = math.hypot(a[0][0] - sx, a[0][1] - sy)
    return out


def fmt_dists(d):
    def one(v):
        return "absent" if v is None else v if isinstance(v, str) else "%.2f m" % v
    return ", ".join("%s %s" % (k, one(v)) for k, v in d.items())


def game(run):
    args = run.cfg.args
    half = args.half_time
    spots = formation_spots(run.cfg.formation)
    st.check(all(u in spots for u in PLAYERS), "formation.conf lacks players %s" % (PLAYERS,))
    ours_cmd = run.cfg.agent_command()
    other_emul = run.cfg.emulator if args.other_emulator is None else args.other_emulator.split()
    other_cmd = other_emul + [os.path.abspath(args.other_agent) if args.other_agent else run.cfg.agent]
    slow = max(run.slow, 4.0 if other_emul else 1.0)
    ours_side = args.side.capitalize()
    other_side = "Right" if ours_side == "Left" else "Left"
    teams = {ours_side: (args.team, ours_cmd), other_side: (args.other_team, other_cmd)}

    srv = run.start_server(half_time=None if half == FULL_HALF else half)
    truth = run.truth()
    st.wait_until(lambda: truth.count() > 0, 10 * slow, "monitor frame")
    first = truth.count()

    # the left team is the one that connects first
    players = []
    for side in ("Left", "Right"):
        name, cmd = teams[side]
        team_players = []
        for unum in PLAYERS:
            argv = cmd + ["--server", "127.0.0.1", "--port", str(srv.agent_port), "--teamname", name,
                          "--unum", str(unum), "--formation_conf", run.cfg.formation]
            proc = run.start_process("agent-%s-%d" % (name, unum), argv, cwd=st.REPO)
            team_players.append(Player(name, side, unum, proc))
        for p in team_players:
            st.wait_until(lambda: truth.agent(side, p.unum), 40 * slow,
                          "%s in the scene on the %s" % (p.name, side.lower()))
        players += team_players
    f = truth.latest()
    st.check(f.team_left == teams["Left"][0] and f.team_right == teams["Right"][0],
             "teams %r / %r on the field, not %r / %r" % (f.team_left, f.team_right, teams["Left"][0],
                                                          teams["Right"][0]))

    g = Game(players, spots)
    seen = first
    kick_offs = []                  # (half, {name: metres}) when the trainer kicked off

    def consume():
        nonlocal seen
        for fr in truth.frames(seen):
            g.add(fr)
        seen = truth.count()

    # first half: the left team kicks off once everybody stands still
    fr = settle(truth, players, spots, first, 20 * slow)
    consume()
    kick_offs.append((1, kick_off_spots(fr or truth.latest(), players, spots), fr is not None))
    truth.kick_off("Left")
    g.start()

    # generous: the server may run behind real time on a loaded machine
    deadline = time.monotonic() + (2 * half) * 2.5 * slow + 180 * slow
    second_kicked = False
    last_alive = time.monotonic()
    while g.game_over is None:
        time.sleep(0.1)
        consume()
        for p in players:
            if p.early_exit is None and p.proc.returncode is not None:
                p.early_exit = p.proc.returncode
                print("game: %s ended during the game with status %d at game time %.1f s"
                      % (p.name, p.early_exit, g.last.time if g.last else 0.0), flush=True)
        last = g.last
        if not second_kicked and last is not None and last.half == 2 and last.play_mode == "BeforeKickOff":
            fr = settle(truth, players, spots, truth.count(), 20 * slow)
            consume()
            kick_offs.append((2, kick_off_spots(fr or truth.latest(), players, spots), fr is not None))
            truth.kick_off("Right")
            second_kicked = True
        if truth.closed:
            raise st.TrialFailed("the monitor link closed during the game (%s)" % truth.error)
        if time.monotonic() - last_alive > 10:
            st.check(srv.alive(), "the server ended during the game")
            last_alive = time.monotonic()
        if time.monotonic() > deadline:
            raise st.TrialFailed("the game did not end: game time %.1f s, half %d, mode %s"
                                 % (last.time, last.half, last.play_mode) if last else "no frames")

    # game over: each player says so on standard error, then the server stops and they end
    def all_said():
        return all(GAME_OVER_LINE in p.stderr() for p in players if p.early_exit is None)
    try:
        st.wait_until(all_said, 10 * slow, "game-over line from every player")
    except st.TrialFailed:
        pass
    consume()
    said = {p.name: GAME_OVER_LINE in p.stderr() for p in players}
    srv.stop()
    for p in players:
        p.status = p.proc.wait(20 * slow)
    truth.write_tsv(run.path("truth.tsv"))
    g.finish()

    fa = falls.Analysis(g.snaps, {(p.side, p.unum): p.name for p in players}, g.start_snap,
                        goalies=[(p.side, p.unum) for p in players if p.unum == 1],
                        logs={(p.side, p.unum): p.stderr() for p in players})
    report = make_report(g, players, teams, kick_offs, said, half) + fa.report()
    with open(run.path("report.txt"), "w") as out:
        out.write("\n".join(report) + "\n")
    for line in report:
        print(line, flush=True)

    # judgement
    dead = g.dead_balls()
    st.check(g.half2_seen, "the second half never began")
    for p in players:
        st.check(p.early_exit is None, "%s ended during the game (status %s)" % (p.name, p.early_exit))
        st.check(said[p.name], "%s printed no game-over line" % p.name)
        st.check(p.status == 0, "%s exited with status %s after the server stopped" % (p.name, p.status))
    stalled = [d for d in dead if d[4] in ("stalled", "still running")]
    st.check(not stalled, "dead balls stalled: %s" % ", ".join("%s at %.1f s" % (d[0], d[1]) for d in stalled))
    for t, side, dists in g.goal_checks:
        off = {k: v for k, v in dists.items() if v is None or (not isinstance(v, str) and v > SPOT_MARGIN)}
        st.check(not off, "after the goal at %.1f s off the goal beam spot: %s" % (t, fmt_dists(off)))
    st.check(len(g.goals) >= args.need_goals, "%d goals, %d needed" % (len(g.goals), args.need_goals))
    score = g.last.score
    return {"left": "%s %d" % (teams["Left"][0], score[0]), "right": "%s %d" % (teams["Right"][0], score[1]),
            "dead_balls": len(dead), "by_play": sum(1 for d in dead if d[4] == "by play"),
            "dropped": sum(1 for d in dead if d[4] == "dropped"),
            "falls": sum(p.falls for p in players), "getups": sum(p.getups for p in players),
            "game_time": g.game_over.time, "goals": len(g.goals), **fa.figures()}


def make_report(g, players, teams, kick_offs, said, half):
    lines = []
    score = g.last.score
    lines.append("game: %s (left) %d : %d %s (right); halves of %g s; game over at %.1f s"
                 % (teams["Left"][0], score[0], score[1], teams["Right"][0], half, g.game_over.time))
    lines.append("goals: %s" % (", ".join("%.1f s %s" % (t, teams[s][0]) for t, s in g.goals) or "none"))
    counts = {}
    for e in g.episodes:
        counts[e[0]] = counts.get(e[0], 0) + 1
    lines.append("play modes: %s" % ", ".join("%s %d" % kv for kv in counts.items()))
    dead = g.dead_balls()
    hows = {}
    for d in dead:
        hows[d[4]] = hows.get(d[4], 0) + 1
    lines.append("dead balls: %d (%s)" % (len(dead), ", ".join("%s %d" % kv for kv in sorted(hows.items()))
                                          or "none"))
    for mode, start, dur, nxt, how in dead:
        kind, side = dead_ball(mode)
        lines.append("  %7.1f s  %-17s %-6s %s  -> %s after %s"
                     % (start, kind, teams[side][0], how, nxt or "-", "%.1f s" % dur if dur is not None else "-"))
    for p in players:
        down = " (still down)" if p.down_since is not None else ""
        lines.append("player %-10s %-5s falls %d, get-ups %d, longest down %.1f s%s; "
                     "teleports before kick-off and after goals %d, in other modes %d"
                     % (p.name, p.side.lower(), p.falls, p.getups, p.longest_down, down, len(p.beams),
                        len(p.moves)))
    for h, dists, settled in kick_offs:
        lines.append("kick-off of half %d%s: to the before-kick-off spot %s"
                     % (h, "" if settled else " (players not settled)", fmt_dists(dists)))
    for t, side, dists in g.goal_checks:
        lines.append("after the goal at %.1f s (%s): to the goal beam spot %s" % (t, teams[side][0], fmt_dists(dists)))
    lines.append("exit: %s" % ", ".join("%s %s%s" % (p.name, p.status if p.status is not None else "running",
                                                      "" if said[p.name] else " (no game-over line)")
                                        for p in players))
    return lines


if __name__ == "__main__":
    sys.exit(st.run_trials(game, name="game", runs=1, need=1, options=options, description=__doc__))
