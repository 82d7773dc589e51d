#include "task/Step.h"

#include "action/JointAction.h"
#include "core/WorldModel.h"
#include "robot/humanoid/Humanoid.h"
#include "task/SwingFoot.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>

namespace task {

using math::AngDeg;
using math::Vector2f;

math::Vector2f Step::mMaxSizeAcc(0.04f, 0.05f);
math::Vector2f Step::mMinSize(-0.03f, -0.17f);
math::Vector2f Step::mMaxSize(0.1f, 0.16f);
math::AngDeg Step::mMaxDirAcc = 40.0f;
math::AngDeg Step::mMaxDir = 50.0f;
math::AngDeg Step::mMinDir = 0.0f;
float Step::mStepTime = 0.4f;

namespace {

/// slack of the whole-number roundings of times, so that 0.2 s in 0.04 s
/// sub-steps is 5 whatever precision the division is made in
const float round_slack = 1e-4f;

template <class T>
T clamp(T v, T lo, T hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

const robot::humanoid::Humanoid* model()
{
    if (!robot::Robot::hasSingleton())
        return nullptr;
    return dynamic_cast<const robot::humanoid::Humanoid*>(&robot::Robot::getSingleton());
}

float sign(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

} // namespace

void Step::resetForTest()
{
    mMaxSizeAcc = Vector2f(0.04f, 0.05f);
    mMinSize = Vector2f(-0.03f, -0.17f);
    mMaxSize = Vector2f(0.1f, 0.16f);
    mMaxDirAcc = 40.0f;
    mMaxDir = 50.0f;
    mMinDir = 0.0f;
    mStepTime = 0.4f;
}

float Step::motionStepTime()
{
    const float avg = core::WorldModel::GetSingleton().getAverageStepTime();
    if (!(avg >= 0.02f))
        return 0.02f;
    return std::min(avg, 0.06f);
}

float Step::subStepTime(float avg)
{
    const volatile float cycles = avg / 0.02f - round_slack;
    return 2.0f * std::ceil(static_cast<float>(cycles)) * 0.02f;
}

int Step::subStepCount(float totalTime, float stepTime, int least)
{
    if (!(stepTime > 0.0f))
        return least;
    const volatile float ratio = totalTime / stepTime - round_slack;
    const float n = std::ceil(static_cast<float>(ratio));
    return n > static_cast<float>(least) ? static_cast<int>(n) : least;
}

Step::Step(bool isLeft, bool bull, const Vector2f& size, AngDeg dir, TConstStepPtr preStep, float bodyHeight,
           bool shouldback, Vector2f, bool isTuring, bool sideWalk, bool is4Kick, Task* primary)
    : Task(-1.0f, primary), mIsLeft(isLeft), timeControl(false), mTotalTime(0), mSwingHeight(0), mSize(0, 0),
      mSizeAcc(0, 0), myOri2d(0, 0), mDir(0), bodyAng(0, 0, 0)
{
    const core::WorldModel& wm = core::WorldModel::GetSingleton();
    const robot::humanoid::Humanoid* h = model();
    const float w = h ? h->getHalfFeetWidth() : 0.0f;
    const float loft_foot_height = h ? h->getMinFootHeight() : 0.0f;

    // 2
    const bool close2ball = (wm.getBallGlobalPos2D() - wm.getMyGlobalPos2D()).length() < 0.25f;

    // 3: the forward limit, from the heading of the wish
    mMaxSize.y() = 0.2f;
    const AngDeg walkdir = math::normalizeAngle(wm.getMyFaceDirection() - size.angle());
    if (walkdir > 45.0f)
        mMaxSize.y() = 0.16f;
    else if (walkdir < 30.0f || wm.getMyGlobalPos().x() > wm.getBallGlobalPos().x())
        mMaxSize.y() = max_forward_step;

    // 4
    Vector2f preSize(0, 0), preSizeAcc(0, 0);
    AngDeg preDir = 0.0f;
    bool preTimeControl = false;
    float preTotalTime = 0.0f, preSwingHeight = 0.0f;
    if (preStep) {
        preSize = preStep->mSize;
        preSizeAcc = preStep->mSizeAcc;
        preDir = preStep->mDir;
        preTimeControl = preStep->timeControl;
        preTotalTime = preStep->mTotalTime;
        preSwingHeight = preStep->mSwingHeight;
    }

    // 5
    myOri2d = wm.getMyOrigin2D();
    bodyAng = wm.getMyBodyAng();

    // 6
    if (preSize.y() > 0.2f || preSize.y() < -0.15f)
        mMaxDir = 40.0f;

    // 7
    mSize = size;
    if (sideWalk)
        mSize.y() = 0.0f;

    // 8, 9: the turn
    const AngDeg dirLo = isLeft ? mMinDir : -mMaxDir;
    const AngDeg dirHi = isLeft ? mMaxDir : -mMinDir;
    const float accScale = std::max(0.6f, 1.0f - preSize.length() / mMaxSize.length());
    const AngDeg dirAcc = clamp(math::normalizeAngle(dir - preDir), -mMaxDirAcc, mMaxDirAcc) * accScale;
    const AngDeg timeDir = preDir + dirAcc;
    mDir = clamp(timeDir, dirLo, dirHi);

    // 10: the shift the turn itself causes
    const float s = isLeft ? 1.0f : -1.0f;
    const Vector2f rotateMov(2.0f * (1.0f - math::cosDeg(mDir)) * s * sign(mDir) * w,
                             2.0f * math::sinDeg(mDir) * (-s) * w);

    // 11
    Vector2f maxSize(isLeft ? -mMinSize.x() : mMaxSize.x(), mMaxSize.y() * math::cosDeg(mDir));
    Vector2f minSize(isLeft ? -mMaxSize.x() : mMinSize.x(), mMinSize.y() * math::cosDeg(mDir));

    // 12, 13: straight and sideways gaits
    if (std::fabs(mSize.y()) > std::fabs(mMaxSize.y()) && std::fabs(mDir) < 2.0f && std::fabs(preDir) < 2.0f &&
        std::fabs(mSize.x()) < 0.05f) {
        mSize.x() = 0.3f * preSize.x();
        maxSize.y() = max_forward_step;
        minSize.y() = -0.25f;
        mDir = 0.3f * preDir;
    } else if (std::fabs(mSize.x()) > 0.8f * std::fabs(mMaxSize.x()) && std::fabs(mDir) < 2.0f &&
               std::fabs(preDir) < 2.0f && std::fabs(mSize.y()) < 0.05f) {
        maxSize.x() = 0.14f;
        mSize.y() = 0.3f * preSize.y();
        mDir = 0.3f * preDir;
    }

    // 14: a long wish becomes one of length 2 before the limits
    if (mSize.squareLength() > 1.0f)
        mSize *= 2.0f / mSize.length();

    // 15
    mSize += rotateMov;
    mSize.y() *= math::cosDeg(mDir);

    // 16: change of size
    mSizeAcc = mSize - preSize;
    mSizeAcc.x() = clamp(mSizeAcc.x(), -mMaxSizeAcc.x(), mMaxSizeAcc.x());
    mSizeAcc.y() = clamp(mSizeAcc.y(), -mMaxSizeAcc.y(), mMaxSizeAcc.y());
    mSizeAcc *= math::cosDeg(mDir);
    mSize = preSize + mSizeAcc;

    // 17: length
    const float maxLen = shouldback ? Vector2f(0.06f, 0.25f).length() : Vector2f(0.06f, 0.17f).length();
    const float len = mSize.length();
    bool slowDown = false;
    if (len > maxLen)
        mSize *= maxLen / len;
    else if (len < 0.08f)
        slowDown = true;

    // 18, 19
    mSize.y() = clamp(mSize.y(), minSize.y(), maxSize.y());
    mSize.x() = clamp(mSize.x(), minSize.x(), maxSize.x());
    mSizeAcc = mSize - preSize;

    // 20
    float swingHeight = (slowDown ? 0.7f : 1.8f) * loft_foot_height;

    // 21, 22: where the swing foot starts, seen from the new stance
    const float f = isLeft ? w : -w;
    const float cp = math::cosDeg(preDir), sp = math::sinDeg(preDir);
    const Vector2f P(preSize.x() + f - f * cp, preSize.y() - f * sp);
    const Vector2f Q(-f - P.x(), -P.y());
    const Vector2f startPoint(cp * Q.x() + sp * Q.y() + f, -sp * Q.x() + cp * Q.y());
    Vector2f swingVec = mSize - startPoint;

    // 23, 24: duration
    const bool isturing = isTuring && !(mSize.y() > 0.05f);
    float totalTime;
    if (isturing || (is4Kick && close2ball))
        totalTime = 0.14f;
    else if (std::fabs(mSize.y()) < 0.05f && mSizeAcc.length() < 0.05f)
        totalTime = 0.14f;
    else if (shouldback)
        totalTime = 0.22f;
    else
        totalTime = 0.2f;

    // 25: time control
    if (!preTimeControl &&
        ((!isLeft && mSizeAcc.x() > 0.04f) || (isLeft && mSizeAcc.x() < -0.04f) || (isLeft && timeDir > 35.0f) ||
         (!isLeft && timeDir < -35.0f) || (!isLeft && mSize.x() > 0.1f) || (isLeft && mSize.x() < -0.1f))) {
        totalTime *= 1.15f;
        timeControl = true;
    }

    // 26, 27: lift
    if (bull)
        swingHeight *= 0.7f;
    if (preSwingHeight > 0.009f)
        swingHeight = preSwingHeight + clamp(swingHeight - preSwingHeight, -1.0f, 0.005f);
    mSwingHeight = swingHeight;

    // 28: duration change
    if (preTotalTime > 0.12f && preTotalTime < 0.26f)
        totalTime = preTotalTime + clamp(totalTime - preTotalTime, -0.04f, 0.04f);
    mTotalTime = totalTime;

    // 29, 30: sub-steps
    float stepTime = subStepTime(motionStepTime());
    const int n = subStepCount(totalTime, stepTime, 4);
    swingVec /= static_cast<float>(n);
    const AngDeg swingAng = (mDir + preDir) / n;
    const float b = 4.0f * swingHeight / n;
    const float a = -b / n;

    // 31
    AngDeg rotateFoot = 0.0f;
    if (mSize.y() > 0.02f)
        rotateFoot = stepTime < 0.05f ? 10.0f : 2.5f;
    stepTime = std::max(0.04f, stepTime);

    // 32
    const int last = shouldback ? n - 1 : n;
    for (int i = 1; i <= last; ++i) {
        const float hi = b * i + a * i * i;
        const float footHeight = shouldback ? 1.35f * hi : hi;
        append(boost::make_shared<SwingFoot>(mIsLeft, bull, startPoint + swingVec * static_cast<float>(i),
                                             footHeight, i * swingAng - preDir, rotateFoot, bodyHeight, stepTime,
                                             this));
    }
}

bool Step::isTerminable() const
{
    const core::WorldModel& wm = core::WorldModel::GetSingleton();
    return mSubTaskList.size() <= 1 && wm.isTouch(0) && wm.isTouch(1);
}

bool Step::isDone() const
{
    return Task::isDone();
}

boost::shared_ptr<action::Action> Step::perform()
{
    boost::shared_ptr<action::Action> act = Task::perform();
    if (act)
        return act;
    boost::shared_ptr<action::JointAction> rest = boost::make_shared<action::JointAction>();
    rest->fill(0.0f);
    return rest;
}

} // namespace task
