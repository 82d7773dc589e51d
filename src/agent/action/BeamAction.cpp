/*
 * Writes the beam command from x, y and direction via formatNumber.
 */
#include "action/BeamAction.h"

namespace action {

std::string BeamAction::command() const
{
    return "(beam " + formatNumber(mPos[0]) + " " + formatNumber(mPos[1]) + " " + formatNumber(mPos[2]) + ")";
}

} // namespace action
