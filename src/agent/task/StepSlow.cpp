/*
 * Builds one slow-walk step from a wished size and turn, using StepBase's shared rules with this
 * file's fixed, smaller limits. The turn is settled first, because its foot shift and its cosine
 * feed the size limits. The size then goes through the shift, the change limit, the length limit
 * and the clamp, in that order. The swing from the start point to the chosen size is split into
 * equal sub-steps, each appended as a SwingFootSlow for the task tree to play in turn.
 */
#include "task/StepSlow.h"

#include "robot/humanoid/Humanoid.h"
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

} // namespace

StepSlow::StepSlow(bool isLeft, const Vector2f& size, AngDeg dir, TConstStepPtr preStep, float bodyHeight,
                   Task* primary)
    : StepBase(isLeft, size, primary)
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
    mDir = clamp(turnAfter(dir, preDir, preSize, mMaxSize, mMaxDirAcc, 0.5f), isLeft ? mMinDir : -mMaxDir,
                 isLeft ? mMaxDir : -mMinDir);
    const Vector2f rotateMov = turnShift(w);

    const Vector2f maxSize(isLeft ? -mMinSize.x() : mMaxSize.x(), mMaxSize.y() * math::cosDeg(mDir));
    const Vector2f minSize(isLeft ? -mMaxSize.x() : mMinSize.x(), mMinSize.y() * math::cosDeg(mDir));

    // the size, without the special gaits and the forward shortening of the step
    shortenLongWish();
    mSize += rotateMov;
    limitSizeChange(preSize, mMaxSizeAcc);
    // The length limit is the length of this foot's largest size. A step shorter than 3 cm counts
    // as short and is lifted 1.0 instead of 1.8 times the minimal foot height.
    const bool slowDown = limitLength(maxSize.length(), 0.03f);
    clampSize(minSize, maxSize, preSize);

    const float swingHeight = (slowDown ? 1.0f : 1.8f) * loft_foot_height;
    const Vector2f startPoint = swingStart(w, preSize, preDir);

    // a fixed duration, all sub-steps with the landing one
    const float totalTime = 0.2f;
    const float stepTime = Step::subStepTime(Step::motionStepTime());
    // For example, a mean interval of 0.02 s gives 0.04 s sub-steps and n = ceil(0.2 / 0.04) = 5.
    // At 0.06 s, 0.12 s sub-steps give 2, which is raised to the least of 3.
    const int n = Step::subStepCount(totalTime, stepTime, 3);
    const Swing sw = splitSwing(mSize - startPoint, preDir, swingHeight, n, stepTime);
    for (int i = 1; i <= n; ++i)
        append(boost::make_shared<SwingFootSlow>(mIsLeft, startPoint + sw.way * static_cast<float>(i),
                                                 sw.b * i + sw.a * i * i, i * sw.turn - preDir, sw.toeTilt,
                                                 bodyHeight, stepTime, this));
}

} // namespace task
