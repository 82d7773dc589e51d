#ifndef PERCEPTION_JOINTPERCEPTION_H
#define PERCEPTION_JOINTPERCEPTION_H

// STAND-IN for the joint perception: reads HJ and UJ lists into angles and
// rates by degree-of-freedom id and derives rates between two records. The
// full joint perception (prediction, mirroring, key-pose text) replaces this
// file.

#include "perception/BasicPerception.h"
#include "math/Angle.h"

#include <map>
#include <ostream>

namespace action {
class JointAction;
}

namespace perception {

/** One joint's reading. */
class Joint : public BasicPerception
{
public:
    explicit Joint(math::AngDeg angle = 0, math::AngDeg rate = 0) : mAngle(angle), mRate(rate) {}

    /** The angle list; the rate becomes 0. */
    bool update(const sexp_t* angle) override;

    /** The angle list and the rate list (which may be absent). */
    bool update(const sexp_t* angle, const sexp_t* rate);

    math::AngDeg angle() const { return mAngle; }
    math::AngDeg rate() const { return mRate; }
    void setAngle(math::AngDeg a) { mAngle = a; }
    void setRate(math::AngDeg r) { mRate = r; }

private:
    math::AngDeg mAngle;
    math::AngDeg mRate;
};

/** Angles and rates of every joint axis by degree-of-freedom id. */
class JointPerception : public BasicPerception
{
public:
    typedef std::map<unsigned int, Joint> TJointMap;

    Joint& operator[](unsigned int id) { return mJointMap[id]; }

    /** The angle of @p id, 0 when the map has none. */
    math::AngDeg jointAng(unsigned int id) const;

    /** The rate of @p id, 0 when the map has none. */
    math::AngDeg jointRate(unsigned int id) const;

    const TJointMap& jointMap() const { return mJointMap; }

    /** (HJ (n NAME) (ax A) [(rt R)]), from the element after the tag. */
    bool updateHJ(const sexp_t* sexp);

    /** (UJ (n NAME) (ax1 A1) [(rt1 R1)] (ax2 A2) [(rt2 R2)]), from the element after the tag. */
    bool updateUJ(const sexp_t* sexp);

    /** A whole HJ or UJ list. */
    bool update(const sexp_t* sexp) override;

    /** Rates from the previous record over @p dt seconds. */
    void updateRate(const JointPerception& last, float dt);

    /** STAND-IN: the prediction from a joint command is not made yet; always true. */
    bool predict(const action::JointAction& jact, float t);

private:
    TJointMap mJointMap;
};

std::ostream& operator<<(std::ostream& os, const JointPerception& jp);

} // namespace perception

#endif
