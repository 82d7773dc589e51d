#!/usr/bin/env python3
"""Trial: the walk goes through a course of targets without falling.

Player 4 (the trial program's walk mode) is beamed to (-7, 2) facing +x, stands for a
moment, and in PlayOn walks through the course: 5 m forward, back 1 m, 1 m to the left,
1 m to the right, a 180-degree turn on the spot, past team mate 1 standing in the way,
to the corner of our goal and along its mouth without entering it. A run passes when the
torso never comes down (no fall), every target is reached (the walk ends itself) and the
ground truth is there within the margins, the goal is never entered and the team mate
never touched, all within the time limit. Figures: the forward speed on the straight,
the time of the course, the position and heading errors at the targets, and the share of
leg motions whose leg solver answered false (near misses and misses).
"""
import math
import os
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simtrial as st  # noqa: E402
import motionlog as ml  # noqa: E402

TEAM, UNUM, MATE = "Tarvik", 4, 1   # the formation has players 1 and 4
BEAM = (-7.0, 2.0, 0.0)
MATE_SPOT = (-3.0, 0.25, 0.0)
COURSE = [
    ("forward 5 m", (-2.0, 2.0, 0.0)),
    ("back 1 m", (-3.0, 2.0, 0.0)),
    ("left 1 m", (-3.0, 3.0, 0.0)),
    ("right 1 m", (-3.0, 2.0, 0.0)),
    ("turn on the spot", (-3.0, 2.0, 180.0)),
    ("past the team mate", (-3.0, -1.5, -90.0)),
    ("to our goal's corner", (-9.5, -1.6, 90.0)),
    ("along our goal", (-9.5, 1.6, 90.0)),
]
SETTLE_S = 2.0
MIN_TORSO_Z = 0.25          # below: fallen
POS_MARGIN_M = 0.30         # ground truth at a reached target (world-model error included)
DIR_MARGIN_DEG = 20.0
MATE_CLEARANCE_M = 0.20     # torso to torso: closer, the two touch
GOAL_X, GOAL_HALF_WIDTH = -10.5, 1.05


def options(ap):
    ap.add_argument("--course-seconds", type=float, default=240.0, help="game-time limit of the course")
    ap.add_argument("--slow-walk", action="store_true", help="the slow walk to a point 1 m ahead instead")
    ap.add_argument("--short", action="store_true", help="only the first two targets: 5 m forward, back 1 m")
    ap.add_argument("--head-still", action="store_true", help="the head kept still instead of the head camera")
    ap.add_argument("--tolerance", type=float, nargs=2, metavar=("M", "DEG"),
                    help="the walk's stop tolerance (default the behaviour's 0.01 m and 3 degrees)")


def heading_of(direction):
    return direction  # the ground truth's heading is the field direction the robot faces


def walk(run):
    slow_walk = run.cfg.args.slow_walk
    limit = run.cfg.args.course_seconds
    course = [("1 m ahead", (BEAM[0] + 1.0, BEAM[1], 0.0))] if slow_walk else COURSE
    if run.cfg.args.short and not slow_walk:
        course = COURSE[:2]
    srv = run.start_server()
    truth = run.truth()
    mode = ["walk", run.path("walk.tsv"), "%g" % SETTLE_S]
    if slow_walk:
        mode.append("slow")
    if run.cfg.args.head_still:
        mode.append("still")
    if run.cfg.args.tolerance:
        mode += ["tol"] + ["%g" % v for v in run.cfg.args.tolerance]
    for _, t in course:
        mode += ["%g" % v for v in t]
    walker = ml.start_trial_program(run, srv, UNUM, mode, beam=BEAM)
    st.wait_until(lambda: truth.agent("Left", UNUM), 30 * run.slow, "player %d in the scene" % UNUM)
    mate = not slow_walk and len(course) > 5
    if mate:
        ml.start_trial_program(run, srv, MATE, ["stand"], log="mate.tsv", beam=MATE_SPOT)
        st.wait_until(lambda: truth.agent("Left", MATE), 30 * run.slow, "team mate %d in the scene" % MATE)
    def on_spot():
        a = truth.agent("Left", UNUM)
        return a and math.hypot(a[0][0] - BEAM[0], a[0][1] - BEAM[1]) < 0.1
    st.wait_until(on_spot, 30 * run.slow, "player %d on its beam spot" % UNUM)
    truth.wait_frames(int(SETTLE_S / st.FRAME_SECONDS) + 10, 30 * run.slow)
    start_frame = truth.count()
    truth.play_mode("PlayOn")
    st.wait_until(lambda: truth.latest().play_mode == "PlayOn", 10 * run.slow, "PlayOn")

    # until the walker has gone through the course, fallen or run out of time
    def progress():
        rows = ml.read_cycles(run.path("walk.tsv"))
        return rows
    wall_end = time.monotonic() + 4 * limit * run.slow + 60
    fallen = False
    while True:
        st.check(walker.returncode is None, "the walker ended: status %s" % walker.returncode)
        st.check(time.monotonic() < wall_end, "no progress in wall time")
        f = truth.latest()
        a = f.agent("Left", UNUM)
        if a and a[0][2] < MIN_TORSO_Z:
            fallen = True
            break
        rows = progress()
        if rows and rows[-1]["target"] >= len(course):
            break
        if f.time > limit:
            break
        time.sleep(0.2)
    truth.write_tsv(run.path("truth.tsv"))
    rows = progress()
    frames = truth.frames(start_frame)

    # reached targets: the walk's own end, with the ground truth of that moment
    reached = [r for r in rows if r["reached"] == 1]
    figures = {"targets": len(course), "reached": len(reached)}
    by_time = [(fr.time, fr) for fr in frames if fr.agent("Left", UNUM)]
    game_times = {}

    def truth_at(sim_time, offset):
        # the trial program logs simulation time; ground truth holds game time
        want = sim_time - offset
        best = min(by_time, key=lambda tf: abs(tf[0] - want))
        return best[1].agent("Left", UNUM)
    # offset between the walker's simulation time and the game time: the first PlayOn cycle
    walking = [r for r in rows if r["target"] >= 0]
    st.check(walking, "the walker never started the course")
    playon = [fr for fr in frames if fr.play_mode == "PlayOn"]
    offset = walking[0]["time"] - (playon[0].time if playon else 0.0)
    errors_pos, errors_dir, times = [], [], []
    for (what, t), r in zip(course, reached):
        pos, heading = truth_at(r["time"], offset)
        errors_pos.append(math.hypot(pos[0] - t[0], pos[1] - t[1]))
        errors_dir.append(st.angle_diff(heading, heading_of(t[2])))
        times.append(r["time"] - walking[0]["time"])

    # the straight: from the start to the first target
    if reached and not slow_walk:
        t0 = walking[0]["time"]
        figures["forward_speed_mps"] = 5.0 / (times[0]) if times[0] > 0 else 0.0
        # the speed on the middle 3 m of the straight from ground truth
        xs = [(fr.time, fr.agent("Left", UNUM)[0][0]) for fr in frames if fr.agent("Left", UNUM)]
        a = next((tm for tm, x in xs if x >= BEAM[0] + 1.0), None)
        b = next((tm for tm, x in xs if x >= BEAM[0] + 4.0), None)
        if a is not None and b is not None and b > a:
            figures["straight_speed_mps"] = 3.0 / (b - a)
        # the same towards our goal (facing -x), on the way to the goal's corner
        if len(reached) >= 7:
            c = next((tm for tm, x in xs if tm > reached[5]["time"] - offset and x <= -4.5), None)
            d = next((tm for tm, x in xs if tm > reached[5]["time"] - offset and x <= -7.5), None)
            if c is not None and d is not None and d > c:
                figures["towards_own_goal_speed_mps"] = 3.0 / (d - c)
    if len(reached) == len(course):
        figures["course_s"] = times[-1]
    if errors_pos:
        figures["pos_err_worst_m"] = max(errors_pos)
        figures["dir_err_worst_deg"] = max(errors_dir)
    zs = [fr.agent("Left", UNUM)[0][2] for fr in frames if fr.agent("Left", UNUM)]
    figures["min_torso_z_m"] = min(zs) if zs else 0.0
    if rows:
        last = rows[-1]
        total = last["ik_solved"] + last["ik_near"] + last["ik_missed"]
        figures["leg_motions"] = int(total)
        if total:
            figures["ik_false_share"] = (last["ik_near"] + last["ik_missed"]) / total
            figures["ik_missed_share"] = last["ik_missed"] / total
        if "terminable" in last:
            figures["terminable_cycles"] = int(last["terminable"])
            figures["long_wish_plans"] = int(last["long_wishes"])
            figures["plans"] = int(last["plans"])

    # how far the world model's origin and walking direction were from the ground truth
    pos_err, dir_err = [], []
    j = 0
    for r in walking:
        g = r["time"] - offset
        while j + 1 < len(by_time) and by_time[j + 1][0] <= g:
            j += 1
        if by_time and abs(by_time[j][0] - g) < 0.05:
            (x, y, _), h = by_time[j][1].agent("Left", UNUM)
            pos_err.append(math.hypot(r["x"] - x, r["y"] - y))
            dir_err.append(st.angle_diff(r["walkdir"], h))
    if pos_err:
        pos_err.sort()
        dir_err.sort()
        figures["wm_pos_err_p50_m"] = pos_err[len(pos_err) // 2]
        figures["wm_pos_err_p90_m"] = pos_err[len(pos_err) * 9 // 10]
        figures["wm_dir_err_p90_deg"] = dir_err[len(dir_err) * 9 // 10]

    # in our goal and near the team mate, from the ground truth
    in_goal = [fr.time for fr in frames if fr.agent("Left", UNUM)
               and fr.agent("Left", UNUM)[0][0] < GOAL_X and abs(fr.agent("Left", UNUM)[0][1]) < GOAL_HALF_WIDTH]
    if mate:
        gaps = [math.hypot(fr.agent("Left", UNUM)[0][0] - fr.agent("Left", MATE)[0][0],
                           fr.agent("Left", UNUM)[0][1] - fr.agent("Left", MATE)[0][1])
                for fr in frames if fr.agent("Left", UNUM) and fr.agent("Left", MATE)]
        figures["mate_gap_min_m"] = min(gaps) if gaps else 0.0
        mate_z = [fr.agent("Left", MATE)[0][2] for fr in frames if fr.agent("Left", MATE)]
        st.check(not mate_z or min(mate_z) > MIN_TORSO_Z, "the team mate fell: %s" % figures)
        st.check(figures["mate_gap_min_m"] > MATE_CLEARANCE_M, "came too close to the team mate: %s" % figures)

    st.check(not fallen and figures["min_torso_z_m"] > MIN_TORSO_Z, "fell: %s" % figures)
    st.check(len(reached) == len(course), "reached %d of %d targets: %s" % (len(reached), len(course), figures))
    st.check(max(errors_pos) < POS_MARGIN_M, "a target missed by %.2f m: %s" % (max(errors_pos), figures))
    st.check(max(errors_dir) < DIR_MARGIN_DEG, "a heading missed by %.1f deg: %s" % (max(errors_dir), figures))
    st.check(not in_goal, "entered our goal at %.1f s: %s" % (in_goal[0] if in_goal else 0, figures))
    return figures


if __name__ == "__main__":
    sys.exit(st.run_trials(walk, name="walk", runs=2, need=2, options=options))
