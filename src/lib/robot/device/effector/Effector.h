#ifndef ROBOT_DEVICE_EFFECTOR_EFFECTOR_H
#define ROBOT_DEVICE_EFFECTOR_EFFECTOR_H

// Effectors of the scene: the agent only needs their names (the joint
// effectors' names are the joint commands it sends).

#include "robot/device/Device.h"

namespace robot {
namespace device {
namespace effector {

class Effector : public Device
{};

class InitEffector : public Effector
{
public:
    InitEffector() { mName = "InitEffector"; }
};

class SingleMatInitEffector : public InitEffector
{};

class StaticMeshInitEffector : public InitEffector
{};

class BeamEffector : public Effector
{
public:
    BeamEffector() { mName = "BeamEffector"; }
};

class SayEffector : public Effector
{
public:
    SayEffector() { mName = "SayEffector"; }
};

class AgentSyncEffector : public Effector
{
public:
    AgentSyncEffector() { mName = "AgentSyncEffector"; }
};

class HingeJointEffector : public Effector
{};

class UniversalJointEffector : public Effector
{};

} // namespace effector
} // namespace device
} // namespace robot

#endif // ROBOT_DEVICE_EFFECTOR_EFFECTOR_H
