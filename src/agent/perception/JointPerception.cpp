#include "perception/JointPerception.h"

#include "core/BodyNames.h"
#include "parser/SexpParser.h"

#include <iostream>
#include <string>

namespace perception {

using parser::SexpParser;

namespace {

// The float second element of a list such as (ax -12.5).
bool readListValue(const sexp_t* list, float& value)
{
    return SexpParser::isList(list) && list->list != nullptr &&
           SexpParser::parseValue(list->list->next, value);
}

} // namespace

bool Joint::update(const sexp_t* angle)
{
    return update(angle, nullptr);
}

bool Joint::update(const sexp_t* angle, const sexp_t* rate)
{
    float a = 0;
    if (!readListValue(angle, a)) {
        mAngle = 0;
        mRate = 0;
        return false;
    }
    mAngle = a;
    float r = 0;
    mRate = readListValue(rate, r) ? r : 0;
    return true;
}

math::AngDeg JointPerception::jointAng(unsigned int id) const
{
    TJointMap::const_iterator it = mJointMap.find(id);
    return it == mJointMap.end() ? 0 : it->second.angle();
}

math::AngDeg JointPerception::jointRate(unsigned int id) const
{
    TJointMap::const_iterator it = mJointMap.find(id);
    return it == mJointMap.end() ? 0 : it->second.rate();
}

bool JointPerception::updateHJ(const sexp_t* sexp)
{
    std::string name;
    if (!SexpParser::parseGivenValue(sexp, "n", name)) {
        std::cerr << "can not get the HJ name!\n";
        return false;
    }
    const int id = core::BodyNames::findSensorIdByName(core::BodyNames::current().jointSensors, name);
    if (id < 0) {
        std::cerr << "unknown the HJ name!" << name << "\n";
        return false;
    }
    const sexp_t* angle = sexp->next;
    Joint j;
    j.update(angle, angle != nullptr ? angle->next : nullptr);
    mJointMap[static_cast<unsigned int>(id)] = j;
    return true;
}

bool JointPerception::updateUJ(const sexp_t* sexp)
{
    std::string name;
    if (!SexpParser::parseGivenValue(sexp, "n", name)) {
        std::cerr << "can not get the UJ name!\n";
        return false;
    }
    const int id = core::BodyNames::findSensorIdByName(core::BodyNames::current().jointSensors, name);
    if (id < 0) {
        std::cerr << "unknown the UJ name!" << name << "\n";
        return false;
    }
    const sexp_t* l1 = sexp->next;
    const sexp_t* l2 = l1 != nullptr ? l1->next : nullptr;
    const sexp_t* l3 = l2 != nullptr ? l2->next : nullptr;
    const sexp_t* l4 = l3 != nullptr ? l3->next : nullptr;
    Joint j1;
    Joint j2;
    if (l3 != nullptr) {
        j1.update(l1, l2);
        j2.update(l3, l4);
    } else {
        j1.update(l1);
        j2.update(l2);
    }
    mJointMap[static_cast<unsigned int>(id)] = j1;
    mJointMap[static_cast<unsigned int>(id) + 1] = j2;
    return true;
}

bool JointPerception::update(const sexp_t* sexp)
{
    if (!SexpParser::isList(sexp) || sexp->list == nullptr || !SexpParser::isVal(sexp->list)) {
        return true;
    }
    const char c = sexp->list->val[0];
    if (c == 'H') {
        updateHJ(sexp->list->next);
        return true;
    }
    if (c == 'U') {
        updateUJ(sexp->list->next);
        return true;
    }
    return false;
}

void JointPerception::updateRate(const JointPerception& last, float dt)
{
    for (auto& j : mJointMap) {
        if (dt > 0) {
            const float k = 1.0f / dt;
            j.second.setRate(math::calClipAng(j.second.angle(), last.jointAng(j.first)) * k);
        } else {
            j.second.setRate(last.jointRate(j.first));
        }
    }
}

bool JointPerception::predict(const action::JointAction&, float)
{
    return true;
}

std::ostream& operator<<(std::ostream& os, const JointPerception& jp)
{
    const core::BodyNames::TSensorNameIdMap& names = core::BodyNames::current().jointSensors;
    for (const auto& j : jp.jointMap()) {
        os << core::BodyNames::findSensorNameById(names, j.first) << ' ' << j.second.angle() << '\t';
    }
    return os;
}

} // namespace perception
