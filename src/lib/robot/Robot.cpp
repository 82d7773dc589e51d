/*
 * Builds a robot's device tree under a root device named "/", which the scene importer fills from
 * the chosen data folder. It then walks the tree once to store each transform's global matrix,
 * starting from the identity.
 */
#include "robot/Robot.h"

#include "robot/device/Transform.h"
#include "robot/importer/RSGImporter.h"

#include <memory>

namespace robot {

Robot* Robot::mTheRobot = nullptr;

Robot::Robot(const std::string& path) : mName(path)
{
    assemble(importer::RSGImporter::DATA_FOLDER);
}

Robot::Robot(const std::string& path, const std::string& dataFolder) : mName(path)
{
    assemble(dataFolder);
}

Robot::~Robot() {}

void Robot::destrut()
{
    // The pointer is cleared before deletion, so hasSingleton already reports false while the old
    // instance is being destroyed.
    Robot* old = mTheRobot;
    mTheRobot = nullptr;
    delete old;
}

void Robot::assemble(const std::string& dataFolder)
{
    std::shared_ptr<device::Device> root = std::make_shared<device::Device>();
    root->setName("/");
    mDevice = TDeviceNode::create(root);

    importer::RSGImporter importer(dataFolder);
    importer.import(mName, mDevice);

    math::TransMatrixf identity;
    identity.identity();
    updateTransformGlobalMat(mDevice, identity);
}

void Robot::updateTransformGlobalMat(const TDeviceNodePtr& node, math::TransMatrixf m) const
{
    // m arrives by value, so each branch composes its own copy; a node that is not a transform
    // passes its parent's matrix to its children unchanged.
    if (std::shared_ptr<device::Transform> t = std::dynamic_pointer_cast<device::Transform>(node->data())) {
        m.transfer(t->getLocalMat());
        t->setGlobalMat(m);
    }
    for (const TDeviceNodePtr& child : node->children()) {
        updateTransformGlobalMat(child, m);
    }
}

} // namespace robot
