#ifndef ROBOT_ROBOT_H
#define ROBOT_ROBOT_H

// The process-wide robot model: the device tree of one robot, built from the
// simulator's scene file of that robot, with the global matrices of all its
// transforms at the pose of the scene description.

#include "robot/device/Device.h"

#include "math/TransMatrix.h"

#include <string>
#include <utility>

namespace robot {

class Robot
{
public:
    typedef device::TDeviceNode TDeviceNode;
    typedef device::TDeviceNodePtr TDeviceNodePtr;
    typedef device::TConstDeviceNodePtr TConstDeviceNodePtr;
    typedef device::TDeviceNodeList TDeviceNodeList;

    // Builds the device tree from the scene file path (relative to the
    // simulator's data folder). Import errors (ClassException<
    // importer::RSGImporter>) leave the constructor.
    explicit Robot(const std::string& path);
    // The same, reading the scene files from dataFolder instead; for tests.
    Robot(const std::string& path, const std::string& dataFolder);
    virtual ~Robot();

    Robot(const Robot&) = delete;
    Robot& operator=(const Robot&) = delete;

    // The process-wide instance; valid after init.
    static Robot& getSingleton() { return *mTheRobot; }
    static bool hasSingleton() { return mTheRobot != nullptr; }

    // Replaces the process-wide instance by a new Model, made from args
    // (none for the robot models, which know their own scene file). The old
    // instance is deleted first; when the new one fails to build, the
    // exception leaves init and no instance is set.
    template <class Model, class... Args>
    static bool init(Args&&... args)
    {
        destrut();
        mTheRobot = new Model(std::forward<Args>(args)...);
        return mTheRobot != nullptr;
    }

    // Deletes the process-wide instance, if any.
    static void destrut();

    // Appends the nodes of devices of type T at depth one and two below the
    // root.
    template <class T>
    void listAll(TDeviceNodeList& result) const
    {
        mDevice->listChildren<T>(result, true);
    }

    // Stores parentGlobal composed with the local matrices as the global
    // matrix of every transform at and below node.
    void updateTransformGlobalMat(const TDeviceNodePtr& node, math::TransMatrixf parentGlobal) const;

    const std::string& getName() const { return mName; }
    TConstDeviceNodePtr getDevices() const { return mDevice; }

protected:
    // The root node "/", which owns the whole device tree.
    TDeviceNodePtr mDevice;
    // The scene file path given to the constructor.
    std::string mName;

private:
    void assemble(const std::string& dataFolder);

    static Robot* mTheRobot;
};

} // namespace robot

#endif // ROBOT_ROBOT_H
