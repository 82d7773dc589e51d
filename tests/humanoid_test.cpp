// Tests of the humanoid body model: the real Nao's bones, joint ids, name
// tables and dimensions, the numbering rules on small scenes, the SoccerBot
// models, and the set-up failures of broken scenes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ClassException.h"
#include "robot/Robot.h"
#include "robot/humanoid/Humanoid.h"
#include "robot/humanoid/Nao.h"
#include "robot/humanoid/SoccerBot.h"

#include "expect_math.h"
#include "nao_model.h"
#include "scene_files.h"

using namespace robot::humanoid;
using expect_math::expectVec;
using math::Vector3f;
using nao_model::nao;
using scene_files::realDataFolder;
using scene_files::SceneDir;

namespace {

// The value getBoneId answers for a body part the model has no bone for; it is the all-ones
// unsigned, so the comparisons need no cast at each use.
const unsigned NO_BONE = static_cast<unsigned>(-1);

/** A humanoid with nothing but the common set-up, for small test scenes. */
class SceneModel : public Humanoid
{
public:
    // init() runs right after the Humanoid base is built, so a broken scene makes this constructor
    // throw, and setUpError can catch it around a bare construction.
    SceneModel(const std::string& path, const std::string& folder) : Humanoid(path, folder) { init(); }
};

/** The message of the ClassException<Humanoid> that @p build throws; empty when none. */
template <class F>
std::string setUpError(F build)
{
    // Only ClassException<Humanoid> is caught; any other exception leaves the test as an error. An
    // empty result means build returned normally, so a prefix check on it fails.
    try {
        build();
    } catch (const ClassException<Humanoid>& e) {
        return e.what();
    }
    return std::string();
}

/** Copies the real Nao's scene files into @p dir, replacing @p from by @p to in @p file. */
void copyNaoChanging(const SceneDir& dir, const std::string& file, const std::string& from, const std::string& to)
{
    // Every file of the real Nao folder is copied into dir under the same relative folder, so the
    // changed scene still finds its included files.
    const std::string folder = "rsg/agent/nao/";
    // Files are read whole through rdbuf, and only the first occurrence of from is replaced,
    // because find and replace are each called once.
    for (const auto& entry : std::filesystem::directory_iterator(realDataFolder() + folder)) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        const std::string name = entry.path().filename().string();
        if (name == file) {
            const std::string::size_type at = s.find(from);
            // A fatal assertion in a void helper returns from the helper only; the calling test
            // goes on and then fails on the unchanged scene's message.
            ASSERT_NE(at, std::string::npos) << from << " not in " << file;
            s.replace(at, from.size(), to);
        }
        dir.write(folder + name, s);
    }
}

// A box bone hanging on a hinge joint: `attach` names the joint's two bodies.
std::string hingeBone(const std::string& name, const std::string& attach, const std::string& sensor,
                      const std::string& effector)
{
    // The bone is a transform 0.1 below the node it sits in, with a 0.5 kg box body named b and a
    // hinge about x stopped at ±90 degrees. The attach paths are relative to the joint node:
    // "../b" is the bone's own body, and "../../x/b" is the body of a sibling transform x.
    return "  (nd Transform (setName " + name +
           ") (setLocalPos 0 0 -0.1)\n"
           "    (nd Body (setName b) (setBoxTotal 0.5 0.1 0.1 0.1))\n"
           "    (nd HingeJoint (attach " +
           attach +
           ") (setAxis 1 0 0)\n"
           "      (setLowStopDeg 0 -90) (setHighStopDeg 0 90)\n"
           "      (nd HingePerceptor (setName " +
           sensor + ")) (nd HingeEffector (setName " + effector + "))))\n";
}

// The bones become siblings of a 1 kg torso inside one Space, which is why hingeBone's
// "../../torso/b" reaches the torso's body.
std::string scene(const std::string& bones)
{
    return "(RSG 0 1)\n(\n (nd Space (setName s)\n"
           "  (nd Transform (setName torso) (nd Body (setName b) (setBoxTotal 1 0.1 0.1 0.2)))\n" +
           bones + " ))\n";
}

} // namespace

// ---------------------------------------------------------------------------
// the real Nao

TEST(NaoModel, BonesInFileOrder)
{
    // Ids follow the order in which the bone transforms appear across the Nao's scene files, with
    // the torso ("body") first.
    static const char* const names[] = {
        "body",      "neck",   "head",      "rshoulder", "rupperarm", "relbow", "rlowerarm", "lshoulder",
        "lupperarm", "lelbow", "llowerarm", "rhip1",     "rhip2",     "rthigh", "rshank",    "rankle",
        "rfoot",     "lhip1",  "lhip2",     "lthigh",    "lshank",    "lankle", "lfoot",
    };
    ASSERT_EQ(nao().boneCount(), 23u);
    for (unsigned id = 0; id < 23; ++id) {
        std::shared_ptr<const Bone> bone = nao().getBone(id);
        ASSERT_TRUE(bone);
        EXPECT_EQ(bone->name(), names[id]);
        EXPECT_EQ(bone->getId(), id);
        EXPECT_EQ(nao().getBone(names[id]), bone);
        // every bone but the torso hangs in the tree on a hinge
        EXPECT_EQ(bone->parent() == nullptr, id == 0) << names[id];
        EXPECT_EQ(bone->joint() == nullptr, id == 0) << names[id];
    }
    // Id 23 is one past the last bone; out-of-range ids and unknown names answer an empty pointer.
    EXPECT_FALSE(nao().getBone(23u));
    EXPECT_FALSE(nao().getBone("nose"));
    EXPECT_EQ(nao().getBoneRoot(), nao().getBone(0u));
}

TEST(NaoModel, BoneTreeFollowsTheJoints)
{
    // Each pair is a bone and the bone it hangs on; only part of the tree is listed.
    static const struct
    {
        const char* bone;
        const char* mother;
    } links[] = {
        {"neck", "body"},        {"head", "neck"},        {"rshoulder", "body"}, {"rupperarm", "rshoulder"},
        {"relbow", "rupperarm"}, {"rlowerarm", "relbow"}, {"lshoulder", "body"}, {"llowerarm", "lelbow"},
        {"rhip1", "body"},       {"rhip2", "rhip1"},      {"rthigh", "rhip2"},   {"rshank", "rthigh"},
        {"rankle", "rshank"},    {"rfoot", "rankle"},     {"lhip1", "body"},     {"lfoot", "lankle"},
    };
    for (const auto& link : links) {
        std::shared_ptr<const Bone> bone = nao().getBone(link.bone);
        ASSERT_TRUE(bone && bone->parent()) << link.bone;
        EXPECT_EQ(bone->parent()->name(), link.mother) << link.bone;
        // A bone's mother body is its parent bone's body, so the joint's second body decides where
        // the bone hangs.
        EXPECT_EQ(bone->getMotherBody().get(), bone->parent()->body()) << link.bone;
    }
    // the torso's children in the order they were attached
    std::vector<std::string> children;
    // The torso's children come out in the order the scene attaches them: neck, then the
    // shoulders, then the hips.
    for (const auto& c : nao().getBone(0u)->children())
        children.push_back(c->name());
    EXPECT_EQ(children, (std::vector<std::string>{"neck", "rshoulder", "lshoulder", "rhip1", "lhip1"}));

    // the knee's frames: the joint at the anchor of the shank, the shank
    // 0.125 m below the thigh
    std::shared_ptr<const Bone> shank = nao().getBone("lshank");
    // With unrotated frames the two translations add to (0, 0.005, -0.125): the shank sits 0.005
    // forward and 0.125 below the thigh's frame.
    expectVec(shank->getMatrixJ2B().p(), 0, 0.01f, -0.045f);
    expectVec(shank->getMatrixM2J().p(), 0, -0.005f, -0.08f);
    expectVec(shank->getJointGlobalMat().p(), -0.055f, -1.005f, 1.265f);
    ASSERT_TRUE(shank->jointSensor() && shank->jointEffector() && shank->collider());
    EXPECT_EQ(shank->jointSensor()->getName(), "llj4");
    EXPECT_EQ(shank->jointEffector()->getName(), "lle4");
    // The axis is computed from the shank's own global matrix; (1, 0, 0) means the knee turns
    // about the global x axis in this pose.
    expectVec(shank->calcJointGlobalAxisFromBody(shank->getGlobalMat()), 1, 0, 0);
}

TEST(NaoModel, JointIdsAndNameTables)
{
    // ids in pre-order of the bone tree: head, right arm, left arm, right leg, left leg
    std::vector<std::string> sensors = {"hj1", "hj2"};
    std::vector<std::string> effectors = {"he1", "he2"};
    // The table is built to match the pre-order ids: 2 head joints, 4 per arm and 6 per leg, 2 + 8
    // + 12 = 22.
    for (const char* side : {"r", "l"}) {
        for (int i = 1; i <= 4; ++i) {
            sensors.push_back(std::string(side) + "aj" + std::to_string(i));
            effectors.push_back(std::string(side) + "ae" + std::to_string(i));
        }
    }
    for (const char* side : {"r", "l"}) {
        for (int i = 1; i <= 6; ++i) {
            sensors.push_back(std::string(side) + "lj" + std::to_string(i));
            effectors.push_back(std::string(side) + "le" + std::to_string(i));
        }
    }
    ASSERT_EQ(nao().degreeOfFreedom(), 22u);
    ASSERT_EQ(nao().getHingeJointEffectors().size(), 22u);
    EXPECT_TRUE(nao().getUniversalJointEffectors().empty());
    for (unsigned id = 0; id < 22; ++id) {
        // getJointSensorId returns int, with -1 for a miss, hence the cast of the expected id.
        EXPECT_EQ(nao().getJointSensorId(sensors[id]), static_cast<int>(id));
        EXPECT_EQ(nao().getJointSensorName(id), sensors[id]);
        EXPECT_EQ(nao().getHingeJointEffectors().at(id), effectors[id]);
        // Each DOF record carries its own id, equal to its key in the map.
        EXPECT_EQ(nao().getDOFs().at(id).id, id);
    }

    // the joint id constants name the joints of the real numbering
    static const struct
    {
        int jid;
        const char* sensor;
    } constants[] = {
        {Nao::JID_NECK, "hj1"},       {Nao::JID_HEAD, "hj2"},       {Nao::JID_RSHOULDER, "raj1"},
        {Nao::JID_RUPPERARM, "raj2"}, {Nao::JID_RELBOW, "raj3"},    {Nao::JID_RLOWERARM, "raj4"},
        {Nao::JID_LSHOULDER, "laj1"}, {Nao::JID_LUPPERARM, "laj2"}, {Nao::JID_LELBOW, "laj3"},
        {Nao::JID_LLOWERARM, "laj4"}, {Nao::JID_RHIP1, "rlj1"},     {Nao::JID_RHIP2, "rlj2"},
        {Nao::JID_RTHIGH, "rlj3"},    {Nao::JID_RSHANK, "rlj4"},    {Nao::JID_RANKLE, "rlj5"},
        {Nao::JID_RFOOT, "rlj6"},     {Nao::JID_LHIP1, "llj1"},     {Nao::JID_LHIP2, "llj2"},
        {Nao::JID_LTHIGH, "llj3"},    {Nao::JID_LSHANK, "llj4"},    {Nao::JID_LANKLE, "llj5"},
        {Nao::JID_LFOOT, "llj6"},
    };
    // Each JID constant is checked by the sensor name at its id, so a reordered scene would show
    // up here.
    for (const auto& c : constants) {
        EXPECT_EQ(nao().getJointSensorName(c.jid), c.sensor);
    }

    // stops as the scene gives them (the leg's ranges are mirrored)
    EXPECT_FLOAT_EQ(nao().getDOFs().at(Nao::JID_LSHANK).lowStopDeg, -130);
    EXPECT_FLOAT_EQ(nao().getDOFs().at(Nao::JID_LSHANK).highStopDeg, 1);
    EXPECT_FLOAT_EQ(nao().getDOFs().at(Nao::JID_LHIP2).lowStopDeg, -25);
    EXPECT_FLOAT_EQ(nao().getDOFs().at(Nao::JID_RHIP2).lowStopDeg, -45);
    // Both hip1 axes are unit vectors at 45 degrees in the x-z plane and differ only in the sign
    // of z.
    expectVec(nao().getDOFs().at(Nao::JID_LHIP1).axis, -0.7071f, 0, -0.7071f);
    expectVec(nao().getDOFs().at(Nao::JID_RHIP1).axis, -0.7071f, 0, 0.7071f);
}

TEST(NaoModel, PerceptorTablesAndMisses)
{
    // The foot pressure ids are the numbers of the rfoot and lfoot bones, 16 and 22; the gyro and
    // the accelerometer both sit on the torso, id 0.
    EXPECT_EQ(nao().getForceResistanceId("rf"), 16);
    EXPECT_EQ(nao().getForceResistanceId("lf"), 22);
    EXPECT_EQ(nao().getForceResistanceName(22), "lf");
    EXPECT_EQ(nao().getGyroRateId("torso"), 0);
    EXPECT_EQ(nao().getAccelerometerId("torso"), 0);
    EXPECT_EQ(nao().getGyroRateName(0), "torso");
    EXPECT_EQ(nao().getAccelerometerName(0), "torso");

    // misses are answered, not reported
    EXPECT_EQ(nao().getJointSensorId("xx"), -1);
    EXPECT_EQ(nao().getJointSensorId(""), -1);
    // "UnknowSensor" is the exact text the lookups return for an id they do not hold.
    EXPECT_EQ(nao().getJointSensorName(99), "UnknowSensor");
    EXPECT_EQ(nao().getTouchId("torso"), -1);
    EXPECT_EQ(nao().getTouchName(0), "UnknowSensor");
    EXPECT_EQ(nao().getForceResistanceName(0), "UnknowSensor");
    EXPECT_EQ(nao().getGyroRateId("head"), -1);
    // Every miss returns a reference to the same string object, so the two references have one
    // address.
    EXPECT_EQ(&nao().getJointSensorName(99), &nao().getGyroRateName(7)); // one shared string

    // an id stored under two names gives the name that sorts first
    Humanoid::TSensorNameIdMap table = {{"zeta", 3}, {"alpha", 3}, {"mid", 4}};
    // With two names for id 3, the lookup answers "alpha", the name that comes first in the
    // table's order, and the name lookup still finds "mid" as 4.
    EXPECT_EQ(Humanoid::findSensorNameById(table, 3), "alpha");
    EXPECT_EQ(Humanoid::findSensorIdByName(table, "mid"), 4);
}

TEST(NaoModel, SkeletonMap)
{
    // Each body-part enum value maps to a bone id from BonesInFileOrder: for example, L_HAND is 10
    // (llowerarm) and R_HIP is 11 (rhip1).
    static const struct
    {
        Humanoid::ESkeleton part;
        unsigned id;
    } parts[] = {
        {Humanoid::TORSO, 0},    {Humanoid::HEAD, 2},     {Humanoid::L_HAND, 10},  {Humanoid::R_HAND, 6},
        {Humanoid::L_HIP, 17},   {Humanoid::R_HIP, 11},   {Humanoid::L_THIGH, 19}, {Humanoid::R_THIGH, 13},
        {Humanoid::L_SHANK, 20}, {Humanoid::R_SHANK, 14}, {Humanoid::L_FOOT, 22},  {Humanoid::R_FOOT, 16},
    };
    for (const auto& p : parts) {
        EXPECT_EQ(nao().getBoneId(p.part), p.id);
        EXPECT_EQ(nao().getBone(p.part), nao().getBone(p.id));
        EXPECT_EQ(nao().getBoneESkeleton(p.id), p.part);
    }
    // ILLEGAL has no bone in either direction, and a bone outside the map, here the neck, maps
    // back to ILLEGAL.
    EXPECT_EQ(nao().getBoneId(Humanoid::ILLEGAL), NO_BONE);
    EXPECT_FALSE(nao().getBone(Humanoid::ILLEGAL));
    EXPECT_EQ(nao().getBoneESkeleton(1), Humanoid::ILLEGAL); // the neck has no name
}

TEST(NaoModel, Dimensions)
{
    // The lengths and masses come from float arithmetic on scene values, so they are checked
    // within a tolerance rather than for equality.
    EXPECT_NEAR(nao().getThighLength(), 0.120104f, 1e-6);
    EXPECT_NEAR(nao().getShankLength(), 0.1f, 1e-6);
    EXPECT_NEAR(nao().getMaxLegLength(), 0.220057f, 1e-6);
    EXPECT_NEAR(nao().getHalfFeetWidth(), 0.055f, 1e-6);
    EXPECT_NEAR(nao().getMinFootHeight(), 0.015f, 1e-6);
    EXPECT_NEAR(nao().getShoulderWidth(), 0.098f, 1e-6);
    EXPECT_NEAR(nao().getTotalMass(), 4.6071f, 1e-5);
    EXPECT_NEAR(nao().getLegMass(), 1.04f, 1e-5);
    EXPECT_NEAR(nao().getArmMass(), 0.455f, 1e-5);
    expectVec(nao().getFootSize(), 0.08f, 0.16f, 0.03f);
    expectVec(nao().getBoundBoxSize(), 0.206f, 0.1f, 0.5725f);
    // The support bias is ±0.055 in x, which is the half feet width, and -0.015 in z, which is
    // minus the minimum foot height; only the x sign depends on the side.
    expectVec(nao().getFootSupportBias(true), 0.055f, 0, -0.015f);
    expectVec(nao().getFootSupportBias(false), -0.055f, 0, -0.015f);
}

TEST(NaoModel, ProcessWideInstance)
{
    struct RealNao : public Nao
    {
        // Robot::init<T>() builds T with no arguments, so this subclass supplies the scene and the
        // data folder.
        RealNao() : Nao(Nao::SCENE, realDataFolder()) {}
    };
    ASSERT_TRUE(robot::Robot::init<RealNao>());
    Humanoid& h = Humanoid::getSingleton();
    // The model's name is the scene path relative to the data folder.
    EXPECT_EQ(h.getName(), "rsg/agent/nao/nao.rsg");
    EXPECT_EQ(h.degreeOfFreedom(), 22u);
    // This ends the process-wide instance that init set up in this test.
    robot::Robot::destrut();
}

// ---------------------------------------------------------------------------
// the numbering rules on a small scene

TEST(HumanoidModel, NumbersHingesAndUniversalJoints)
{
    SceneDir dir;
    // The marker has no body and so gets no bone. b1's attach names its mother's body first, u
    // hangs on a universal joint below c, and h hangs below u.
    const std::string bones =
        "  (nd Transform (setName marker))\n" + // no body: no bone, no id
        hingeBone("a", "../b ../../torso/b", "pa", "ea") +
        // the mother's body named first: hangs under a all the same
        hingeBone("b1", "../../a/b ../b", "pb", "eb") + hingeBone("c", "../b ../../b1/b", "pc", "ec") +
        "  (nd Transform (setName u)\n"
        "    (nd Body (setName b) (setBoxTotal 0.25 0.1 0.1 0.1))\n"
        "    (nd UniversalJoint (attach ../b ../../c/b) (setAxis1 1 0 0) (setAxis2 0 1 0)\n"
        "      (setLowStopDeg 0 -10) (setHighStopDeg 0 10) (setLowStopDeg 1 -20) (setHighStopDeg 1 20)\n"
        "      (nd UniversalJointPerceptor (setName pu)) (nd UniversalJointEffector (setName eu))))\n" +
        hingeBone("h", "../b ../../u/b", "ph", "eh");
    dir.write("rsg/test/chain.rsg", scene(bones));
    SceneModel model("rsg/test/chain.rsg", dir.folder());

    // Bone ids follow file order with the marker skipped: torso 0, then a, b1, c, u and h.
    const std::vector<std::string> names = {"torso", "a", "b1", "c", "u", "h"};
    ASSERT_EQ(model.boneCount(), names.size());
    for (unsigned id = 0; id < names.size(); ++id)
        EXPECT_EQ(model.getBone(id)->name(), names[id]);
    EXPECT_EQ(model.getBone("b1")->parent()->name(), "a");

    // The four hinges count one DOF each and the universal joint counts two: 4 + 2 = 6.
    EXPECT_EQ(model.degreeOfFreedom(), 6u);
    EXPECT_EQ(model.getJointSensorId("pa"), 0);
    EXPECT_EQ(model.getJointSensorId("pb"), 1);
    EXPECT_EQ(model.getJointSensorId("pc"), 2);
    // The universal joint takes ids 3 and 4, and its second axis is named by the perceptor's name
    // with an apostrophe. h then continues at id 5.
    EXPECT_EQ(model.getJointSensorId("pu"), 3);
    EXPECT_EQ(model.getJointSensorId("pu'"), 4);
    EXPECT_EQ(model.getJointSensorId("ph"), 5);
    EXPECT_EQ(model.getJointSensorName(4), "pu'");
    // The universal effector is listed once, under the id of its first axis, and the hinge
    // effectors skip ids 3 and 4.
    EXPECT_EQ(model.getUniversalJointEffectors(), (Humanoid::TEffectorIdNameMap{{3, "eu"}}));
    EXPECT_EQ(model.getHingeJointEffectors(),
              (Humanoid::TEffectorIdNameMap{{0, "ea"}, {1, "eb"}, {2, "ec"}, {5, "eh"}}));
    // DOF 4, the universal joint's second axis, takes the stops set on axis 1: -20 to 20.
    EXPECT_FLOAT_EQ(model.getDOFs().at(4).lowStopDeg, -20);
    // The torso's 1 kg, plus four 0.5 kg hinge boxes, plus the 0.25 kg universal box, is 3.25 kg.
    EXPECT_FLOAT_EQ(model.getTotalMass(), 1 + 4 * 0.5f + 0.25f);

    // no body-part map in the plain model
    EXPECT_EQ(model.getBoneId(Humanoid::TORSO), NO_BONE);
    Humanoid::TBoneRoute route;
    EXPECT_FALSE(model.findRoute(Humanoid::TORSO, Humanoid::L_FOOT, route));
    TJointAngles angles;
    EXPECT_FALSE(model.legInverseKinematics(true, math::TransMatrixf().identity(), math::TransMatrixf().identity(),
                                            angles));
    EXPECT_TRUE(angles.empty());
}

// ---------------------------------------------------------------------------
// broken scenes end the set-up with an exception that names the bone

TEST(HumanoidModel, BoneThatCannotAttachIsAnError)
{
    // Each case is checked by the start of the message, since rfind at position 0 returns 0 only
    // for a prefix.
    static const struct
    {
        const char* bones;
        const char* error;
    } cases[] = {
        // a second body without a joint has nothing to hang on
        {"  (nd Transform (setName y0) (nd Body (setName b) (setBoxTotal 1 0.1 0.1 0.1)))\n",
         "can not attach y0 to properly body."},
        // a joint whose other body belongs to no bone
        {"  (nd Body (setName loose) (setBoxTotal 1 0.1 0.1 0.1))\n"
         "  (nd Transform (setName x) (nd Body (setName b) (setBoxTotal 1 0.1 0.1 0.1))\n"
         "    (nd HingeJoint (attach ../b ../../loose) (setAxis 1 0 0)))\n",
         "can not attach x to properly body."},
    };
    for (const auto& c : cases) {
        SceneDir dir;
        dir.write("rsg/test/broken.rsg", scene(c.bones));
        // The lambda builds a temporary model and drops it; reaching the end without an exception
        // gives an empty message, which fails the prefix check.
        const std::string msg = setUpError([&] { SceneModel("rsg/test/broken.rsg", dir.folder()); });
        EXPECT_EQ(msg.rfind(c.error, 0), 0u) << msg;
    }

    SceneDir dir;
    // A scene whose only transform has no body fails with a message containing "no body".
    dir.write("rsg/test/empty.rsg", "(RSG 0 1)\n((nd Space (nd Transform (setName t))))\n");
    EXPECT_NE(setUpError([&] { SceneModel("rsg/test/empty.rsg", dir.folder()); }).find("no body"),
              std::string::npos);
}

TEST(HumanoidModel, NaoSceneWithBrokenBones)
{
    {
        // a foot renamed: the Nao's tables cannot find their bone
        SceneDir dir;
        // The text to replace must match the file exactly, including the two spaces. Renaming foot
        // to toe leaves the Nao's bone tables looking for lfoot.
        copyNaoChanging(dir, "naoleg.rsg", "(def $FootName  (join $LeftOrRight foot))",
                        "(def $FootName  (join $LeftOrRight toe))");
        const std::string msg = setUpError([&] { Nao(Nao::SCENE, dir.folder()); });
        EXPECT_NE(msg.find("no bone named lfoot"), std::string::npos) << msg;
    }
    {
        // the neck's joint holds only the neck itself: it cannot hang anywhere
        SceneDir dir;
        // The neck's joint is attached twice to the neck's own capsule body, so the joint names no
        // other body for the neck to hang on.
        copyNaoChanging(dir, "naoneckhead.rsg", "../capsuleBody ../../body/boxBody",
                        "../capsuleBody ../capsuleBody");
        const std::string msg = setUpError([&] { Nao(Nao::SCENE, dir.folder()); });
        EXPECT_NE(msg.find("can not attach neck"), std::string::npos) << msg;
    }
}

// ---------------------------------------------------------------------------
// the SoccerBot models

TEST(SoccerBotModel, TablesWithoutBodyParts)
{
    // The SoccerBot constructors take only the data folder; both models are checked through the
    // base class.
    SoccerBot056 bot056(realDataFolder());
    SoccerBot058 bot058(realDataFolder());
    for (const Humanoid* bot : {static_cast<const Humanoid*>(&bot056), static_cast<const Humanoid*>(&bot058)}) {
        EXPECT_EQ(bot->getBoneId(Humanoid::TORSO), NO_BONE);
        EXPECT_FALSE(bot->getBone(Humanoid::TORSO));
        EXPECT_EQ(bot->getGyroRateId("torso"), 0);
        EXPECT_EQ(bot->getAccelerometerId("torso"), 0);
        // The SoccerBots have no "lf" force sensor and no body-part map, and their half feet width
        // is exactly 0, so leg inverse kinematics fails on them as on the plain model.
        EXPECT_EQ(bot->getForceResistanceId("lf"), -1);
        EXPECT_GT(bot->getTotalMass(), 0);
        EXPECT_GT(bot->degreeOfFreedom(), 0u);
        EXPECT_EQ(bot->getHalfFeetWidth(), 0);
        TJointAngles angles;
        EXPECT_FALSE(bot->legInverseKinematics(true, math::TransMatrixf().identity(),
                                               math::TransMatrixf().identity(), angles));
    }
}
