/*
 * Keeps joint speeds by degree-of-freedom id in radians per second and writes them as effector
 * commands. Each effector's name comes from the current core::BodyNames tables. A universal joint
 * takes two consecutive ids: the table entry's id and the one above it.
 */
#include "action/JointAction.h"

#include "core/BodyNames.h"

namespace action {

JointAction::JointAction()
{
    fill(0.0f);
}

void JointAction::set(unsigned int id, math::AngDeg speed)
{
    // Ids 0 and 1 are left to set4Search, so the constructor and fill never overwrite a head
    // speed.
    if (id > 1) {
        mJointMap[id] = math::deg2Rad(speed);
    }
}

void JointAction::set4Search(unsigned int id, math::AngDeg speed)
{
    if (id <= 1) {
        mJointMap[id] = math::deg2Rad(speed);
    }
}

void JointAction::fill(float speed)
{
    const core::BodyNames& names = core::BodyNames::current();
    for (const auto& e : names.hingeJointEffectors) {
        set(e.first, speed);
    }
    // The table id is the first axis and id + 1 the second, so an entry with id 6 sets ids 6 and
    // 7.
    for (const auto& e : names.universalJointEffectors) {
        set(e.first, speed);
        set(e.first + 1, speed);
    }
}

bool JointAction::get(unsigned int id, math::AngDeg& speed) const
{
    TJointMap::const_iterator it = mJointMap.find(id);
    if (it == mJointMap.end()) {
        return false;
    }
    speed = it->second;
    return true;
}

bool JointAction::getDegree(unsigned int id, math::AngDeg& speed) const
{
    if (!get(id, speed)) {
        return false;
    }
    speed = math::rad2Deg(speed);
    return true;
}

std::string JointAction::command() const
{
    const core::BodyNames& names = core::BodyNames::current();
    std::string text;
    for (const auto& e : names.hingeJointEffectors) {
        TJointMap::const_iterator it = mJointMap.find(e.first);
        if (it != mJointMap.end()) {
            text += "(" + e.second + " " + formatNumber(it->second) + ")";
        }
    }
    for (const auto& e : names.universalJointEffectors) {
        TJointMap::const_iterator a1 = mJointMap.find(e.first);
        TJointMap::const_iterator a2 = mJointMap.find(e.first + 1);
        const bool has1 = a1 != mJointMap.end();
        const bool has2 = a2 != mJointMap.end();
        if (!has1 && !has2) {
            continue;
        }
        // A universal effector is written when either axis has a speed, and the missing axis goes
        // out as 0.
        text += "(" + e.second + " " + (has1 ? formatNumber(a1->second) : std::string("0")) + " " +
                (has2 ? formatNumber(a2->second) : std::string("0")) + ")";
    }
    return text;
}

} // namespace action
