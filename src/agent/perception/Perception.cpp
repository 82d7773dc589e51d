/*
 * Builds one cycle's perception record from a server message and carries it forward in time. parse
 * walks the message's top-level lists and hands each one, by its leading atom, to the perceptor
 * that reads it. Vision and touch are rebuilt for each list, the other perceptors are updated in
 * place, and heard messages that read are appended. update then derives joint rates from the
 * previous record, and predict moves the record forward under an action.
 */
#include "perception/Perception.h"

#include "perception/Diagnostics.h"

#include "action/Actions.h"
#include "action/JointAction.h"
#include "parser/SexpHolder.h"
#include "perception/MessageReader.h"

#include <cstring>
#include <iostream>

namespace perception {

using parser::SexpHolder;

Perception::Perception() {}

Perception::Perception(const std::string& msg)
{
    parse(msg);
}

void Perception::parse(const std::string& msg)
{
    DiagnosticBudget budget;
    MessageReader reader(msg);
    for (sexp_t* s = reader.next(); s != nullptr; s = reader.next()) {
        SexpHolder holder(s);
        // A list not headed by an atom has no tag to dispatch on, so it is skipped without a
        // diagnostic.
        if (s->ty != SEXP_LIST || s->list == nullptr || s->list->ty != SEXP_VALUE || s->list->val == nullptr) {
            continue;
        }
        const char* tag = s->list->val;
        const sexp_t* body = s->list->next;
        bool ok = true;
        if (std::strcmp(tag, "HJ") == 0) {
            ok = mJoints.updateHJ(body);
        } else if (std::strcmp(tag, "UJ") == 0) {
            ok = mJoints.updateUJ(body);
        } else if (std::strcmp(tag, "TCH") == 0) {
            // Touch and vision start from a fresh object for each list, so a message's later list
            // of the same tag replaces the earlier one.
            mTouch.reset(new Touch());
            ok = mTouch->update(body);
        } else if (std::strcmp(tag, "FRP") == 0) {
            ok = mForceResistance.update(body);
        } else if (std::strcmp(tag, "See") == 0) {
            mVision.reset(new Vision());
            ok = mVision->update(body);
        } else if (std::strcmp(tag, "time") == 0) {
            ok = mTime.update(body);
        } else if (std::strcmp(tag, "GYR") == 0) {
            ok = mGyroRate.update(body);
        } else if (std::strcmp(tag, "ACC") == 0) {
            ok = mAccelerometer.update(body);
        } else if (std::strcmp(tag, "GS") == 0) {
            ok = mGameSate.update(body);
        } else if (std::strcmp(tag, "hear") == 0) {
            // A hear list that fails to read is dropped quietly, because ok stays true.
            boost::shared_ptr<Hear> h(new Hear());
            if (h->update(body)) {
                mHear.push_back(h);
            }
        } else {
            diag() << " Perception unknow name: " << tag << std::endl;
        }
        if (!ok) {
            diag() << " Perception update failed: " << tag << std::endl;
        }
    }
}

bool Perception::isEnoughFlags() const
{
    return mVision && mVision->isEnoughFlags();
}

bool Perception::update(const Perception& last)
{
    // Example: 10.04 after 10.02 gives dt 0.02. An equal, older or NaN time fails the test below
    // and leaves the joints untouched.
    const float dt = mTime.now() - last.mTime.now();
    if (!(dt > 0)) {
        return false;
    }
    mJoints.updateRate(last.mJoints, dt);
    return true;
}

bool Perception::predict(boost::shared_ptr<const action::Action> act, float t, bool advanceTime)
{
    if (advanceTime) {
        // Time moves only at the outermost call. The parts of a composite action are predicted
        // with advanceTime false, so t is added once.
        mTime.now() += t;
        mTime.step() = t;
    }
    if (const action::Actions* acts = dynamic_cast<const action::Actions*>(act.get())) {
        for (const auto& a : acts->get()) {
            if (!predict(a, t, false)) {
                return false;
            }
        }
    } else if (const action::JointAction* jact = dynamic_cast<const action::JointAction*>(act.get())) {
        return mJoints.predict(*jact, t);
    }
    // Any other action type leaves the record unchanged and counts as success.
    return true;
}

std::ostream& operator<<(std::ostream& os, const Perception& p)
{
    // Hearing and game state are not printed.
    os << p.time() << "\n";
    if (p.vision()) {
        os << *p.vision() << "\n";
    }
    os << p.joints() << "\n" << p.gyroRate() << "\n" << p.accelerometer() << "\n";
    if (p.touch()) {
        os << *p.touch() << "\n";
    }
    return os << p.forceResistance() << "\n";
}

} // namespace perception
