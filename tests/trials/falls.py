"""Why robots go down in a game and why they stay down, from the trainer's ground truth.

Works on plain frames (`Snap`: game time, play mode, ball, robots), taken from the live
`simtrial.Frame`s of a trial or read back from a run's truth.tsv (`read_tsv`), so that a kept
game can be looked at again (`python3 tests/trials/falls.py RUN_DIR/truth.tsv`).

A fall: the torso below FALL_Z; up again: above UP_Z. For every fall the second before it is
looked at: another robot within CONTACT of the torso (team mate or opponent), the ball within
BALL_NEAR, the ball leaving the robot fast (a kick or a push of the ball), the robot walking
or turning, or the robot just up from the fall before (knocked down again while rising). The
first of these in that order is the fall's cause; all of them are listed per fall.

For every long time down (above LONG_DOWN) what happened: rises that came part of the way and
sank back (a get-up that failed and was started again), another robot lying or standing
against the robot, the server moving it (the referee takes a robot that has lain for its
15 s to the side line: it lifts the robot, then sets it down there), and how it ended.

For every rise the balance watch started (from its players' "[Balance]" lines): from the back
or the front, whether another robot stood (torso above UP_Z) within CONTACT as it began, and
whether the robot stood up before the watch's next motion (a rise cut off as failed, or a
fall again) or within RISE_TIME. With the time the robots lay with another standing within
CONTACT, these tell how much of the time down robots standing beside the lying ones cost.

Times are game times: under load the monitor skips frames, so frames are not counted.
"""
import bisect
import math
import os
import re
import statistics
import sys

FALL_Z = 0.2            # m, torso below this: down
UP_Z = 0.28             # m, torso back above this: up again
SIT_Z = 0.28            # m, a robot moved by the server with its torso below this lay or sat
CONTACT = 0.45          # m torso to torso: two robots in contact
BALL_NEAR = 0.4         # m torso to ball: at the ball
KICK_SPEED = 1.0        # m/s, the ball leaving a robot at the ball faster than this: kicked
WALK_SPEED = 0.08       # m/s of the torso over the second before: walking
TURN_RATE = 25.0        # degrees/s over the second before: turning
BEFORE = 1.0            # s looked at before a fall
JUST_UP = 2.0           # s after a get-up in which a fall counts as knocked down while rising
LONG_DOWN = 8.0         # s, a long time down
MOVE_DIST = 0.5         # m, a jump of the torso this long ...
MOVE_SPEED = 3.0        # m/s, ... and this fast (no robot walks or falls so) is a move by the server
LIFT_Z = 0.6            # m, a torso this high is being carried by the server (it lifts, then moves)
RISE_Z = 0.14           # m, a rise of the torso above this ...
SANK_Z = 0.11           # m, ... that sinks back below this before UP_Z is a failed get-up
BEAM_MODES = ("BeforeKickOff", "Goal_Left", "Goal_Right")
RISE_TIME = 4.5         # s, a rise that has not stood by then has failed
RISES = {"houqi_kt_start": "back", "qianqi_kt_start_init": "front", "qianqi_kt_init_fall_dive": "front"}

CAUSES = ("set down", "just up", "contact at the ball", "contact", "kicking", "at the ball", "turning", "walking",
          "standing")


class Snap:
    """One frame: index, game time, play mode, ball (x, y, z) or None, robots
    {(side, unum): (x, y, z, heading)}."""
    __slots__ = ("index", "time", "mode", "ball", "robots")

    def __init__(self, index, time, mode, ball, robots):
        self.index, self.time, self.mode, self.ball, self.robots = index, time, mode, ball, robots


def snap(frame):
    """A Snap of a simtrial.Frame."""
    return Snap(frame.index, frame.time, frame.play_mode, frame.ball,
                {k: (p[0], p[1], p[2], h) for k, (p, h) in frame.agents.items()})


def read_tsv(path):
    """The Snaps of a truth.tsv written by simtrial.Truth.write_tsv."""
    snaps = []
    with open(path) as f:
        next(f)
        for line in f:
            c = line.rstrip("\n").split("\t")
            index = int(c[0])
            if not snaps or snaps[-1].index != index:
                ball = tuple(float(v) for v in c[3:6]) if c[3] else None
                snaps.append(Snap(index, float(c[1]), c[2], ball, {}))
            if c[6]:
                snaps[-1].robots[(c[6], int(c[7]))] = tuple(float(v) for v in c[8:12])
    return snaps


def dist2(a, b):
    return math.hypot(a[0] - b[0], a[1] - b[1])


def turn(a, b):
    return abs((b - a + 180.0) % 360.0 - 180.0)


class Fall:
    def __init__(self, robot, start):
        self.robot = robot
        self.start = start          # position in the snap list of the first frame down
        self.end = None             # position of the first frame up again (None: still down)
        self.flags = {}             # what the robot was doing in the second before
        self.cause = None
        self.partners = set()       # robots in contact in the second before
        self.down_s = None
        self.failed_rises = 0
        self.against = 0.0          # share of the time down with another robot in contact
        self.beside_standing = 0.0  # s down with another robot standing in contact
        self.moves = []             # (game time, metres, s down at the move) by the server


class Analysis:
    """Falls, times down, moves by the server and shares lying of a game's robots.
    `names` maps (side, unum) to a name; `start` is the position in `snaps` from which on
    the game counts (the first kick-off)."""

    def __init__(self, snaps, names, start=0, goalies=(), logs=None):
        self.snaps = snaps
        # the balance watch's motions per robot, from its players' standard error:
        # [(game time, posture, chain)]
        self.motions = {r: parse_motions(t) for r, t in (logs or {}).items()}
        self.names = names
        self.start = start
        self.goalies = set(goalies)
        self.falls = []
        self.moves = []             # (robot, game time, mode, metres, z before, lay s, fall or None)
        self.down_time = {r: 0.0 for r in names}
        self.play_time = 0.0
        self._run()

    def _run(self):
        s = self.snaps
        n = len(s)
        open_fall = {}
        last_up = {r: None for r in self.names}     # game time of the last get-up
        self.last_move = {r: None for r in self.names}  # game time of the last move by the server
        rising = {}
        lifted = {r: None for r in self.names}      # (game time, z, horizontal place) when the server lifted it
        self.last = n - 1
        for i in range(self.start, n):
            f = s[i]
            if f.mode == "GameOver":
                self.last = i
                break
            dt = f.time - s[i - 1].time if i > self.start and f.time > s[i - 1].time else 0.0
            self.play_time += dt
            for r in self.names:
                p = f.robots.get(r)
                if p is None:
                    continue
                q = s[i - 1].robots.get(r) if i > 0 else None
                fall = open_fall.get(r)
                # moves by the server: it lifts the robot (or it jumps), then sets it down elsewhere
                if f.mode not in BEAM_MODES:
                    if p[2] > LIFT_Z:
                        if lifted[r] is None:
                            lifted[r] = (f.time, q[2] if q is not None else p[2], q if q is not None else p)
                        continue
                    jump = q is not None and dt > 0 and dist2(p, q) > MOVE_DIST and dist2(p, q) / dt > MOVE_SPEED
                    if lifted[r] is not None or jump:
                        t0, z0, frm = lifted[r] if lifted[r] is not None else (f.time, q[2], q)
                        lay = t0 - s[fall.start].time if fall else 0.0
                        self.moves.append((r, t0, f.mode, dist2(p, frm), z0, lay, fall))
                        if fall:
                            fall.moves.append((t0, dist2(p, frm), lay))
                        lifted[r] = None
                        self.last_move[r] = f.time
                elif p[2] > LIFT_Z:
                    continue
                lifted[r] = None
                if fall is None:
                    if p[2] < FALL_Z:
                        fall = Fall(r, i)
                        self._before(fall, i, last_up[r])
                        open_fall[r] = fall
                        self.falls.append(fall)
                        rising[r] = False
                else:
                    self.down_time[r] += dt
                    # failed rises: up above RISE_Z and back below SANK_Z
                    if not rising[r] and p[2] > RISE_Z:
                        rising[r] = True
                    elif rising[r] and p[2] < SANK_Z:
                        fall.failed_rises += 1
                        rising[r] = False
                    if any(o != r and o in f.robots and dist2(p, f.robots[o]) < CONTACT for o in self.names):
                        fall.against += dt
                    if self._standing_beside(f, r):
                        fall.beside_standing += dt
                    if p[2] > UP_Z:
                        self._close(fall, i)
                        del open_fall[r]
                        last_up[r] = f.time
        for fall in open_fall.values():
            self._close(fall, None)

    def _standing_beside(self, f, r):
        """Another robot stands (torso above UP_Z) within CONTACT of r in frame f."""
        p = f.robots.get(r)
        return p is not None and any(o != r and q[2] > UP_Z and dist2(p, q) < CONTACT for o, q in f.robots.items())

    def rises(self):
        """[(robot, game time, "back" or "front", stood, another robot standing beside)] of every rise
        the balance watch started while the game counted."""
        s = self.snaps
        times = [f.time for f in s]
        t_first, t_last = s[self.start].time, s[self.last].time
        out = []
        for r, ms in self.motions.items():
            for k, (t, _, chain) in enumerate(ms):
                side = RISES.get(chain)
                if side is None or not t_first <= t <= t_last:
                    continue
                until = min(t + RISE_TIME, ms[k + 1][0] if k + 1 < len(ms) else t + RISE_TIME)
                i = bisect.bisect_left(times, t)
                if i >= len(s):
                    continue
                beside = self._standing_beside(s[i], r)
                stood = False
                while i < len(s) and s[i].time <= until:
                    p = s[i].robots.get(r)
                    if p is not None and UP_Z < p[2] < LIFT_Z:
                        stood = True
                        break
                    i += 1
                out.append((r, t, side, stood, beside))
        return out

    def _close(self, fall, end):
        fall.end = end
        last = end if end is not None else self.last
        fall.down_s = self.snaps[last].time - self.snaps[fall.start].time
        fall.against = fall.against / fall.down_s if fall.down_s > 0 else 0.0

    def _before(self, fall, i, last_up):
        s = self.snaps
        r = fall.robot
        t = s[i].time
        j0 = i
        while j0 > self.start and s[j0 - 1].time >= t - BEFORE:
            j0 -= 1
        flags = fall.flags
        if last_up is not None and t - last_up < JUST_UP:
            flags["just up"] = t - last_up
        moved = self.last_move[r]
        if moved is not None and t - moved < JUST_UP:
            flags["set down"] = t - moved
        near_ball = False
        for j in range(j0, i + 1):
            f = s[j]
            me = f.robots.get(r)
            if me is None or me[2] > LIFT_Z:
                continue
            for o, q in f.robots.items():
                if o != r and dist2(me, q) < CONTACT:
                    fall.partners.add(o)
            if f.ball is not None and dist2(me, f.ball) < BALL_NEAR:
                near_ball = True
                prev = s[j - 1] if j > j0 else None
                if prev is not None and prev.ball is not None and f.time > prev.time:
                    v = dist2(f.ball, prev.ball) / (f.time - prev.time)
                    if v > KICK_SPEED and dist2(me, f.ball) > dist2(prev.robots.get(r, me), prev.ball):
                        flags["kicking"] = v
        if fall.partners:
            flags["contact"] = ",".join(sorted(self.names.get(o, "%s-%d" % o) for o in fall.partners))
        if near_ball:
            flags["at the ball"] = True
        a = s[j0].robots.get(r)
        # the second before, up to the last frame in which the robot still stood
        k = i
        while k > j0 and s[k].robots.get(r, (0, 0, 1))[2] < UP_Z:
            k -= 1
        b = s[k].robots.get(r)
        span = s[k].time - s[j0].time
        if a is not None and b is not None and span > 0.2 and "set down" not in flags:
            if dist2(a, b) / span > WALK_SPEED:
                flags["walking"] = dist2(a, b) / span
            if turn(a[3], b[3]) / span > TURN_RATE:
                flags["turning"] = turn(a[3], b[3]) / span
        if "set down" in flags:
            fall.cause = "set down"
        elif "just up" in flags:
            fall.cause = "just up"
        elif "contact" in flags:
            fall.cause = "contact at the ball" if near_ball else "contact"
        else:
            fall.cause = next((c for c in CAUSES[4:] if c in flags), "standing")

    # ---- figures

    def times_down(self, robots=None):
        return [f.down_s for f in self.falls if robots is None or f.robot in robots]

    def long_downs(self):
        return [f for f in self.falls if f.down_s > LONG_DOWN]

    def motions_of(self, f):
        """The balance watch's motions from the fall to the get-up: [(game time, posture, chain)]."""
        m = self.motions.get(f.robot)
        if not m:
            return []
        t0 = self.snaps[f.start].time
        t1 = self.snaps[f.end if f.end is not None else self.last].time
        return [x for x in m if t0 - 0.5 <= x[0] <= t1]

    def what_kept_down(self, f):
        """Short words on a long time down."""
        why = []
        ms = self.motions_of(f)
        if ms:
            why.append("first motion after %.1f s: %s" % (ms[0][0] - self.snaps[f.start].time, compress(ms)))
        elif f.robot in self.motions:
            why.append("no motion of the balance watch")
        if f.failed_rises:
            why.append("%d failed rise%s" % (f.failed_rises, "s" if f.failed_rises > 1 else ""))
        if f.against > 0.3:
            why.append("another robot against it %.0f%% of the time" % (100 * f.against))
        if f.moves:
            why.append("moved by the server after %.1f s" % f.moves[0][2])
        if f.end is None:
            why.append("still down at the end")
        return ", ".join(why) or "lay without a rise"

    def referee_moves(self):
        """Moves by the server of a robot that lay or sat (torso below SIT_Z)."""
        return [m for m in self.moves if m[4] < SIT_Z]

    def report(self, minutes=None):
        lines = []
        if minutes is None:
            minutes = self.play_time / 60.0
        robots = list(self.names)
        n = len(self.falls)
        lines.append("falls: %d in %.1f min of play, %.2f per robot per minute (%d robots)"
                     % (n, minutes, n / len(robots) / minutes if minutes > 0 else float("nan"), len(robots)))
        by = {}
        for f in self.falls:
            by[f.cause] = by.get(f.cause, 0) + 1
        lines.append("falls by cause: %s" % ", ".join("%s %d" % (c, by[c]) for c in CAUSES if c in by))
        feats = {}
        for f in self.falls:
            for k in f.flags:
                feats[k] = feats.get(k, 0) + 1
        lines.append("falls with (any of the second before): %s"
                     % ", ".join("%s %d" % (c, feats[c]) for c in CAUSES if c in feats))
        td = self.times_down()
        if td:
            v = sorted(td)
            p90 = v[min(len(v) - 1, int(math.ceil(0.9 * len(v))) - 1)]
            lines.append("time down per fall: median %.1f s, p90 %.1f s, worst %.1f s (%d falls)"
                         % (statistics.median(v), p90, v[-1], len(v)))
        first = [ms[0][0] - self.snaps[f.start].time for f in self.falls for ms in [self.motions_of(f)] if ms]
        if first:
            v = sorted(first)
            lines.append("from the fall to the balance watch's first motion: median %.1f s, p90 %.1f s, worst %.1f s "
                         "(%d falls; %d with none)"
                         % (statistics.median(v), v[min(len(v) - 1, int(math.ceil(0.9 * len(v))) - 1)], v[-1], len(v),
                            sum(1 for f in self.falls if f.robot in self.motions and not self.motions_of(f))))
        for r in robots:
            rf = [f for f in self.falls if f.robot == r]
            share = self.down_time[r] / self.play_time if self.play_time > 0 else float("nan")
            lines.append("robot %-10s falls %d (%.2f/min), lay %.0f%% of the game, time down median %.1f s, "
                         "worst %.1f s"
                         % (self.names[r], len(rf), len(rf) / minutes if minutes > 0 else float("nan"),
                            100 * share, statistics.median([f.down_s for f in rf]) if rf else 0.0,
                            max([f.down_s for f in rf]) if rf else 0.0))
        lines += rises_lines(self.rises()) + beside_lines(self.falls)
        rm = self.referee_moves()
        lines.append("moves by the server of lying or sitting robots: %d" % len(rm))
        for r, t, mode, d, z, lay, fall in rm:
            after = ""
            if fall is not None:
                after = ", up %.1f s after the move" % (fall.down_s - lay) \
                    if fall.end is not None else ", not up again"
            lines.append("  %7.1f s %-10s %-8s moved %.1f m (torso %.2f m, down %.1f s%s)"
                         % (t, self.names[r], mode, d, z, lay, after))
        others = [m for m in self.moves if m[4] >= SIT_Z]
        if others:
            lines.append("moves by the server of standing robots: %d" % len(others))
        ld = self.long_downs()
        lines.append("long times down (> %g s): %d" % (LONG_DOWN, len(ld)))
        for f in ld:
            lines.append("  %7.1f s %-10s %.1f s: %s" % (self.snaps[f.start].time, self.names[f.robot], f.down_s,
                                                        self.what_kept_down(f)))
        lines.append("every fall (game time, robot, time down, cause; the second before):")
        for f in self.falls:
            flags = "; ".join(k if v is True else "%s %s" % (k, v if isinstance(v, str) else "%.2f" % v)
                              for k, v in f.flags.items())
            lines.append("  %7.1f s %-10s %5.1f s %-20s %s"
                         % (self.snaps[f.start].time, self.names[f.robot], f.down_s, f.cause, flags))
            ms = self.motions_of(f)
            if ms:
                lines.append("             motions: +%.1f s %s" % (ms[0][0] - self.snaps[f.start].time, compress(ms)))
        return lines

    def figures(self):
        td = sorted(self.times_down())
        return {"falls": len(self.falls),
                "down_median": statistics.median(td) if td else 0.0,
                "down_p90": td[min(len(td) - 1, int(math.ceil(0.9 * len(td))) - 1)] if td else 0.0,
                "down_worst": td[-1] if td else 0.0,
                "referee_moves": len(self.referee_moves()),
                "max_share_lying_field": max([self.down_time[r] / self.play_time for r in self.names
                                              if r not in self.goalies] or [0.0]) if self.play_time else 0.0,
                "falls_per_robot_min": len(self.falls) / len(self.names) / (self.play_time / 60.0)
                if self.play_time else 0.0}


def rises_lines(rises):
    """The report's line on rises (of Analysis.rises, of one game or more); none without a rise."""
    if not rises:
        return []
    parts = []
    for side in ("back", "front"):
        alone = [x for x in rises if x[2] == side and not x[4]]
        beside = [x for x in rises if x[2] == side and x[4]]
        parts.append("from the %s %d with none standing beside (%d stood), %d beside a standing robot (%d stood)"
                     % (side, len(alone), sum(1 for x in alone if x[3]), len(beside), sum(1 for x in beside if x[3])))
    return ["rises (another robot standing within %.2f m as it began): %s" % (CONTACT, "; ".join(parts))]


def beside_lines(falls):
    """The report's line on the time down with another robot standing beside."""
    down = sum(f.down_s for f in falls)
    if not down > 0:
        return []
    beside = sum(f.beside_standing for f in falls)
    return ["time down with another robot standing within %.2f m: %.0f s of %.0f s (%.0f%%)"
            % (CONTACT, beside, down, 100 * beside / down)]


def parse_motions(text):
    """[(game time, posture, chain)] of the "[Balance] SIM GAME POSTURE CHAIN" lines of a player's output."""
    out = []
    for line in text.splitlines():
        if line.startswith("[Balance] "):
            w = line.split()
            if len(w) == 5:
                try:
                    out.append((float(w[2]), w[3], w[4]))
                except ValueError:
                    pass
    return out


def compress(motions):
    """"chain x3, other" of a list of motions."""
    out = []
    for _, posture, chain in motions:
        word = "%s(%s)" % (chain, posture)
        if out and out[-1][0] == word:
            out[-1][1] += 1
        else:
            out.append([word, 1])
    return ", ".join(w if n == 1 else "%s x%d" % (w, n) for w, n in out)


def first_kick_off(snaps):
    """Position of the first frame out of BeforeKickOff (the game's start), or 0."""
    for i, f in enumerate(snaps):
        if f.mode != "BeforeKickOff":
            return i
    return 0


def read_logs(folder, robots):
    """{robot: standard error} of a kept game run's players (team names from its report.txt)."""
    teams = {}
    try:
        m = re.match(r"game: (\S+) \(left\) \d+ : \d+ (\S+) \(right\)", open(os.path.join(folder, "report.txt")).readline())
        if m:
            teams = {"Left": m.group(1), "Right": m.group(2)}
    except OSError:
        pass
    logs = {}
    for r in robots:
        path = os.path.join(folder, "agent-%s-%d.err" % (teams.get(r[0], "?"), r[1]))
        if os.path.exists(path):
            logs[r] = open(path, errors="replace").read()
    return logs


def main(argv):
    import argparse
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("truth", nargs="+", help="truth.tsv of a game run")
    args = ap.parse_args(argv)
    for path in args.truth:
        snaps = read_tsv(path)
        robots = sorted({r for f in snaps for r in f.robots})
        names = {r: "%s-%d" % (r[0].lower(), r[1]) for r in robots}
        a = Analysis(snaps, names, first_kick_off(snaps), goalies=[r for r in robots if r[1] == 1],
                     logs=read_logs(os.path.dirname(path), robots))
        print("== %s" % path)
        for line in a.report():
            print(line)
        print("figures: %s" % " ".join("%s=%s" % (k, "%.3f" % v if isinstance(v, float) else v)
                                       for k, v in a.figures().items()))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
