#include "perception/JointPerception.h"

#include "perception/Diagnostics.h"

#include <cstdlib>

#include <cerrno>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "action/JointAction.h"
#include "core/BodyNames.h"
#include "parser/SexpParser.h"
#include "perception/MessageReader.h"
#include "perception/SensorReading.h"
#include "robot/Robot.h"
#include "robot/humanoid/Humanoid.h"

namespace perception {

namespace {

/// the joint sensor names of the robot, as installed for the perceptors
const core::BodyNames::TSensorNameIdMap& jointSensors()
{
    return core::BodyNames::current().jointSensors;
}

const std::string& sensorName(unsigned int id)
{
    return core::BodyNames::findSensorNameById(jointSensors(), id);
}

/// the float second element of a list such as (ax A); false for a node
/// that is not a list, a list without a second element, or a value that
/// is not a finite number
bool readListValue(const sexp_t* node, float& value)
{
    if (node == nullptr || node->ty != SEXP_LIST || node->list == nullptr)
        return false;
    float v = 0.0f;
    if (!parser::SexpParser::parseValue(node->list->next, v) || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

const sexp_t* nextOf(const sexp_t* node)
{
    return node != nullptr ? node->next : nullptr;
}

/// one row of the left/right mirror: the two ids swap, and a roll or yaw
/// joint also changes sign (its axis is mirrored onto the opposite one)
struct MirrorPair
{
    unsigned int a;
    unsigned int b;
    bool negate;
};

const MirrorPair MIRROR_PAIRS[] = {
    {2, 6, false},  {3, 7, true},    {4, 8, true},    {5, 9, true},    {10, 16, false},
    {11, 17, true}, {12, 18, false}, {13, 19, false}, {14, 20, false}, {15, 21, true},
};

} // namespace

// ---------------------------------------------------------------- Joint

Joint::Joint(math::AngDeg angle, math::AngDeg rate) : mAngle(angle), mRate(rate) {}

Joint::Joint(const sexp_t* angleNode) : mAngle(0.0f), mRate(0.0f)
{
    update(angleNode);
}

Joint::Joint(const sexp_t* angleNode, const sexp_t* rateNode) : mAngle(0.0f), mRate(0.0f)
{
    update(angleNode, rateNode);
}

Joint::Joint(const Joint& other) : BasicPerception(other), mAngle(other.mAngle), mRate(other.mRate) {}

Joint& Joint::operator=(const Joint& other)
{
    mAngle = other.mAngle;
    mRate = other.mRate;
    return *this;
}

bool Joint::update(const sexp_t* angleNode)
{
    mRate = 0.0f;
    float angle = 0.0f;
    if (!readListValue(angleNode, angle)) {
        mAngle = 0.0f;
        return false;
    }
    mAngle = angle;
    return true;
}

bool Joint::update(const sexp_t* angleNode, const sexp_t* rateNode)
{
    if (!update(angleNode))
        return false;
    float rate = 0.0f;
    if (rateNode != nullptr && readListValue(rateNode, rate))
        mRate = rate;
    return true;
}

Joint& Joint::operator+=(math::AngDeg delta)
{
    mAngle = math::normalizeAngle(mAngle + delta);
    return *this;
}

std::ostream& operator<<(std::ostream& os, const Joint& joint)
{
    return os << "[ax " << joint.angle() << ']';
}

// ------------------------------------------------------- JointPerception

JointPerception::JointPerception() {}

JointPerception::JointPerception(const JointPerception& other) : BasicPerception(other), mJointMap(other.mJointMap)
{}

JointPerception& JointPerception::operator=(const JointPerception& other)
{
    mJointMap = other.mJointMap;
    return *this;
}

Joint& JointPerception::operator[](unsigned int id)
{
    return mJointMap[id];
}

math::AngDeg JointPerception::jointAng(unsigned int id) const
{
    const TJointMap::const_iterator it = mJointMap.find(id);
    return it == mJointMap.end() ? 0.0f : it->second.angle();
}

math::AngDeg JointPerception::jointRate(unsigned int id) const
{
    const TJointMap::const_iterator it = mJointMap.find(id);
    return it == mJointMap.end() ? 0.0f : it->second.rate();
}

JointPerception::TJointAngleMap JointPerception::jointAngles() const
{
    TJointAngleMap angles;
    for (TJointMap::const_iterator it = mJointMap.begin(); it != mJointMap.end(); ++it)
        angles[it->first] = it->second.angle();
    return angles;
}

int JointPerception::sensorId(const std::string& name)
{
    return core::BodyNames::findSensorIdByName(jointSensors(), name);
}

bool JointPerception::updateHJ(const sexp_t* node)
{
    const int id = readSensorId(node, jointSensors(), "can not get the HJ name!\n", "unknown the HJ name!");
    if (id < 0)
        return false;
    const sexp_t* angleNode = node->next;
    if (mJointMap.empty())
        mJointMap.reserve(jointSensors().size()); // room for every joint of the body at once
    mJointMap[static_cast<unsigned int>(id)] = Joint(angleNode, nextOf(angleNode));
    return true;
}

bool JointPerception::updateUJ(const sexp_t* node)
{
    const int id = readSensorId(node, jointSensors(), "can not get the UJ name!\n", "unknown the UJ name!");
    if (id < 0)
        return false;
    const sexp_t* l1 = node->next;
    const sexp_t* l2 = nextOf(l1);
    const sexp_t* l3 = nextOf(l2);
    const sexp_t* l4 = nextOf(l3);

    const unsigned int id1 = static_cast<unsigned int>(id);
    if (l3 != nullptr) {
        // (ax1 A1) (rt1 R1) (ax2 A2) (rt2 R2)
        mJointMap[id1] = Joint(l1, l2);
        mJointMap[id1 + 1] = Joint(l3, l4);
    } else {
        // (ax1 A1) (ax2 A2)
        mJointMap[id1] = Joint(l1);
        mJointMap[id1 + 1] = Joint(l2);
    }
    return true;
}

bool JointPerception::update(const sexp_t* node)
{
    if (node == nullptr || node->ty != SEXP_LIST || node->list == nullptr || node->list->ty != SEXP_VALUE ||
        node->list->val == nullptr)
        return true;
    const sexp_t* rest = node->list->next;
    switch (node->list->val[0]) {
    case 'H':
        updateHJ(rest);
        return true;
    case 'U':
        updateUJ(rest);
        return true;
    default:
        return false;
    }
}

bool JointPerception::update(const std::string& msg)
{
    // the perception record's reader, which copes with quotes in texts
    DiagnosticBudget budget;
    MessageReader reader(msg);
    while (sexp_t* sx = reader.next()) {
        update(sx);
        destroy_sexp(sx);
    }
    return true;
}

void JointPerception::updateRate(const JointPerception& last, float dt)
{
    if (dt > 0.0f) {
        const float k = 1.0f / dt;
        if (std::isfinite(k)) {
            for (TJointMap::iterator it = mJointMap.begin(); it != mJointMap.end(); ++it)
                it->second.setRate(math::calClipAng(it->second.angle(), last.jointAng(it->first)) * k);
            return;
        }
    }
    for (TJointMap::iterator it = mJointMap.begin(); it != mJointMap.end(); ++it)
        it->second.setRate(last.jointRate(it->first));
}

bool JointPerception::predict(const action::JointAction& jact, float t)
{
    const bool usable = t > 0.0f && std::isfinite(t) && std::isfinite(1.0f / t);
    if (!usable) {
        for (TJointMap::iterator it = mJointMap.begin(); it != mJointMap.end(); ++it)
            it->second.setRate(0.0f);
        return false;
    }

    const float k = 1.0f / t;

    // targets of the joints with a commanded speed, held within the stops
    TJointAngleMap targets;
    for (TJointMap::const_iterator it = mJointMap.begin(); it != mJointMap.end(); ++it) {
        math::AngDeg speed = 0.0f;
        if (jact.getDegree(it->first, speed))
            targets[it->first] = speed * t + it->second.angle();
    }
    TJointAngleMap restricted = targets;
    if (const robot::humanoid::Humanoid* model = robot::humanoid::Humanoid::loaded())
        model->restricJointAngles(restricted);

    for (TJointMap::iterator it = mJointMap.begin(); it != mJointMap.end(); ++it) {
        if (targets.find(it->first) == targets.end()) {
            // no speed was sent for this joint: it stays where it is
            it->second.setRate(0.0f);
            continue;
        }
        const math::AngDeg oldAngle = it->second.angle();
        const math::AngDeg newAngle = restricted[it->first];
        it->second.setAngle(newAngle);
        it->second.setRate(math::calClipAng(newAngle, oldAngle) * k);
    }
    return true;
}

void JointPerception::exchange()
{
    for (const MirrorPair& pair : MIRROR_PAIRS) {
        // both in the table before either is held: adding a joint moves the others
        (*this)[pair.a];
        (*this)[pair.b];
        Joint& a = (*this)[pair.a];
        Joint& b = (*this)[pair.b];
        const Joint swapped = a;
        a = b;
        b = swapped;
        if (pair.negate) {
            a.angReverse();
            b.angReverse();
        }
    }
}

void JointPerception::zero()
{
    unsigned int dof = 0;
    if (const robot::humanoid::Humanoid* model = robot::humanoid::Humanoid::loaded()) {
        dof = model->degreeOfFreedom();
    } else {
        // without a built model, every id that a joint sensor has
        for (core::BodyNames::TSensorNameIdMap::const_iterator it = jointSensors().begin();
             it != jointSensors().end(); ++it)
            dof = std::max(dof, it->second + 1);
    }
    for (unsigned int id = 0; id < dof; ++id)
        mJointMap[id].setAngle(0.0f);
}

void JointPerception::writePose(std::ostream& os) const
{
    for (TJointMap::const_iterator it = mJointMap.begin(); it != mJointMap.end(); ++it)
        os << sensorName(it->first) << ' ' << it->second.angle() << '\t';
}

namespace {

// A key-pose angle: the whole word is a finite number.
bool readPoseAngle(const std::string& word, float& angle)
{
    errno = 0;
    char* end = nullptr;
    const float v = std::strtof(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v))
        return false;
    angle = v;
    return true;
}

} // namespace

void JointPerception::readPose(std::istream& is)
{
    std::string name;
    std::string next; // a word read where an angle belonged: the next entry's name
    for (;;) {
        if (next.empty()) {
            if (is.good())
                is >> std::ws;
            if (!is.good())
                break; // end of text
            if (!(is >> name))
                break;
        } else {
            name.swap(next);
            next.clear();
        }
        // an angle that can't be read is stored as 0, and the reading goes on
        float angle = 0.0f;
        std::string word;
        if (is.good())
            is >> std::ws;
        if (is.good() && (is >> word) && !readPoseAngle(word, angle))
            next = word;
        const int id = sensorId(name);
        if (id < 0) {
            diag() << "[WARNING] key pose names an unknown joint: " << name << std::endl;
        } else {
            mJointMap[static_cast<unsigned int>(id)].setAngle(angle);
        }
    }
}

std::ostream& operator<<(std::ostream& os, const JointPerception& joints)
{
    joints.writePose(os);
    return os;
}

std::istream& operator>>(std::istream& is, JointPerception& joints)
{
    joints.readPose(is);
    return is;
}

} // namespace perception
