#ifndef TASK_MOVEFOOT_H
#define TASK_MOVEFOOT_H

// A leg motion that places one foot (the moving foot) and keeps the other
// at its standard place. Frames and units as in task/LowerLimbsMotion.h.

#include "task/LowerLimbsMotion.h"

#include "math/TVector.h"

namespace task {

class MoveFoot : public LowerLimbsMotion
{
public:
    /**
     * The moving foot (left when @p isLeft) turned by @p ang about z at
     * @p p from its standard place, the other foot unturned at its standard
     * place, both on the ground plus their heights; the body target is left
     * to the subclass.
     */
    MoveFoot(bool isLeft, const math::Vector3f& p, math::AngDeg ang, float duration, Task* primary);
    /** Only the standing foot (the right one when @p isLeft) at its standard place. */
    MoveFoot(bool isLeft, float duration, Task* primary);

    bool isLeft() const { return mIsLeft; }

    static void setPitchRatio(const math::Vector2f& r) { mPitchRatio = r; }
    static const math::Vector2f& getPitchRatio() { return mPitchRatio; }

protected:
    /** The target of the moving foot. */
    math::TransMatrixf& movingFoot() { return mIsLeft ? mDesiredFootL : mDesiredFootR; }
    /**
     * The targets of a swing phase once the feet are placed: the body faces
     * the bisector of the two foot yaws, pitched -10 degrees, at
     * @p bodyHeight above the mid-point of the feet; on a forward step
     * (@p forward > 0) the moving foot is tilted about its own x by
     * @p rotateFoot degrees.
     */
    void setSwingTargets(float forward, math::AngDeg rotateFoot, float bodyHeight);

    /// the left foot moves
    bool mIsLeft;
    /// kept with the motion; not used by it
    math::TransMatrixf mTarget;

private:
    static math::Vector2f mPitchRatio;
};

} // namespace task

#endif
