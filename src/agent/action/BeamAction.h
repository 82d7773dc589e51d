#ifndef ACTION_BEAMACTION_H
#define ACTION_BEAMACTION_H

#include "action/Action.h"
#include "math/TVector.h"

namespace action {

/** Moves the robot before kick-off: x, y and body direction. */
class BeamAction : public Action
{
public:
    explicit BeamAction(const math::Vector3f& pos) : mPos(pos) {}

    const math::Vector3f& pos() const { return mPos; }

    std::string command() const override;

private:
    math::Vector3f mPos;
};

} // namespace action

#endif
