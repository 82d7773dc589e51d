#ifndef TASK_STEPSLOW_H
#define TASK_STEPSLOW_H

// One step of the slow walk: as task::Step with smaller limits, a fixed
// duration of 0.2 s, no special gaits and all sub-steps, the landing one
// included, made of task::SwingFootSlow. Frames and units as in
// task/Step.h. Think thread only.

#include "task/Step.h"

namespace task {

class StepSlow : public StepBase
{
public:
    typedef boost::shared_ptr<const StepSlow> TConstStepPtr;

    StepSlow(bool isLeft, const math::Vector2f& size, math::AngDeg dir, TConstStepPtr preStep, float bodyHeight,
             Task* primary);

    static const math::Vector2f& getMaxSizeAcc() { return mMaxSizeAcc; }
    static math::Vector2f getMaxSize() { return mMaxSize; }
    static math::AngDeg getMaxDirAcc() { return mMaxDirAcc; }
    static math::AngDeg getMaxDir() { return mMaxDir; }

private:
    static const math::Vector2f mMaxSizeAcc;
    static const math::Vector2f mMinSize;
    static const math::Vector2f mMaxSize;
    static const math::AngDeg mMaxDirAcc;
    static const math::AngDeg mMaxDir;
    static const math::AngDeg mMinDir;
};

} // namespace task

#endif
