#ifndef LORVANE_PERCEPTION_JOINTPERCEPTION_H
#define LORVANE_PERCEPTION_JOINTPERCEPTION_H

// Joint angles (degrees) and rates (degrees per second) by degree-of-freedom
// id, the id that the robot's joint sensor table gives for a sensor name (a
// universal joint's second axis is that id plus one). Names are looked up in
// the tables installed for the perceptors (core::BodyNames); the joints'
// stops come from the robot model once it is built.
//
// Filled from the HJ and UJ lists of each server message; rates come from
// the previous cycle, predictions from the joint speeds last sent. The same
// class holds the key poses of the key-frame engine, whose text form is a
// sequence of "NAME ANGLE\t" entries.

#include <istream>
#include <map>
#include <ostream>
#include <string>

#include <boost/container/flat_map.hpp>

#include <sexp.h>

#include "math/Angle.h"
#include "perception/BasicPerception.h"

namespace action {
class JointAction;
}

namespace perception {

/// one joint axis: its angle and rate
class Joint : public BasicPerception
{
public:
    Joint(math::AngDeg angle = 0.0f, math::AngDeg rate = 0.0f);
    /// from an angle list (ax A); the rate is 0
    explicit Joint(const sexp_t* angleNode);
    /// from an angle list and a rate list (rt R); the rate list may be null
    Joint(const sexp_t* angleNode, const sexp_t* rateNode);
    Joint(const Joint& other);
    Joint& operator=(const Joint& other);

    /// reads the angle from the second element of the list, rate 0; an
    /// angle that can't be read leaves angle and rate 0 and gives false
    virtual bool update(const sexp_t* angleNode);
    /// the same, then the rate from the second element of the rate list
    /// when there is one that reads (else 0)
    bool update(const sexp_t* angleNode, const sexp_t* rateNode);

    void setAngle(math::AngDeg angle) { mAngle = angle; }
    void setRate(math::AngDeg rate) { mRate = rate; }
    math::AngDeg angle() const { return mAngle; }
    math::AngDeg rate() const { return mRate; }

    /// the angle becomes its negative
    void angReverse() { mAngle = -mAngle; }
    /// adds to the angle, normalised to [-180, 180]
    Joint& operator+=(math::AngDeg delta);

private:
    math::AngDeg mAngle;
    math::AngDeg mRate;
};

/// "[ax ANGLE]"
std::ostream& operator<<(std::ostream& os, const Joint& joint);

class JointPerception : public BasicPerception
{
public:
    /// id -> joint, in id order; one sorted array (a message fills it in id
    /// order, and copies of a perception copy one block, not a node a joint)
    typedef boost::container::flat_map<unsigned int, Joint> TJointMap;
    typedef std::map<unsigned int, math::AngDeg> TJointAngleMap;

    JointPerception();
    JointPerception(const JointPerception& other);
    JointPerception& operator=(const JointPerception& other);

    /// the joint of that id, created with angle and rate 0 when absent
    Joint& operator[](unsigned int id);

    /// angle or rate of that id; 0 when absent (nothing is created)
    math::AngDeg jointAng(unsigned int id) const;
    math::AngDeg jointRate(unsigned int id) const;

    /// every angle of the map by id
    TJointAngleMap jointAngles() const;
    const TJointMap& jointMap() const { return mJointMap; }

    /// (HJ (n NAME) (ax A) [(rt R)]); node: the element after the tag
    bool updateHJ(const sexp_t* node);
    /// (UJ (n NAME) (ax1 A1) (ax2 A2)) or the long form with rt1 and rt2
    bool updateUJ(const sexp_t* node);

    /// node: a whole HJ or UJ list
    virtual bool update(const sexp_t* node);
    /// every complete HJ and UJ list of a message text
    bool update(const std::string& msg);

    /// rates from the previous perception over dt seconds; for dt not above
    /// 0 every joint takes the previous rate of its id
    void updateRate(const JointPerception& last, float dt);

    /// angles and rates after the joint speeds of jact have acted for t
    /// seconds; targets are held within the joints' stops (when a robot
    /// model is built). A joint that
    /// jact gives no speed keeps its angle with rate 0. A step time that is
    /// not a positive finite number moves nothing, sets every rate to 0 and
    /// gives false.
    bool predict(const action::JointAction& jact, float t);

    /// mirrors the pose between the left and the right limbs
    void exchange();

    /// angle 0 for every degree of freedom of the model
    void zero();

    /// key-pose text: every joint as sensor name, blank, angle and TAB, in
    /// increasing id order
    void writePose(std::ostream& os) const;
    /// reads key-pose text (names and angles separated by any whitespace)
    /// until the end of the stream. A name the model does not know is
    /// skipped with a diagnostic; a missing number sets angle 0 and ends
    /// the reading with the stream's fail state set.
    void readPose(std::istream& is);

private:
    /// the degree-of-freedom id of a joint sensor name, or -1
    static int sensorId(const std::string& name);

    TJointMap mJointMap;
};

std::ostream& operator<<(std::ostream& os, const JointPerception& joints);
std::istream& operator>>(std::istream& is, JointPerception& joints);

} // namespace perception

#endif // LORVANE_PERCEPTION_JOINTPERCEPTION_H
