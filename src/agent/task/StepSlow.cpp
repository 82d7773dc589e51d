#include "task/StepSlow.h"

#include "action/JointAction.h"
#include "core/WorldModel.h"
#include "robot/humanoid/Humanoid.h"
#include "task/Step.h"
#include "task/SwingFootSlow.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>

namespace task {

using math::AngDeg;
using math::Vector2f;

const math::Vector2f StepSlow::mMaxSizeAcc(0.02f, 0.07f);
const math::Vector2f StepSlow::mMinSize(-0.03f, -0.16f);
const math::Vector2f StepSlow::mMaxSize(0.05f, 0.05f);
const math::AngDeg StepSlow::mMaxDirAcc = 50.0f;
const math::AngDeg StepSlow::mMaxDir = 50.0f;
const math::AngDeg StepSlow::mMinDir = 0.0f;

namespace {

template <class T>
T clamp(T v, T lo, T hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

float sign(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

} // namespace

StepSlow::StepSlow(bool isLeft, const Vector2f& size, AngDeg dir, TConstStepPtr preStep, float bodyHeight,
                   Task* primary)
    : Task(-1.0f, primary), mIsLeft(isLeft), mSize(size), mSizeAcc(0, 0), mDir(0)
{
    const robot::humanoid::Humanoid* h = nullptr;
    if (robot::Robot::hasSingleton())
        h = dynamic_cast<const robot::humanoid::Humanoid*>(&robot::Robot::getSingleton());
    const float w = h ? h->getHalfFeetWidth() : 0.0f;
    const float loft_foot_height = h ? h->getMinFootHeight() : 0.0f;

    Vector2f preSize(0, 0);
    AngDeg preDir = 0.0f;
    if (preStep) {
        preSize = preStep->mSize;
        preDir = preStep->mDir;
    }

    // the turn
    const float accScale = std::max(0.5f, 1.0f - preSize.length() / mMaxSize.length());
    const AngDeg dirAcc = clamp(math::normalizeAngle(dir - preDir), -mMaxDirAcc, mMaxDirAcc) * accScale;
    mDir = clamp(preDir + dirAcc, isLeft ? mMinDir : -mMaxDir, isLeft ? mMaxDir : -mMinDir);

    const float s = isLeft ? 1.0f : -1.0f;
    const Vector2f rotateMov(2.0f * (1.0f - math::cosDeg(mDir)) * s * sign(mDir) * w,
                             2.0f * math::sinDeg(mDir) * (-s) * w);

    const Vector2f maxSize(isLeft ? -mMinSize.x() : mMaxSize.x(), mMaxSize.y() * math::cosDeg(mDir));
    const Vector2f minSize(isLeft ? -mMaxSize.x() : mMinSize.x(), mMinSize.y() * math::cosDeg(mDir));

    // a long wish becomes one of length 2 before the limits
    if (mSize.squareLength() > 1.0f)
        mSize *= 2.0f / mSize.length();
    mSize += rotateMov;

    mSizeAcc = mSize - preSize;
    mSizeAcc.x() = clamp(mSizeAcc.x(), -mMaxSizeAcc.x(), mMaxSizeAcc.x());
    mSizeAcc.y() = clamp(mSizeAcc.y(), -mMaxSizeAcc.y(), mMaxSizeAcc.y());
    mSizeAcc *= math::cosDeg(mDir);
    mSize = preSize + mSizeAcc;

    const float maxLen = maxSize.length();
    const float len = mSize.length();
    bool slowDown = false;
    if (len > maxLen)
        mSize *= maxLen / len;
    else if (len < 0.03f)
        slowDown = true;
    mSize.y() = clamp(mSize.y(), minSize.y(), maxSize.y());
    mSize.x() = clamp(mSize.x(), minSize.x(), maxSize.x());
    mSizeAcc = mSize - preSize;

    const float swingHeight = (slowDown ? 1.0f : 1.8f) * loft_foot_height;

    const float f = isLeft ? w : -w;
    const float cp = math::cosDeg(preDir), sp = math::sinDeg(preDir);
    const Vector2f P(preSize.x() + f - f * cp, preSize.y() - f * sp);
    const Vector2f Q(-f - P.x(), -P.y());
    const Vector2f startPoint(cp * Q.x() + sp * Q.y() + f, -sp * Q.x() + cp * Q.y());
    Vector2f swingVec = mSize - startPoint;

    const float totalTime = 0.2f;
    const float stepTime = Step::subStepTime(Step::motionStepTime());
    const int n = Step::subStepCount(totalTime, stepTime, 3);
    swingVec /= static_cast<float>(n);
    const AngDeg swingAng = (mDir + preDir) / n;
    const float b = 4.0f * swingHeight / n;
    const float a = -b / n;
    AngDeg rotateFoot = 0.0f;
    if (mSize.y() > 0.02f)
        rotateFoot = stepTime < 0.05f ? 10.0f : 2.5f;

    for (int i = 1; i <= n; ++i)
        append(boost::make_shared<SwingFootSlow>(mIsLeft, startPoint + swingVec * static_cast<float>(i),
                                                 b * i + a * i * i, i * swingAng - preDir, rotateFoot, bodyHeight,
                                                 stepTime, this));
}

bool StepSlow::isTerminable() const
{
    const core::WorldModel& wm = core::WorldModel::GetSingleton();
    return mSubTaskList.size() <= 1 && wm.isTouch(0) && wm.isTouch(1);
}

bool StepSlow::isDone() const
{
    return Task::isDone();
}

boost::shared_ptr<action::Action> StepSlow::perform()
{
    boost::shared_ptr<action::Action> act = Task::perform();
    if (act)
        return act;
    boost::shared_ptr<action::JointAction> rest = boost::make_shared<action::JointAction>();
    rest->fill(0.0f);
    return rest;
}

} // namespace task
