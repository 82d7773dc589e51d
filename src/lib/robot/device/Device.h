#ifndef ROBOT_DEVICE_DEVICE_H
#define ROBOT_DEVICE_DEVICE_H

// Base of every device of the robot's device tree, and the small devices
// that only record a setting or two of the scene description.

#include "robot/Node.h"

#include <memory>
#include <string>

namespace robot {
namespace device {

class Device
{
public:
    Device() : mName("?Device") {}
    virtual ~Device() {}

    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }

protected:
    std::string mName;
};

// A node of the device tree and the pointers that refer to one.
typedef tree::Node<Device, tree::LIST_TREE> TDeviceNode;
typedef std::shared_ptr<TDeviceNode> TDeviceNodePtr;
typedef std::shared_ptr<const TDeviceNode> TConstDeviceNodePtr;
typedef TDeviceNode::TChildList TDeviceNodeList;

class AgentState : public Device
{
public:
    AgentState() { mName = "AgentAspect"; }
};

class Space : public Device
{
public:
    Space() : mDisableInnerCollision(false) {}

    void disableInnerCollision(bool d) { mDisableInnerCollision = d; }
    bool isInnerCollisionDisabled() const { return mDisableInnerCollision; }

private:
    bool mDisableInnerCollision;
};

class DragController : public Device
{
public:
    DragController() : mLinearDrag(0), mAngularDrag(0) { mName = "DragController"; }

    void setLinearDrag(float d) { mLinearDrag = d; }
    void setAngularDrag(float d) { mAngularDrag = d; }
    float getLinearDrag() const { return mLinearDrag; }
    float getAngularDrag() const { return mAngularDrag; }

private:
    float mLinearDrag;
    float mAngularDrag;
};

class ObjectState : public Device
{
public:
    void setID(const std::string& id) { mId = id; }
    const std::string& getID() const { return mId; }

private:
    std::string mId;
};

} // namespace device
} // namespace robot

#endif // ROBOT_DEVICE_DEVICE_H
