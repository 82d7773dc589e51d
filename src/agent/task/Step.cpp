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

bool Step::isOpponentNear()
{
    const core::WorldModel& wm = core::WorldModel::GetSingleton();
    const Vector2f me = wm.getMyGlobalPos2D();
    for (const auto& o : wm.getOppRecentGlobalPos())
        if ((o.second.xy() - me).length() < near_opponent_radius)
            return true;
    return false;
}

float Step::sideStepAround(const Vector2f& toOpponent, AngDeg facing)
{
    if (!(toOpponent.length() < chest_opponent_radius))
        return 0.0f;
    const AngDeg bearing = math::normalizeAngle(toOpponent.angle() - facing);
    if (!(std::fabs(bearing) < chest_opponent_angle))
        return 0.0f;
    // an opponent on my right (negative bearing): aside to the left
    return bearing <= 0.0f ? -chest_side_step : chest_side_step;
}

float Step::sideStepAroundOpponent()
{
    const core::WorldModel& wm = core::WorldModel::GetSingleton();
    const Vector2f me = wm.getMyGlobalPos2D();
    float nearest = chest_opponent_radius;
    float aside = 0.0f;
    for (const auto& o : wm.getOppRecentGlobalPos()) {
        const Vector2f to = o.second.xy() - me;
        const float a = sideStepAround(to, wm.getMyFaceDirection());
        if (a != 0.0f && to.length() < nearest) {
            nearest = to.length();
            aside = a;
        }
    }
    return aside;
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

// ---- what both steps share ----

StepBase::StepBase(bool isLeft, const Vector2f& size, Task* primary)
    : Task(-1.0f, primary), mIsLeft(isLeft), mSize(size), mSizeAcc(0, 0), mDir(0)
{}

AngDeg StepBase::turnAfter(AngDeg dir, AngDeg preDir, const Vector2f& preSize, const Vector2f& maxSize,
                           AngDeg maxDirAcc, float floor)
{
    const float accScale = std::max(floor, 1.0f - preSize.length() / maxSize.length());
    const AngDeg dirAcc = clamp(math::normalizeAngle(dir - preDir), -maxDirAcc, maxDirAcc) * accScale;
    return preDir + dirAcc;
}

Vector2f StepBase::turnShift(float w) const
{
    const float s = mIsLeft ? 1.0f : -1.0f;
    return Vector2f(2.0f * (1.0f - math::cosDeg(mDir)) * s * sign(mDir) * w, 2.0f * math::sinDeg(mDir) * (-s) * w);
}

void StepBase::shortenLongWish()
{
    if (mSize.squareLength() > 1.0f)
        mSize *= 2.0f / mSize.length();
}

void StepBase::limitSizeChange(const Vector2f& preSize, const Vector2f& maxSizeAcc)
{
    mSizeAcc = mSize - preSize;
    mSizeAcc.x() = clamp(mSizeAcc.x(), -maxSizeAcc.x(), maxSizeAcc.x());
    mSizeAcc.y() = clamp(mSizeAcc.y(), -maxSizeAcc.y(), maxSizeAcc.y());
    mSizeAcc *= math::cosDeg(mDir);
    mSize = preSize + mSizeAcc;
}

bool StepBase::limitLength(float maxLen, float shortLen)
{
    const float len = mSize.length();
    if (len > maxLen) {
        mSize *= maxLen / len;
        return false;
    }
    return len < shortLen;
}

void StepBase::clampSize(const Vector2f& minSize, const Vector2f& maxSize, const Vector2f& preSize)
{
    mSize.y() = clamp(mSize.y(), minSize.y(), maxSize.y());
    mSize.x() = clamp(mSize.x(), minSize.x(), maxSize.x());
    mSizeAcc = mSize - preSize;
}

Vector2f StepBase::swingStart(float w, const Vector2f& preSize, AngDeg preDir) const
{
    const float f = mIsLeft ? w : -w;
    const float cp = math::cosDeg(preDir), sp = math::sinDeg(preDir);
    const Vector2f P(preSize.x() + f - f * cp, preSize.y() - f * sp);
    const Vector2f Q(-f - P.x(), -P.y());
    return Vector2f(cp * Q.x() + sp * Q.y() + f, -sp * Q.x() + cp * Q.y());
}

StepBase::Swing StepBase::splitSwing(const Vector2f& swingVec, AngDeg preDir, float swingHeight, int n,
                                     float stepTime) const
{
    Swing sw;
    sw.way = swingVec;
    sw.way /= static_cast<float>(n);
    sw.turn = (mDir + preDir) / n;
    sw.b = 4.0f * swingHeight / n;
    sw.a = -sw.b / n;
    sw.toeTilt = 0.0f;
    if (mSize.y() > 0.02f)
        sw.toeTilt = stepTime < 0.05f ? 10.0f : 2.5f;
    return sw;
}

bool StepBase::isTerminable() const
{
    const core::WorldModel& wm = core::WorldModel::GetSingleton();
    return mSubTaskList.size() <= 1 && wm.isTouch(0) && wm.isTouch(1);
}

bool StepBase::isDone() const
{
    return Task::isDone();
}

boost::shared_ptr<action::Action> StepBase::perform()
{
    boost::shared_ptr<action::Action> act = Task::perform();
    if (act)
        return act;
    boost::shared_ptr<action::JointAction> rest = boost::make_shared<action::JointAction>();
    rest->fill(0.0f);
    return rest;
}

// ---- the step ----

Step::Step(bool isLeft, bool bull, const Vector2f& size, AngDeg dir, TConstStepPtr preStep, float bodyHeight,
           bool shouldback, Vector2f, bool isTuring, bool sideWalk, bool is4Kick, Task* primary)
    : StepBase(isLeft, size, primary), timeControl(false), mTotalTime(0), mSwingHeight(0), myOri2d(0, 0),
      bodyAng(0, 0, 0)
{
    const core::WorldModel& wm = core::WorldModel::GetSingleton();
    const robot::humanoid::Humanoid* h = model();
    const float w = h ? h->getHalfFeetWidth() : 0.0f;
    const float loft_foot_height = h ? h->getMinFootHeight() : 0.0f;

    // the approach to a kick takes quick steps near the ball
    const bool close2ball = (wm.getBallGlobalPos2D() - wm.getMyGlobalPos2D()).length() < 0.25f;

    // the forward limit, from the heading of the wish: shorter when the wish
    // lies well to the side of where the robot faces, longest when it lies
    // ahead or the robot stands beyond the ball
    mMaxSize.y() = 0.2f;
    const AngDeg walkdir = math::normalizeAngle(wm.getMyFaceDirection() - size.angle());
    if (walkdir > 45.0f)
        mMaxSize.y() = 0.16f;
    else if (walkdir < 30.0f || wm.getMyGlobalPos().x() > wm.getBallGlobalPos().x())
        mMaxSize.y() = max_forward_step;

    // what the previous step chose (zero for the first step of a walk)
    Vector2f preSize(0, 0);
    AngDeg preDir = 0.0f;
    bool preTimeControl = false;
    float preTotalTime = 0.0f, preSwingHeight = 0.0f;
    if (preStep) {
        preSize = preStep->mSize;
        preDir = preStep->mDir;
        preTimeControl = preStep->timeControl;
        preTotalTime = preStep->mTotalTime;
        preSwingHeight = preStep->mSwingHeight;
    }

    // where the robot stands and how its torso leans as the step is made
    myOri2d = wm.getMyOrigin2D();
    bodyAng = wm.getMyBodyAng();

    // after a long step forward or back, every later step turns less
    if (preSize.y() > 0.2f || preSize.y() < -0.15f)
        mMaxDir = 40.0f;

    // sideways walking drops the forward wish
    if (sideWalk)
        mSize.y() = 0.0f;

    // the turn: its change limited, then kept to the swing foot's side
    const AngDeg timeDir = turnAfter(dir, preDir, preSize, mMaxSize, mMaxDirAcc, 0.6f);
    mDir = clamp(timeDir, isLeft ? mMinDir : -mMaxDir, isLeft ? mMaxDir : -mMinDir);
    const Vector2f rotateMov = turnShift(w);

    // the size limits of this foot, the forward ones shortened by the turn
    Vector2f maxSize(isLeft ? -mMinSize.x() : mMaxSize.x(), mMaxSize.y() * math::cosDeg(mDir));
    Vector2f minSize(isLeft ? -mMaxSize.x() : mMinSize.x(), mMinSize.y() * math::cosDeg(mDir));

    // the straight gait (a long forward wish without turning) and the
    // sideways gait (a wide sideways wish without turning) allow larger steps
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

    // the size: the turn's shift added, the forward part shortened by the
    // turn, its change and length limited, then kept within the limits
    shortenLongWish();
    mSize += rotateMov;
    mSize.y() *= math::cosDeg(mDir);
    limitSizeChange(preSize, mMaxSizeAcc);
    const float maxLen = shouldback ? Vector2f(0.06f, 0.25f).length() : Vector2f(0.06f, 0.17f).length();
    const bool slowDown = limitLength(maxLen, 0.08f);
    clampSize(minSize, maxSize, preSize);

    // short steps forward and back beside an opponent
    if (isOpponentNear())
        mSize.y() = clamp(mSize.y(), -near_opponent_step, near_opponent_step);
    // chest to chest with an opponent: aside, not on; the duration and the
    // time control below follow the change of the step taken
    const float aside = sideStepAroundOpponent();
    if (aside != 0.0f) {
        mSize.y() = std::min(mSize.y(), 0.0f);
        mSize.x() = aside;
        mSizeAcc = mSize - preSize;
    }

    // the lift: lower for a short step
    float swingHeight = (slowDown ? 0.7f : 1.8f) * loft_foot_height;

    // the way of the swing foot
    const Vector2f startPoint = swingStart(w, preSize, preDir);
    const Vector2f swingVec = mSize - startPoint;

    // the duration: quick when turning on the spot, near the ball before a
    // kick, or for a small step; longer when facing the way ahead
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

    // time control: a step that swings the foot outwards or turns far takes
    // longer, but never two such steps in a row
    if (!preTimeControl &&
        ((!isLeft && mSizeAcc.x() > 0.04f) || (isLeft && mSizeAcc.x() < -0.04f) || (isLeft && timeDir > 35.0f) ||
         (!isLeft && timeDir < -35.0f) || (!isLeft && mSize.x() > 0.1f) || (isLeft && mSize.x() < -0.1f))) {
        totalTime *= 1.15f;
        timeControl = true;
    }

    // the lift is lower near an opponent and rises by at most 5 mm a step
    if (bull)
        swingHeight *= 0.7f;
    if (preSwingHeight > 0.009f)
        swingHeight = preSwingHeight + clamp(swingHeight - preSwingHeight, -1.0f, 0.005f);
    mSwingHeight = swingHeight;

    // the duration changes by at most 0.04 s a step
    if (preTotalTime > 0.12f && preTotalTime < 0.26f)
        totalTime = preTotalTime + clamp(totalTime - preTotalTime, -0.04f, 0.04f);
    mTotalTime = totalTime;

    // the sub-steps: whole pairs of cycles each, at least four
    float stepTime = subStepTime(motionStepTime());
    const int n = subStepCount(totalTime, stepTime, 4);
    const Swing sw = splitSwing(swingVec, preDir, swingHeight, n, stepTime);
    stepTime = std::max(0.04f, stepTime);

    // one swing of the foot per sub-step along the parabola of the lift;
    // facing the way ahead, taller and without the landing one
    const int last = shouldback ? n - 1 : n;
    for (int i = 1; i <= last; ++i) {
        const float hi = sw.b * i + sw.a * i * i;
        const float footHeight = shouldback ? 1.35f * hi : hi;
        append(boost::make_shared<SwingFoot>(mIsLeft, bull, startPoint + sw.way * static_cast<float>(i), footHeight,
                                             i * sw.turn - preDir, sw.toeTilt, bodyHeight, stepTime, this));
    }
}

} // namespace task
