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

// The feet stand at the model's half feet width, under the hips. The
// robot's origin is the supporting foot moved in by that width, so it lies
// in the middle of the feet and stays put at a change of foot; the walk's
// stop test (0.01 m sideways) needs that. A wider stance made the origin jump
// sideways at every change of foot, and the walk no longer ended at its target.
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
    // The torso leans 10 degrees forward, near other robots too.
    // Duel trial: 15 degrees near an opponent gave 210 falls against 190 at 10.
    mDesiredBody.rotationX(-10.0f);
    mDesiredBody.rotateLocalZ(dirBody);
    Vector3f mid = (mDesiredFootL.p() + mDesiredFootR.p()) * 0.5f;
    mid.z() = bodyHeight;
    mDesiredBody.p() = mid;
    if (forward > 0.0f)
        movingFoot().rotateLocalX(rotateFoot);
}

} // namespace task
