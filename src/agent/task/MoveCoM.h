#ifndef TASK_MOVECOM_H
#define TASK_MOVECOM_H

// Moves the body over the feet while the feet stay: the torso to a target
// position in the origin frame (see task/LowerLimbsMotion.h). Until it
// starts, a leaf before it blends into its constructor targets (feet at
// their standard places); at its first cycle it takes its targets from the
// present posture.

#include "task/LowerLimbsMotion.h"

#include "math/TVector.h"

namespace task {

class MoveCoM : public LowerLimbsMotion
{
public:
    /** The torso to @p target (origin frame, metres) in @p duration seconds. */
    MoveCoM(const math::Vector3f& target, float duration, Task* primary);

    /** At the first call, fixes the targets from the present posture. */
    void updateSubTaskList() override;

    bool isStarted() const { return mIsStarted; }

private:
    /// target position of the torso
    math::Vector3f mTarget;
    /// the targets have been fixed from the present posture
    bool mIsStarted;
};

} // namespace task

#endif
