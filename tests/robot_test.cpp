// Tests of the robot instance: the device trees of the real robot models and
// the global matrices of the transforms.

#include <gtest/gtest.h>

#include "robot/Robot.h"
#include "robot/device/Body.h"
#include "robot/device/Device.h"
#include "robot/device/Transform.h"
#include "robot/device/collider/Collider.h"
#include "robot/device/effector/Effector.h"
#include "robot/device/joint/Joint.h"
#include "robot/device/sensor/Sensor.h"
#include "robot/importer/RSGImporter.h"

#include "expect_math.h"
#include "scene_files.h"

#include <memory>
#include <string>
#include <vector>

using namespace robot;
using namespace robot::device;
using expect_math::expectVec;
using math::Vector3f;
using scene_files::realDataFolder;
using scene_files::SceneDir;

namespace {

// Casts the device held by a node to T; gives null both for a null node and for a device of
// another type, so a test can assert on the result instead of crashing on a bone that is not
// there.
template <class T>
std::shared_ptr<const T> dataAs(const TConstDeviceNodePtr& node)
{
    return node ? std::dynamic_pointer_cast<const T>(node->data()) : nullptr;
}

// All tests of this suite read one Nao robot, imported once into the Robot singleton before the
// first test and removed after the last.
class NaoTest : public ::testing::Test
{
protected:
    // The scene path is taken relative to the real data folder, and the same string comes back as
    // the robot's name, as the first test checks.
    static void SetUpTestSuite() { ASSERT_TRUE(Robot::init<Robot>("rsg/agent/nao/nao.rsg", realDataFolder())); }
    // Removing the singleton here keeps this instance away from the suites that follow.
    static void TearDownTestSuite() { Robot::destrut(); }

    static const Robot& nao() { return Robot::getSingleton(); }

    // Bones are the children of the space node "spacenao", which sits directly under the root "/";
    // callers that assert on the result treat a null node as a bone the tree does not hold.
    static TConstDeviceNodePtr bone(const std::string& name)
    {
        return nao().getDevices()->findByPath("/spacenao/" + name);
    }
};

// The root has exactly one child, the Space. Every Transform that listAll finds must be a direct
// child of that space and hold exactly one Body among its own children, and the names must come in
// the order of the expected list, since vector equality compares position by position.
TEST_F(NaoTest, TreeHoldsTheSpaceWithItsBones)
{
    EXPECT_EQ(nao().getName(), "rsg/agent/nao/nao.rsg");
    const TConstDeviceNodePtr root = nao().getDevices();
    EXPECT_EQ(root->getName(), "/");
    ASSERT_EQ(root->children().size(), 1u);
    const TConstDeviceNodePtr space = root->children().front();
    EXPECT_EQ(space->getName(), "spacenao");
    ASSERT_TRUE(dataAs<Space>(space));
    EXPECT_TRUE(dataAs<Space>(space)->isInnerCollisionDisabled());

    TDeviceNodeList transforms;
    nao().listAll<Transform>(transforms);
    std::vector<std::string> names;
    for (const TDeviceNodePtr& t : transforms) {
        names.push_back(t->getName());
        // The streamed name tells which bone broke the rule when its parent is not the space.
        EXPECT_EQ(t->parent(), space) << t->getName() << " is not at depth 2";
        TDeviceNodeList bodies;
        t->listChildren<Body>(bodies, false);
        EXPECT_EQ(bodies.size(), 1u) << t->getName();
    }
    const std::vector<std::string> expected = {
        "body",      "neck",   "head",      "rshoulder", "rupperarm", "relbow", "rlowerarm", "lshoulder",
        "lupperarm", "lelbow", "llowerarm", "rhip1",     "rhip2",     "rthigh", "rshank",    "rankle",
        "rfoot",     "lhip1",  "lhip2",     "lthigh",    "lshank",    "lankle", "lfoot"};
    EXPECT_EQ(names, expected);
}

// Expected global positions of a few bones in the initial pose: the feet mirror each other in x
// (-0.055 and 0.055), and the head sits 0.155 above the body at 1.5.
TEST_F(NaoTest, GlobalPositionsOfTheInitialPose)
{
    struct Case
    {
        const char* bone;
        float x, y, z;
    };
    const Case cases[] = {
        {"body", 0, -1, 1.5f},
        {"head", 0, -1, 1.655f},
        {"lfoot", -0.055f, -0.975f, 1.13f},
        {"rfoot", 0.055f, -0.975f, 1.13f},
        {"lshank", -0.055f, -0.995f, 1.22f},
    };
    for (const Case& c : cases) {
        // Adds the bone name to every failure inside this iteration.
        SCOPED_TRACE(c.bone);
        const std::shared_ptr<const Transform> t = dataAs<Transform>(bone(c.bone));
        ASSERT_TRUE(t);
        expectVec(t->getGlobalMat().p(), c.x, c.y, c.z);
        expectVec(t->getGlobalMat().n(), 1, 0, 0); // no rotation in the Nao's bones
    }
}

// The knee hinge is the one Joint child of the shank's node. Its first body is the shank's own
// body and its second the thigh's, and the perceptor and effector that belong to it are the one
// Sensor child and the one Effector child of the joint node.
TEST_F(NaoTest, KneeJointOfTheLeftLeg)
{
    const TConstDeviceNodePtr shank = bone("lshank");
    ASSERT_TRUE(shank);
    const TConstDeviceNodePtr jointNode = shank->getTheOneChild<joint::Joint>(false);
    const std::shared_ptr<const joint::HingeJoint> knee = dataAs<joint::HingeJoint>(jointNode);
    ASSERT_TRUE(knee);

    const std::shared_ptr<const Body> shankBody = dataAs<Body>(shank->getTheOneChild<Body>(false));
    const std::shared_ptr<const Body> thighBody = dataAs<Body>(bone("lthigh")->getTheOneChild<Body>(false));
    ASSERT_TRUE(shankBody && thighBody);
    EXPECT_EQ(knee->getBody1(), shankBody);
    EXPECT_EQ(knee->getBody2(), thighBody);
    EXPECT_FLOAT_EQ(shankBody->mass(), 0.225f);
    expectVec(shankBody->size(), 0.08f, 0.07f, 0.11f);

    expectVec(knee->getAnchor(), 0, -0.01f, 0.045f);
    expectVec(knee->DOF(0).axis, 1, 0, 0);
    EXPECT_FLOAT_EQ(knee->getLowStopDeg(0), -130);
    EXPECT_FLOAT_EQ(knee->getHighStopDeg(0), 1);
    EXPECT_NEAR(knee->getJointMaxSpeed1(), 6.1395f, 1e-4f);
    EXPECT_FLOAT_EQ(knee->DOF(0).maxMotorForce, 10);
    EXPECT_FLOAT_EQ(knee->DOF(0).stopERP, 0.8f);

    const std::shared_ptr<const sensor::HingeJointSensor> perceptor =
        dataAs<sensor::HingeJointSensor>(jointNode->getTheOneChild<sensor::Sensor>(false));
    const std::shared_ptr<const effector::HingeJointEffector> effector =
        dataAs<effector::HingeJointEffector>(jointNode->getTheOneChild<effector::Effector>(false));
    ASSERT_TRUE(perceptor && effector);
    EXPECT_EQ(perceptor->getName(), "llj4");
    EXPECT_EQ(effector->getName(), "lle4");
}

// The first hip joints of the two sides differ only in the sign of the z part of the axis, and the
// second hip joints mirror their stops: -45 to 25 on the right, -25 to 45 on the left.
TEST_F(NaoTest, HipJointsTakeTheirSideFromTheTemplate)
{
    const std::shared_ptr<const joint::HingeJoint> rhip =
        dataAs<joint::HingeJoint>(bone("rhip1")->getTheOneChild<joint::Joint>(false));
    const std::shared_ptr<const joint::HingeJoint> lhip =
        dataAs<joint::HingeJoint>(bone("lhip1")->getTheOneChild<joint::Joint>(false));
    ASSERT_TRUE(rhip && lhip);
    expectVec(rhip->DOF(0).axis, -0.7071f, 0, 0.7071f);
    expectVec(lhip->DOF(0).axis, -0.7071f, 0, -0.7071f);
    // the hip roll stops differ by side: computed by nested evals
    const std::shared_ptr<const joint::HingeJoint> rhip2 =
        dataAs<joint::HingeJoint>(bone("rhip2")->getTheOneChild<joint::Joint>(false));
    const std::shared_ptr<const joint::HingeJoint> lhip2 =
        dataAs<joint::HingeJoint>(bone("lhip2")->getTheOneChild<joint::Joint>(false));
    ASSERT_TRUE(rhip2 && lhip2);
    EXPECT_FLOAT_EQ(rhip2->getLowStopDeg(0), -45);
    EXPECT_FLOAT_EQ(rhip2->getHighStopDeg(0), 25);
    EXPECT_FLOAT_EQ(lhip2->getLowStopDeg(0), -25);
    EXPECT_FLOAT_EQ(lhip2->getHighStopDeg(0), 45);
}

// The torso's sensors come in this order, and two of them share the name "torso", so sensor names
// need not be unique under one bone.
TEST_F(NaoTest, SensorsOfTheTorsoAndHead)
{
    const TConstDeviceNodePtr body = bone("body");
    TDeviceNodeList sensors;
    body->listChildren<sensor::Sensor>(sensors, true);
    std::vector<std::string> names;
    for (const TDeviceNodePtr& s : sensors) {
        names.push_back(s->getName());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"TimePerceptor", "GameStatePerceptor", "HearPerceptor", "torso",
                                               "torso"}));

    TDeviceNodeList vision;
    // The head holds exactly one restricted vision sensor, with 120 degree cones, noise, line
    // sensing, no sensing of its own position and an interval of 3.
    bone("head")->listChildren<sensor::RestrictedVisionSensor>(vision, true);
    ASSERT_EQ(vision.size(), 1u);
    const std::shared_ptr<const sensor::RestrictedVisionSensor> v =
        dataAs<sensor::RestrictedVisionSensor>(vision.front());
    EXPECT_EQ(v->getMaxHorizotalAngle(), 120);
    EXPECT_EQ(v->getMaxVerticalAngle(), 120);
    EXPECT_TRUE(v->noise());
    EXPECT_TRUE(v->senseLine());
    EXPECT_FALSE(v->senseMyPos());
    EXPECT_EQ(v->getInterval(), 3u);
}

// Both scenes are imported one after the other without removing the first instance, since init
// replaces the singleton; each model must have more than ten transforms.
TEST(RobotModels, SoccerBotScenesImport)
{
    const char* const paths[] = {"rsg/agent/soccerbot056.rsg", "rsg/agent/soccerbot058/soccerbot.rsg"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        EXPECT_NO_THROW(Robot::init<Robot>(path, realDataFolder()));
        ASSERT_TRUE(Robot::hasSingleton());
        TDeviceNodeList transforms;
        Robot::getSingleton().listAll<Transform>(transforms);
        EXPECT_GT(transforms.size(), 10u);
    }
    // After this single removal no singleton is left, even though init ran twice.
    Robot::destrut();
    EXPECT_FALSE(Robot::hasSingleton());
}

// The Robot is built directly with its constructor here, not as the singleton.
TEST(RobotModels, SoccerBotRotationKeepsThePositionSetBefore)
{
    // soccerbot056 places its left shoulder cylinder with setLocalPos and
    // then turns it with setLocalRotation 0 90 0.
    Robot r("rsg/agent/soccerbot056.rsg", realDataFolder());
    const std::shared_ptr<const Transform> pin =
        dataAs<Transform>(r.getDevices()->findByPath("/spaceman/body/Transform"));
    ASSERT_TRUE(pin);
    // The position stays (-0.685, 0, 0.232) after the turn, while the n column becomes (0, 0, -1);
    // the global position minus the local one is (5, 5, 3.75), which the enclosing matrices add.
    expectVec(pin->getLocalMat().p(), -0.685f, 0, 0.232f);
    expectVec(pin->getLocalMat().n(), 0, 0, -1);
    expectVec(pin->getGlobalMat().p(), 4.315f, 5, 3.982f);
}

// The importer prints its error text on standard output as well as throwing, so the output is
// captured and dropped; after the failed init no singleton exists.
TEST(RobotModels, MissingSceneFileLeavesNoInstance)
{
    testing::internal::CaptureStdout();
    EXPECT_THROW(Robot::init<Robot>("rsg/agent/none.rsg", realDataFolder()), importer::RSGImporterException);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(Robot::hasSingleton());
}

// The constant and the folder of a default-constructed importer must be the same path.
TEST(RobotModels, DefaultDataFolderIsTheSimulators)
{
    EXPECT_STREQ(importer::RSGImporter::DATA_FOLDER, "/usr/local/share/rcssserver3d/");
    EXPECT_EQ(importer::RSGImporter().getDataFolder(), "/usr/local/share/rcssserver3d/");
}

// A transform's global matrix is the product of the local matrices of all
// enclosing transforms; other devices pass their parent's matrix through.
TEST(RobotGlobalMatrices, ComposeOverEveryDepth)
{
    // SceneDir writes scene files into a folder of its own, from which the Robot reads them by
    // relative name.
    SceneDir dir;
    dir.write("t.rsg", R"((RSG 0 1)
(
 (nd Transform (setName outer) (setLocalPos 0 2 0)
   (nd Body (setName b)
     (nd Transform (setName inner) (setLocalPos 1 0 0)
       (nd Transform (setName deep) (setLocalRotation 0 0 90)
         (nd Transform (setName deeper) (setLocalPos 1 0 0))))))
))");
    Robot r("t.rsg", dir.folder());
    const TConstDeviceNodePtr root = r.getDevices();
    struct Case
    {
        const char* path;
        float x, y, z;
    };
    // Worked through: outer is at (0, 2, 0); the body passes that matrix on, and inner adds (1, 0,
    // 0) to give (1, 2, 0); deep only turns 90 degrees about z, so its position stays; deeper's
    // (1, 0, 0) is turned to (0, 1, 0) by deep's rotation, giving (1, 3, 0).
    const Case cases[] = {
        {"/outer", 0, 2, 0},
        {"/outer/b/inner", 1, 2, 0},
        {"/outer/b/inner/deep", 1, 2, 0},
        {"/outer/b/inner/deep/deeper", 1, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::shared_ptr<const Transform> t = dataAs<Transform>(root->findByPath(c.path));
        ASSERT_TRUE(t);
        expectVec(t->getGlobalMat().p(), c.x, c.y, c.z);
    }

    TDeviceNodeList listed;
    r.listAll<Transform>(listed);
    ASSERT_EQ(listed.size(), 1u); // inner sits under a body, at depth 3
    EXPECT_EQ(listed.front()->getName(), "outer");
}

// Counts live instances in its constructor and destructor, so the test can see when init destroys
// an old instance; the scene file name is fixed and only the folder comes in.
struct Counted : Robot
{
    static int alive;
    explicit Counted(const std::string& folder) : Robot("c.rsg", folder) { ++alive; }
    ~Counted() override { --alive; }
};
// The count starts at zero and is shared by all instances.
int Counted::alive = 0;

TEST(RobotInstance, InitReplacesTheInstance)
{
    SceneDir dir;
    dir.write("c.rsg", "(RSG 0 1)((nd Transform (setName only)))");
    // init passes its arguments on to the constructor of the class it builds, here only the
    // folder.
    ASSERT_TRUE(Robot::init<Counted>(dir.folder()));
    Robot* first = &Robot::getSingleton();
    EXPECT_EQ(Counted::alive, 1);
    // The second init leaves the count at one, so the first instance is destroyed when the new one
    // takes its place.
    ASSERT_TRUE(Robot::init<Counted>(dir.folder()));
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_NE(dynamic_cast<Counted*>(&Robot::getSingleton()), nullptr);
    (void)first;
    Robot::destrut();
    // destrut deletes the instance, which brings the count back to zero.
    EXPECT_EQ(Counted::alive, 0);
}

} // namespace
