#ifndef ACTION_JOINTACTION_H
#define ACTION_JOINTACTION_H

#include "action/Action.h"
#include "math/Angle.h"

#include <map>

namespace action {

/**
 * Joint speeds by degree-of-freedom id, stored in radians per second. The
 * head joints (ids 0 and 1) are written only by set4Search. The effector
 * names come from the robot model's tables (core::BodyNames).
 */
class JointAction : public Action
{
public:
    typedef std::map<unsigned int, float> TJointMap;

    /** Every non-head joint of the model at speed 0 (as fill(0)). */
    JointAction();

    /** Stores @p speed (degrees per second) for ids above 1; ignores ids 0 and 1. */
    void set(unsigned int id, math::AngDeg speed);

    /** Stores @p speed (degrees per second) for ids 0 and 1 only. */
    void set4Search(unsigned int id, math::AngDeg speed);

    /** set() with @p speed for every non-head axis of the model's effectors. */
    void fill(float speed);

    /** The speed in radians per second; false (output untouched) when the id has none. */
    bool get(unsigned int id, math::AngDeg& speed) const;

    /** As get(), in degrees per second. */
    bool getDegree(unsigned int id, math::AngDeg& speed) const;

    const TJointMap& jointMap() const { return mJointMap; }

    std::string command() const override;

private:
    TJointMap mJointMap;
};

} // namespace action

#endif
