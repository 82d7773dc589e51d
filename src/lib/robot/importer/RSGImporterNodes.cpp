// Scene nodes: the class names that "nd" accepts, the device made for each,
// and the functions that configure the devices.

#include "robot/importer/RSGImporter.h"
#include "robot/importer/SexpNodes.h"

#include "robot/device/Body.h"
#include "robot/device/Device.h"
#include "robot/device/Transform.h"
#include "robot/device/collider/Collider.h"
#include "robot/device/effector/Effector.h"
#include "robot/device/joint/Joint.h"
#include "robot/device/sensor/Sensor.h"

#include <cstring>
#include <memory>
#include <set>
#include <type_traits>
#include <typeinfo>

namespace robot {
namespace importer {

using namespace robot::device;
using namespace sexp_nodes;

namespace {

// Classes of the simulator that the agent does not model: the node and its
// whole body are passed over.
const std::set<std::string>& passedOver()
{
    // Checked after alias, so "Cylinder" and "Capsule" (both mapped to "CCylinder") are passed
    // over too.
    static const std::set<std::string> names = {
        "SingleMatNode", "CCylinder", "Box", "Sphere", "TouchPerceptorHandler", "AgentCollisionHandler"};
    return names;
}

std::string alias(const std::string& name)
{
    if (name == "RigidBody")
        return "Body";
    if (name == "Cylinder" || name == "Capsule")
        return "CCylinder";
    if (name == "CapsuleCollider")
        return "CCylinderCollider";
    return name;
}

// Setters of a device class by name, for RSGImporter::callSetter.
template <class D>
using TFlagSetters = std::map<std::string, void (D::*)(bool)>;
template <class D>
using TFloatSetters = std::map<std::string, void (D::*)(float)>;
// The setters take a const reference; callSetter decays V so the argument is read into a plain
// local Vector3f.
template <class D>
using TVectorSetters = std::map<std::string, void (D::*)(const math::Vector3f&)>;

} // namespace

const std::map<std::string, RSGImporter::TImportFunc>& RSGImporter::deviceClasses()
{
    // Built once, on the first call. Several scene names map to differently named types, e.g.
    // "HingeEffector" to HingeJointEffector and each "...Perceptor" to a sensor class.
    static const std::map<std::string, TImportFunc> classes = {
        {"Space", &RSGImporter::importDevice<Space>},
        {"Transform", &RSGImporter::importDevice<Transform>},
        {"AgentAspect", &RSGImporter::importDevice<AgentAspect>},
        {"AgentState", &RSGImporter::importDevice<AgentState>},
        {"InitEffector", &RSGImporter::importDevice<effector::InitEffector>},
        {"SingleMatInitEffector", &RSGImporter::importDevice<effector::SingleMatInitEffector>},
        {"StaticMeshInitEffector", &RSGImporter::importDevice<effector::StaticMeshInitEffector>},
        {"BeamEffector", &RSGImporter::importDevice<effector::BeamEffector>},
        {"SayEffector", &RSGImporter::importDevice<effector::SayEffector>},
        {"AgentSyncEffector", &RSGImporter::importDevice<effector::AgentSyncEffector>},
        {"UniversalJointEffector", &RSGImporter::importDevice<effector::UniversalJointEffector>},
        {"HingeEffector", &RSGImporter::importDevice<effector::HingeJointEffector>},
        {"Body", &RSGImporter::importDevice<Body>},
        {"DragController", &RSGImporter::importDevice<DragController>},
        {"BoxCollider", &RSGImporter::importDevice<collider::BoxCollider>},
        {"SphereCollider", &RSGImporter::importDevice<collider::SphereCollider>},
        {"CCylinderCollider", &RSGImporter::importDevice<collider::CCylinderCollider>},
        {"TransformCollider", &RSGImporter::importDevice<collider::TransformCollider>},
        {"ContactJointHandler", &RSGImporter::importDevice<collider::ContactJointHandler>},
        {"HingeJoint", &RSGImporter::importDevice<joint::HingeJoint>},
        {"FixedJoint", &RSGImporter::importDevice<joint::FixedJoint>},
        {"UniversalJoint", &RSGImporter::importDevice<joint::UniversalJoint>},
        {"TimePerceptor", &RSGImporter::importDevice<sensor::TimeSensor>},
        {"GameStatePerceptor", &RSGImporter::importDevice<sensor::GameStateSensor>},
        {"HearPerceptor", &RSGImporter::importDevice<sensor::HearSensor>},
        {"GyroRatePerceptor", &RSGImporter::importDevice<sensor::GyroRateSensor>},
        {"Accelerometer", &RSGImporter::importDevice<sensor::AccelerometerSensor>},
        {"VisionPerceptor", &RSGImporter::importDevice<sensor::VisionSensor>},
        {"RestrictedVisionPerceptor", &RSGImporter::importDevice<sensor::RestrictedVisionSensor>},
        {"UniversalJointPerceptor", &RSGImporter::importDevice<sensor::UniversalJointSensor>},
        {"HingePerceptor", &RSGImporter::importDevice<sensor::HingeJointSensor>},
        {"ForceResistancePerceptor", &RSGImporter::importDevice<sensor::ForceResistanceSensor>},
        {"Camera", &RSGImporter::importDevice<sensor::Camera>},
        {"ObjectState", &RSGImporter::importDevice<ObjectState>},
    };
    return classes;
}

bool RSGImporter::importNode(const sexp_t* args, const TDefinesMap& defs, const TNodePtr& parent)
{
    // The body of an nd is its class name followed by its statements.
    if (!isAtom(args)) {
        fail("unknow node name formate.");
    }
    const std::string name = alias(args->val);
    // A passed-over class returns before its body is read, so nothing inside it, nested nodes
    // included, is imported.
    if (passedOver().count(name) != 0) {
        return true;
    }
    const std::map<std::string, TImportFunc>& classes = deviceClasses();
    const std::map<std::string, TImportFunc>::const_iterator it = classes.find(name);
    if (it == classes.end()) {
        fail("can not create " + name);
    }
    // Calls the importDevice instantiation through the member pointer, with the statements that
    // follow the class name.
    return (this->*(it->second))(args->next, defs, parent);
}

template <class T>
bool RSGImporter::importDevice(const sexp_t* body, TDefinesMap defs, const TNodePtr& parent)
{
    NestingGuard guard(mNesting, "nodes");
    std::shared_ptr<T> dev = std::make_shared<T>();
    TNodePtr node = device::TDeviceNode::create(dev);
    // The node joins the tree before its body is read, so a failure in the body leaves it, with
    // whatever children were made, in the tree.
    parent->addChild(node);
    // Every nested node overwrites mCurrentNode. After a child nd it points at that child (or
    // deeper), not back at this node, which matters for attach paths.
    mCurrentNode = node;

    for (const sexp_t* s = body; s != nullptr; s = s->next) {
        if (!isList(s)) {
            fail("unknow formate for class Device.");
        }
        const sexp_t* what = s->list;
        if (!isAtom(what)) {
            fail("unknow function formate for class Device.");
        }
        std::string name(what->val);
        const sexp_t* args = what->next;
        // Only these three statements are structural; any other name is a function call on the
        // device.
        if (name == "nd") {
            if (!importNode(args, defs, node))
                return false;
        } else if (name == "importScene") {
            if (!importScene(args, defs, node))
                return false;
        } else if (name == "def") {
            if (!define(args, defs))
                return false;
        } else {
            // Renamed before dispatch so the invoke overloads handle only one spelling.
            if (name == "setCapsuleTotal") {
                name = "setCappedCylinderTotal";
            } else if (name == "CapsuleCollider") {
                name = "CCylinderCollider";
            }
            // The overload is chosen by the static type T. Each overload passes names it does not
            // know to its base's overload. The class name in the message comes from typeid name(),
            // whose form is implementation-defined.
            if (!invoke(*dev, name, args, defs)) {
                fail(std::string("unknow ") + typeid(*dev).name() + " function: " + name);
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// functions per class; each hands names it does not know to its base
// ---------------------------------------------------------------------------

template <class D, class V>
bool RSGImporter::callSetter(D& d, const std::map<std::string, void (D::*)(V)>& setters, const std::string& name,
                             const sexp_t* args, const TDefinesMap& defs)
{
    // Returns false without reading anything when the name is absent. The caller can then try
    // another table or its base class.
    const typename std::map<std::string, void (D::*)(V)>::const_iterator setter = setters.find(name);
    if (setter == setters.end()) {
        return false;
    }
    // The argument starts value-initialised before readArgument fills it.
    typename std::decay<V>::type value{};
    readArgument(name, args, defs, value);
    (d.*(setter->second))(value);
    return true;
}

void RSGImporter::readArgument(const std::string& name, const sexp_t* args, const TDefinesMap& defs, bool& result)
{
    if (!readFlag(args, defs, result))
        fail("unknow " + name + " value.");
}

void RSGImporter::readArgument(const std::string& name, const sexp_t* args, const TDefinesMap& defs,
                               math::Vector3f& result)
{
    if (!calVector3f(args, defs, result))
        fail("unknow " + name + " value.");
}

// calValue raises on its own when the number can not be read, so no check is needed here.
void RSGImporter::readArgument(const std::string&, const sexp_t* args, const TDefinesMap& defs, float& result)
{
    calValue(args, defs, result);
}

bool RSGImporter::invoke(Device& d, const std::string& name, const sexp_t* args, const TDefinesMap& defs)
{
    // "switch" is accepted and does nothing.
    if (name == "switch") {
        return true;
    }
    if (name == "setName") {
        std::string n;
        calValue(args, defs, n);
        d.setName(n);
        return true;
    }
    return false;
}

bool RSGImporter::invoke(Space& d, const std::string& name, const sexp_t* args, const TDefinesMap& defs)
{
    static const TFlagSetters<Space> flags = {
        {"disableInnerCollision", &Space::disableInnerCollision},
    };
    // The class's own names are tried first, then Device's.
    return callSetter(d, flags, name, args, defs) || invoke(static_cast<Device&>(d), name, args, defs);
}

bool RSGImporter::invoke(Transform& d, const std::string& name, const sexp_t* args, const TDefinesMap& defs)
{
    static const TVectorSetters<Transform> vectors = {
        {"setLocalPos", &Transform::setLocalPos},
        {"setLocalRotation", &Transform::setLocalRotation},
    };
    return callSetter(d, vectors, name, args, defs) || invoke(static_cast<Device&>(d), name, args, defs);
}

bool RSGImporter::invoke(Body& d, const std::string& name, const sexp_t* args, const TDefinesMap& defs)
{
    float mass = 0;
    math::Vector3f size;
    // The mass comes first, then the three size values.
    if (name == "setBox" || name == "setBoxTotal") {
        calValue(args, defs, mass);
        if (!calVector3f(nth(args, 1), defs, size))
            fail("unknow " + name + " value.");
        if (name == "setBox") {
            d.setBox(mass, size);
        } else {
            d.setBoxTotal(mass, size);
        }
        return true;
    }
    if (name == "setSphere" || name == "setSphereTotal") {
        float radius = 0;
        calValue(args, defs, mass);
        calValue(nth(args, 1), defs, radius);
        if (name == "setSphere") {
            d.setSphere(mass, radius);
        } else {
            d.setSphereTotal(mass, radius);
        }
        return true;
    }
    if (name == "setCappedCylinderTotal") {
        float radius = 0, length = 0;
        calValue(args, defs, mass);
        calValue(nth(args, 1), defs, radius);
        calValue(nth(args, 2), defs, length);
        d.setCappedCylinderTotal(mass, radius, length);
        return true;
    }
    // The arguments are the mass followed by three vectors, the size, the position and the
    // rotation. The vectors start at the second, fifth and eighth argument.
    if (name == "addBox") {
        math::Vector3f pos, rot;
        calValue(args, defs, mass);
        calVector3f(nth(args, 1), defs, size);
        // A missing position or rotation returns false, which importDevice reports as an unknown
        // function.
        if (nth(args, 4) == nullptr)
            return false;
        calVector3f(nth(args, 4), defs, pos);
        if (nth(args, 7) == nullptr)
            return false;
        calVector3f(nth(args, 7), defs, rot);
        d.addBox(mass, size, pos, rot);
        return true;
    }
    return invoke(static_cast<Device&>(d), name, args, defs);
}

bool RSGImporter::invoke(DragController& d, const std::string& name, const sexp_t* args, const TDefinesMap& defs)
{
    static const TFloatSetters<DragController> floats = {
        {"setAngularDrag", &DragController::setAngularDrag},
        {"setLinearDrag", &DragController::setLinearDrag},
    };
    return callSetter(d, floats, name, args, defs) || invoke(static_cast<Device&>(d), name, args, defs);
}

bool RSGImporter::invoke(ObjectState& d, const std::string& name, const sexp_t* args, const TDefinesMap& defs)
{
    if (name == "setID") {
        std::string id;
        calValue(args, defs, id);
        d.setID(id);
        return true;
    }
    return invoke(static_cast<Device&>(d), name, args, defs);
}

bool RSGImporter::invoke(collider::Collider& d, const std::string& name, const sexp_t* args,
                         const TDefinesMap& defs)
{
    static const TVectorSetters<collider::Collider> vectors = {
        {"setLocalPosition", &collider::Collider::setLocalPosition},
        {"setRotation", &collider::Collider::setRotation},
    };
    if (name == "addNotCollideWithColliderName") {
        std::string other;
        bool isAdd = false;
        calValue(args, defs, other);
        // The flag here is read with calValue<bool>, so only "0" or "1" is accepted, unlike the
        // setters that go through readFlag.
        calValue(nth(args, 1), defs, isAdd);
        d.addNotCollideWithColliderName(other, isAdd);
        return true;
    }
    return callSetter(d, vectors, name, args, defs) || invoke(static_cast<Device&>(d), name, args, defs);
}

bool RSGImporter::invoke(collider::BoxCollider& d, const std::string& name, const sexp_t* args,
                         const TDefinesMap& defs)
{
    static const TVectorSetters<collider::BoxCollider> vectors = {
        {"setBoxLengths", &collider::BoxCollider::setBoxLengths},
    };
    // The fallback is Collider, which handles addNotCollideWithColliderName and the position and
    // rotation before Device.
    return callSetter(d, vectors, name, args, defs) ||
           invoke(static_cast<collider::Collider&>(d), name, args, defs);
}

bool RSGImporter::invoke(collider::SphereCollider& d, const std::string& name, const sexp_t* args,
                         const TDefinesMap& defs)
{
    static const TFloatSetters<collider::SphereCollider> floats = {
        {"setRadius", &collider::SphereCollider::setRadius},
    };
    return callSetter(d, floats, name, args, defs) ||
           invoke(static_cast<collider::Collider&>(d), name, args, defs);
}

bool RSGImporter::invoke(collider::CCylinderCollider& d, const std::string& name, const sexp_t* args,
                         const TDefinesMap& defs)
{
    if (name == "setParams") {
        float radius = 0, length = 0;
        calValue(args, defs, radius);
        calValue(nth(args, 1), defs, length);
        d.setParams(radius, length);
        return true;
    }
    return invoke(static_cast<collider::Collider&>(d), name, args, defs);
}

bool RSGImporter::invoke(collider::ContactJointHandler& d, const std::string& name, const sexp_t* args,
                         const TDefinesMap& defs)
{
    static const TFlagSetters<collider::ContactJointHandler> flags = {
        {"setContactBounceMode", &collider::ContactJointHandler::setContactBounceMode},
        {"setContactSlipMode", &collider::ContactJointHandler::setContactSlipMode},
        {"setContactSoftERPMode", &collider::ContactJointHandler::setContactSoftERPMode},
        {"setContactSoftCFMMode", &collider::ContactJointHandler::setContactSoftCFMMode},
    };
    static const TFloatSetters<collider::ContactJointHandler> floats = {
        {"setContactBounceValue", &collider::ContactJointHandler::setContactBounceValue},
        {"setMinBounceVel", &collider::ContactJointHandler::setMinBounceVel},
        {"setContactSlip", &collider::ContactJointHandler::setContactSlip},
        {"setContactSoftERP", &collider::ContactJointHandler::setContactSoftERP},
        {"setContactSoftCFM", &collider::ContactJointHandler::setContactSoftCFM},
    };
    // Flag names are tried before float names; the two tables share no name.
    return callSetter(d, flags, name, args, defs) || callSetter(d, floats, name, args, defs) ||
           invoke(static_cast<Device&>(d), name, args, defs);
}

bool RSGImporter::invoke(sensor::Sensor& d, const std::string& name, const sexp_t* args, const TDefinesMap& defs)
{
    if (name == "setInterval") {
        int i = 0;
        // The interval must be a whole number: "2" passes, "2.5" fails.
        if (!calValue(args, defs, i))
            fail("unknow setInterval value.");
        d.setInterval(static_cast<unsigned>(i));
        return true;
    }
    return invoke(static_cast<Device&>(d), name, args, defs);
}

bool RSGImporter::invoke(sensor::VisionSensor& d, const std::string& name, const sexp_t* args,
                         const TDefinesMap& defs)
{
    static const TFlagSetters<sensor::VisionSensor> flags = {
        {"setSenseMyPos", &sensor::VisionSensor::setSenseMyPos},
        {"setStaticSenseAxis", &sensor::VisionSensor::setStaticSenseAxis},
        {"addNoise", &sensor::VisionSensor::addNoise},
    };
    // The chain runs VisionSensor, then Sensor (setInterval), then Device.
    return callSetter(d, flags, name, args, defs) || invoke(static_cast<sensor::Sensor&>(d), name, args, defs);
}

bool RSGImporter::invoke(sensor::RestrictedVisionSensor& d, const std::string& name, const sexp_t* args,
                         const TDefinesMap& defs)
{
    static const TFlagSetters<sensor::RestrictedVisionSensor> flags = {
        {"setSenseMyTrans", &sensor::RestrictedVisionSensor::setSenseMyTrans},
        {"setSenseLine", &sensor::RestrictedVisionSensor::setSenseLine},
    };
    // Horizontal then vertical value. Everything else falls back to VisionSensor, so these nodes
    // also take VisionSensor's flags and setInterval.
    if (name == "setViewCones") {
        float h = 0, v = 0;
        calValue(args, defs, h);
        calValue(nth(args, 1), defs, v);
        d.setViewCones(h, v);
        return true;
    }
    return callSetter(d, flags, name, args, defs) ||
           invoke(static_cast<sensor::VisionSensor&>(d), name, args, defs);
}

bool RSGImporter::invoke(joint::Joint& d, const std::string& name, const sexp_t* args, const TDefinesMap& defs)
{
    typedef void (joint::Joint::*TAxisSetter)(unsigned, float);
    static const std::map<std::string, TAxisSetter> axisSetters = {
        {"setMaxMotorForce", &joint::Joint::setMaxMotorForce},
        {"setLowStopDeg", &joint::Joint::setLowStopDeg},
        {"setHighStopDeg", &joint::Joint::setHighStopDeg},
        {"setCFM", &joint::Joint::setCFM},
        {"setStopCFM", &joint::Joint::setStopCFM},
        {"setStopERP", &joint::Joint::setStopERP},
        {"setFudgeFactor", &joint::Joint::setFudgeFactor},
        {"setBounce", &joint::Joint::setBounce},
    };
    static const TVectorSetters<joint::Joint> vectors = {
        {"setAnchor", &joint::Joint::setAnchor},
    };
    static const TFloatSetters<joint::Joint> floats = {
        {"setJointMaxSpeed1", &joint::Joint::setJointMaxSpeed1},
        {"setJointMaxSpeed2", &joint::Joint::setJointMaxSpeed2},
    };
    if (name == "attach") {
        std::string path1, path2;
        if (!calValue(args, defs, path1) || !calValue(nth(args, 1), defs, path2)) {
            fail("unknow attach value");
        }
        std::shared_ptr<Body> bodies[2];
        const std::string* paths[2] = {&path1, &path2};
        for (int i = 0; i < 2; ++i) {
            // Both paths are resolved from mCurrentNode, the node created most recently, not
            // necessarily the joint's own node.
            const TNodePtr found = mCurrentNode->findByPath(*paths[i]);
            if (found) {
                // The cast gives null for a node that is not a Body, so a missing path and a wrong
                // type both fail with the same message.
                bodies[i] = std::dynamic_pointer_cast<Body>(found->data());
            }
            if (!bodies[i]) {
                fail("can not find body: " + *paths[i]);
            }
        }
        d.attach(bodies[0], bodies[1]);
        return true;
    }
    const std::map<std::string, TAxisSetter>::const_iterator setter = axisSetters.find(name);
    if (setter != axisSetters.end()) {
        // The axis index comes first and must be whole, then the value, e.g. (setLowStopDeg 0
        // -45).
        int axis = 0;
        float value = 0;
        if (!calValue(args, defs, axis))
            fail("unknow " + name + " value.");
        calValue(nth(args, 1), defs, value);
        (d.*(setter->second))(static_cast<unsigned>(axis), value);
        return true;
    }
    return callSetter(d, vectors, name, args, defs) || callSetter(d, floats, name, args, defs) ||
           invoke(static_cast<Device&>(d), name, args, defs);
}

bool RSGImporter::invoke(joint::HingeJoint& d, const std::string& name, const sexp_t* args,
                         const TDefinesMap& defs)
{
    if (name == "setAxis") {
        if (args == nullptr) {
            return false;
        }
        // More than one argument is read as a vector; a single one is an axis index. No argument
        // returns false, which is reported as an unknown function.
        if (args->next != nullptr) {
            math::Vector3f v;
            calVector3f(args, defs, v);
            d.setAxis(v);
        } else {
            int index = 0;
            if (!calValue(args, defs, index))
                return false;
            d.setAxis(index);
        }
        return true;
    }
    return invoke(static_cast<joint::Joint&>(d), name, args, defs);
}

bool RSGImporter::invoke(joint::UniversalJoint& d, const std::string& name, const sexp_t* args,
                         const TDefinesMap& defs)
{
    static const TVectorSetters<joint::UniversalJoint> vectors = {
        {"setAxis1", &joint::UniversalJoint::setAxis1},
        {"setAxis2", &joint::UniversalJoint::setAxis2},
    };
    // Other names fall back to Joint, so universal joints share attach and the per-axis setters.
    return callSetter(d, vectors, name, args, defs) || invoke(static_cast<joint::Joint&>(d), name, args, defs);
}

bool RSGImporter::invoke(joint::FixedJoint& d, const std::string& name, const sexp_t* args,
                         const TDefinesMap& defs)
{
    if (name == "setFixed") {
        // Any arguments are ignored.
        d.setFixed();
        return true;
    }
    return invoke(static_cast<joint::Joint&>(d), name, args, defs);
}

} // namespace importer
} // namespace robot
