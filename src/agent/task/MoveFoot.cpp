#include "task/MoveFoot.h"

#include "robot/humanoid/Humanoid.h"

#include <algorithm>

namespace task {

using math::TransMatrixf;
using math::Vector3f;
using robot::humanoid::Humanoid;

math::Vector2f MoveFoot::mPitchRatio(0.0f, 1.0f);

namespace {

void feetSizes(float& h, float& f)
{
    h = 0.0f;
    f = 0.0f;
    if (const Humanoid* model = Humanoid::loaded()) {
        h = model->getHalfFeetWidth();
        f = model->getMinFootHeight();
    }
}

} // namespace

// The feet stand at the model's half feet width, under the hips. A wider
// stance was tried in the real server (the feet further out by 0.025 m on
// each side in the stance, the walk and the kick's weight shift): in the duel
// trial falls to the side at the ball became rare (11 of 117 contact falls in
// 48 runs against 35 of 118) and all falls 0.87 of these (0.015 m: 0.93,
// 0.035 m: 1.13); two sets of full self-play games fell 1.08 times per
// robot-minute against 1.25 and 1.26 side by side, with more falls on the
// back instead. But the walk then no longer ended at its target: on the full
// walk course the robot stepped on the spot at the first target for minutes
// (0 of 2 runs; the torso swayed about 0.03 m round the target, step after
// step). Walking 0.33 m tall on top of it gave 0.77 of the falls in the duel
// but 1.30 in games.
//
// Why the walk did not end: the robot's origin is the supporting foot moved
// in by the model's half feet width, so with the feet further apart it lay
// 0.025 m off their middle towards the supporting foot and jumped sideways by
// 0.05 m at every change of foot; every step planned from it had a sideways
// part above the walk's 0.01 m stop test. Taken with the origin moved out
// by the same 0.025 m (the middle of the wider stance), the walk ended again
// (full walk course 4 of 4 runs) but the falls saved went with it: full
// games 1.18 falls per robot-minute (three games) and 1.30 (two, beside 1.15
// for the form above), duel 44 falls against 32 with the feet under the hips
// (12 runs); 0.0125 m wider with the origin in the middle 1.35 (two games,
// beside 1.24 under the hips). Keeping the form above but walking to the
// target from the middle of both feet made the walk fall on the course (2 of
// 4 runs fell within 16 s). So the falls were saved by that form as a
// whole (the width with the origin's sideways jump), not by the width alone.
MoveFoot::MoveFoot(bool isLeft, const Vector3f& p, math::AngDeg ang, float duration, Task* primary)
    : LowerLimbsMotion(duration, primary), mIsLeft(isLeft)
{
    float h, f;
    feetSizes(h, f);
    TransMatrixf& move = isLeft ? mDesiredFootL : mDesiredFootR;
    TransMatrixf& stand = isLeft ? mDesiredFootR : mDesiredFootL;
    move.rotationZ(ang);
    move.p() = p;
    stand.identity();
    mDesiredFootL.p().x() -= h;
    mDesiredFootR.p().x() += h;
    mDesiredFootL.p().z() += f;
    mDesiredFootR.p().z() += f;
    avoidFootCollide(move, stand);
    mTarget = move;
}

MoveFoot::MoveFoot(bool isLeft, float duration, Task* primary)
    : LowerLimbsMotion(duration, primary), mIsLeft(isLeft)
{
    float h, f;
    feetSizes(h, f);
    TransMatrixf& stand = isLeft ? mDesiredFootR : mDesiredFootL;
    stand.identity();
    stand.p() = Vector3f(isLeft ? h : -h, 0.0f, f);
    mTarget.identity();
}

void MoveFoot::setSwingTargets(float forward, math::AngDeg rotateFoot, float bodyHeight)
{
    math::AngDeg dirR = mDesiredFootR.rotatedAngZ();
    math::AngDeg dirL = mDesiredFootL.rotatedAngZ();
    if (dirR > dirL)
        std::swap(dirR, dirL);
    const math::AngDeg dirBody = math::calBisectorTwoAngles(dirR, dirL);
    // The torso leans 10 degrees forward, near other robots too. Robots
    // pushed over at the ball mostly fall on their back with the other robot
    // in front, so a stronger lean was tried in the real server (duel trial,
    // 12 runs of 60 s of play on each of the seed sets 200 and 300, side by
    // side with this walk, which had 190 falls): 15 degrees while an
    // opponent seen lately stood within 0.6 m gave 210 falls, 15 degrees
    // everywhere 217, and 5 degrees within 0.6 m 218. Falls on the back
    // stayed the most common in every variant (98, 82 and 108 against 91).
    mDesiredBody.rotationX(-10.0f);
    mDesiredBody.rotateLocalZ(dirBody);
    Vector3f mid = (mDesiredFootL.p() + mDesiredFootR.p()) * 0.5f;
    mid.z() = bodyHeight;
    mDesiredBody.p() = mid;
    if (forward > 0.0f)
        movingFoot().rotateLocalX(rotateFoot);
}

} // namespace task
