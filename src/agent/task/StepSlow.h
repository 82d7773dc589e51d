#ifndef TASK_STEPSLOW_H
#define TASK_STEPSLOW_H

// One step of the slow walk: as task::Step with smaller limits, a fixed
// duration of 0.2 s, no special gaits and all sub-steps, the landing one
// included, made of task::SwingFootSlow. Frames and units as in
// task/Step.h. Think thread only.

#include "task/Task.h"

#include "math/Angle.h"
#include "math/TVector.h"

namespace task {

class StepSlow : public Task
{
public:
    typedef boost::shared_ptr<const StepSlow> TConstStepPtr;

    StepSlow(bool isLeft, const math::Vector2f& size, math::AngDeg dir, TConstStepPtr preStep, float bodyHeight,
             Task* primary);

    /** At most one sub-step left and readings of the foot-pressure sensors 0 and 1. */
    bool isTerminable() const override;
    bool isDone() const override;
    /** The running sub-step's action; all joints at rest when there is none. */
    boost::shared_ptr<action::Action> perform() override;

    bool isLeft() const { return mIsLeft; }
    const math::Vector2f& size() const { return mSize; }
    const math::Vector2f& sizeAcc() const { return mSizeAcc; }
    math::AngDeg dir() const { return mDir; }

    static const math::Vector2f& getMaxSizeAcc() { return mMaxSizeAcc; }
    static math::Vector2f getMaxSize() { return mMaxSize; }
    static math::AngDeg getMaxDirAcc() { return mMaxDirAcc; }
    static math::AngDeg getMaxDir() { return mMaxDir; }

private:
    bool mIsLeft;
    math::Vector2f mSize;
    math::Vector2f mSizeAcc;
    math::AngDeg mDir;

    static const math::Vector2f mMaxSizeAcc;
    static const math::Vector2f mMinSize;
    static const math::Vector2f mMaxSize;
    static const math::AngDeg mMaxDirAcc;
    static const math::AngDeg mMaxDir;
    static const math::AngDeg mMinDir;
};

} // namespace task

#endif
