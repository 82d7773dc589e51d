// Joint perception on the real robot models: HJ and UJ lists, rates,
// prediction from joint speeds, the left/right mirror and key-pose text.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "action/JointAction.h"
#include "core/BodyNames.h"
#include "perception/JointPerception.h"
#include "perception_fixtures.h"
#include "robot/Robot.h"
#include "robot/humanoid/Humanoid.h"
#include "robot/humanoid/Nao.h"
#include "robot/humanoid/SoccerBot.h"

using perception::Joint;
using perception::JointPerception;
using perception_test::ParsedMessage;
using robot::humanoid::Humanoid;

namespace {

std::string dataFolder()
{
    return std::string(LORVANE_SHARED_DIR) + "/rcssserver3d-data/";
}

const Humanoid& model()
{
    return Humanoid::getSingleton();
}

unsigned int idOf(const char* name)
{
    const int id = model().getJointSensorId(name);
    EXPECT_GE(id, 0) << name;
    return static_cast<unsigned int>(id);
}

/// the perceptors' name tables of the built robot model
core::BodyNames namesOf(const Humanoid& m)
{
    core::BodyNames names;
    for (unsigned int id = 0; id < m.degreeOfFreedom(); ++id)
        names.jointSensors[m.getJointSensorName(id)] = id;
    names.hingeJointEffectors = m.getHingeJointEffectors();
    names.universalJointEffectors = m.getUniversalJointEffectors();
    return names;
}

/// the real Nao as the process-wide robot, with its name tables installed
/// as the configuration does
class NaoJoints : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(robot::Robot::init<robot::humanoid::Nao>(robot::humanoid::Nao::SCENE, dataFolder()));
        core::BodyNames::install(namesOf(model()));
    }
    static void TearDownTestSuite()
    {
        robot::Robot::destrut();
        core::BodyNames::install(core::BodyNames::nao());
    }

    /// reads the lists of a message text through updateHJ and updateUJ as
    /// the perception record does; stderr is captured
    static bool readLists(JointPerception& jp, const std::string& text, std::string* err = nullptr)
    {
        ParsedMessage msg(text);
        bool ok = true;
        testing::internal::CaptureStderr();
        for (const sexp_t* sx : msg.top()) {
            const std::string tag = perception_test::atomText(sx->list);
            if (tag == "HJ")
                ok = jp.updateHJ(sx->list->next) && ok;
            else if (tag == "UJ")
                ok = jp.updateUJ(sx->list->next) && ok;
        }
        const std::string text2 = testing::internal::GetCapturedStderr();
        if (err != nullptr)
            *err = text2;
        return ok;
    }
};

} // namespace

// ------------------------------------------------------------ reading

TEST_F(NaoJoints, HingeListsInShortAndLongForm)
{
    const unsigned int knee = idOf("llj4");
    JointPerception jp;
    ASSERT_TRUE(readLists(jp, "(HJ (n llj4) (ax -12.5))"));
    EXPECT_FLOAT_EQ(-12.5f, jp.jointAng(knee));
    EXPECT_FLOAT_EQ(0.0f, jp.jointRate(knee));
    EXPECT_EQ(1u, jp.jointMap().size());

    ASSERT_TRUE(readLists(jp, "(HJ (n llj4) (ax -12.5) (rt 3))"));
    EXPECT_FLOAT_EQ(-12.5f, jp.jointAng(knee));
    EXPECT_FLOAT_EQ(3.0f, jp.jointRate(knee));

    // the names of the angle and rate lists are not compared
    ASSERT_TRUE(readLists(jp, "(HJ (n hj1) (a 7) (r 2))"));
    EXPECT_FLOAT_EQ(7.0f, jp.jointAng(0));
    EXPECT_FLOAT_EQ(2.0f, jp.jointRate(0));
}

TEST_F(NaoJoints, MalformedHingeLists)
{
    struct Case
    {
        const char* list;
        bool ok;
        const char* err;
        float angle; // of hj2, when ok
        float rate;
    };
    const Case cases[] = {
        {"(HJ (n xx) (ax 1))", false, "unknown the HJ name!xx\n", 0, 0},
        {"(HJ (ax 1))", false, "can not get the HJ name!\n", 0, 0},
        {"(HJ)", false, "can not get the HJ name!\n", 0, 0},
        {"(HJ n hj2 (ax 1))", false, "can not get the HJ name!\n", 0, 0},
        // a missing or unreadable angle is angle 0, rate 0, and counts as read
        {"(HJ (n hj2))", true, "", 0, 0},
        {"(HJ (n hj2) ax)", true, "", 0, 0},
        {"(HJ (n hj2) (ax))", true, "", 0, 0},
        {"(HJ (n hj2) (ax nan) (rt 4))", true, "", 0, 0},
        {"(HJ (n hj2) () (rt 4))", true, "", 0, 0},
        // a rate list that does not read leaves rate 0
        {"(HJ (n hj2) (ax 5) (rt))", true, "", 5, 0},
        {"(HJ (n hj2) (ax 5) rt)", true, "", 5, 0},
        {"(HJ (n hj2) (ax 5) (rt inf))", true, "", 5, 0},
    };
    for (const Case& c : cases) {
        JointPerception jp;
        jp[1] = Joint(33.0f, 44.0f);
        std::string err;
        EXPECT_EQ(c.ok, readLists(jp, c.list, &err)) << c.list;
        EXPECT_EQ(c.err, err) << c.list;
        if (c.ok) {
            EXPECT_FLOAT_EQ(c.angle, jp.jointAng(1)) << c.list;
            EXPECT_FLOAT_EQ(c.rate, jp.jointRate(1)) << c.list;
        } else {
            // a failed list leaves the earlier reading
            EXPECT_FLOAT_EQ(33.0f, jp.jointAng(1)) << c.list;
        }
    }
}

TEST_F(NaoJoints, WholeListsAndMessages)
{
    JointPerception jp;
    ParsedMessage hj("(HJ (n hj2) (ax 4))");
    EXPECT_TRUE(jp.update(hj.top()[0]));
    EXPECT_FLOAT_EQ(4.0f, jp.jointAng(1));

    // only the first character of the tag counts; an unknown joint still
    // answers true here
    ParsedMessage hx("(Hxyz (n hj1) (ax 6))");
    EXPECT_TRUE(jp.update(hx.top()[0]));
    EXPECT_FLOAT_EQ(6.0f, jp.jointAng(0));
    testing::internal::CaptureStderr();
    ParsedMessage unknown("(HJ (n nosuch) (ax 6))");
    EXPECT_TRUE(jp.update(unknown.top()[0]));
    testing::internal::GetCapturedStderr();

    ParsedMessage other("(GYR (n torso) (rt 1 2 3))");
    EXPECT_FALSE(jp.update(other.top()[0]));
    ParsedMessage headless("((HJ) (n hj1) (ax 9))");
    EXPECT_TRUE(jp.update(headless.top()[0]));
    EXPECT_FLOAT_EQ(6.0f, jp.jointAng(0));

    // a whole message: every joint list of the real Nao
    const std::vector<std::string> lines = perception_test::fixtureLines("server-messages-nao.log");
    ASSERT_GT(lines.size(), 100u);
    JointPerception all;
    EXPECT_TRUE(all.update(lines[99]));
    EXPECT_EQ(22u, all.jointMap().size());
    EXPECT_EQ(model().degreeOfFreedom(), all.jointMap().size());

    // a quote in a heard text does not swallow the joint lists after it
    JointPerception quoted;
    EXPECT_TRUE(quoted.update(std::string("(hear 1.00 self a\"b)(HJ (n hj1) (ax 9))")));
    EXPECT_FLOAT_EQ(9.0f, quoted.jointAng(0));

    JointPerception none;
    EXPECT_TRUE(none.update(std::string()));
    EXPECT_TRUE(none.update(std::string("(HJ (n hj1) (ax 9)")));
    EXPECT_TRUE(none.jointMap().empty());
}

TEST_F(NaoJoints, EveryRecordedJointListReadsAndRatesFollowTheCommands)
{
    // hj1 and rlj3/llj3 were driven at 1 and 0.5 rad/s: they rise from line
    // 175 to 199, fall back to line 224 and stay there
    const std::vector<std::string> lines = perception_test::fixtureLines("server-messages-nao.log");
    ASSERT_EQ(231u, lines.size());
    const unsigned int neck = idOf("hj1");
    const unsigned int rHip = idOf("rlj3");
    JointPerception last;
    float lastNow = 0.0f;
    int checked = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        JointPerception jp;
        std::string err;
        EXPECT_TRUE(readLists(jp, lines[i], &err)) << i + 1;
        EXPECT_EQ("", err) << i + 1;
        ASSERT_EQ(22u, jp.jointMap().size()) << i + 1;

        ParsedMessage msg(lines[i]);
        const sexp_t* time = msg.afterTag("time");
        ASSERT_NE(nullptr, time);
        const float now = static_cast<float>(std::atof(perception_test::atomText(time->list->next).c_str()));
        jp.updateRate(last, now - lastNow);
        for (const auto& j : jp.jointMap()) {
            EXPECT_TRUE(std::isfinite(j.second.angle()));
            EXPECT_TRUE(std::isfinite(j.second.rate()));
        }
        const int lineNo = static_cast<int>(i) + 1;
        if (lineNo >= 176 && lineNo <= 199) {
            EXPECT_NEAR(57.3f, jp.jointRate(neck), 3.0f) << lineNo;
            EXPECT_NEAR(28.65f, jp.jointRate(rHip), 3.0f) << lineNo;
            ++checked;
        } else if (lineNo >= 201 && lineNo <= 223) {
            EXPECT_NEAR(-57.3f, jp.jointRate(neck), 3.0f) << lineNo;
            ++checked;
        } else if (lineNo >= 226) {
            EXPECT_NEAR(0.0f, jp.jointRate(neck), 1.0f) << lineNo;
        }
        last = jp;
        lastNow = now;
    }
    EXPECT_EQ(47, checked);
}

// --------------------------------------------------------------- rates

TEST_F(NaoJoints, RatesFromThePreviousCycle)
{
    JointPerception before, now;
    before[0] = Joint(-179.0f, 0.0f);
    before[1] = Joint(10.0f, 7.0f);
    now[0] = Joint(179.0f, 0.0f);
    now[1] = Joint(11.0f, 0.0f);
    now[5] = Joint(2.0f, 9.0f); // missing before: counts from 0

    JointPerception a = now;
    a.updateRate(before, 0.02f);
    EXPECT_NEAR(-100.0f, a.jointRate(0), 1e-3f); // -2 degrees, not 358
    EXPECT_NEAR(50.0f, a.jointRate(1), 1e-3f);
    EXPECT_NEAR(100.0f, a.jointRate(5), 1e-3f);
    EXPECT_FLOAT_EQ(179.0f, a.jointAng(0)); // angles stay

    // without a positive step every joint keeps the previous rate of its id
    for (float dt : {0.0f, -0.02f, std::numeric_limits<float>::quiet_NaN(), 1e-45f}) {
        JointPerception b = now;
        b.updateRate(before, dt);
        EXPECT_FLOAT_EQ(0.0f, b.jointRate(0)) << dt;
        EXPECT_FLOAT_EQ(7.0f, b.jointRate(1)) << dt;
        EXPECT_FLOAT_EQ(0.0f, b.jointRate(5)) << dt;
    }
}

// ---------------------------------------------------------- prediction

TEST_F(NaoJoints, PredictionFollowsTheSpeedsWithinTheStops)
{
    const Humanoid::TDOFMap& dofs = model().getDOFs();
    const unsigned int hip = idOf("llj3");
    const unsigned int knee = idOf("llj4");
    const float kneeLow = dofs.at(knee).lowStopDeg;
    const float kneeHigh = dofs.at(knee).highStopDeg;
    ASSERT_LT(kneeLow, kneeHigh);

    JointPerception jp;
    for (unsigned int id = 0; id < model().degreeOfFreedom(); ++id)
        jp[id] = Joint(0.0f, 5.0f);
    jp[0] = Joint(30.0f, 12.0f); // the head turned away
    jp[1] = Joint(-20.0f, 0.0f);
    jp[hip] = Joint(10.0f, 0.0f);
    jp[knee] = Joint(kneeHigh - 0.5f, 0.0f);

    action::JointAction act; // speed 0 for every joint but the head
    act.set(hip, 90.0f);
    act.set(knee, 90.0f);
    ASSERT_TRUE(jp.predict(act, 0.02f));

    EXPECT_NEAR(11.8f, jp.jointAng(hip), 1e-4f);
    EXPECT_NEAR(90.0f, jp.jointRate(hip), 1e-2f);
    // a target beyond the stop is held at the stop
    EXPECT_FLOAT_EQ(kneeHigh, jp.jointAng(knee));
    EXPECT_NEAR(25.0f, jp.jointRate(knee), 1e-2f);
    // the head got no speed: it stays where it is
    EXPECT_FLOAT_EQ(30.0f, jp.jointAng(0));
    EXPECT_FLOAT_EQ(0.0f, jp.jointRate(0));
    EXPECT_FLOAT_EQ(-20.0f, jp.jointAng(1));
    EXPECT_FLOAT_EQ(0.0f, jp.jointRate(1));
    // speed 0: no motion
    const unsigned int elbow = idOf("raj3");
    EXPECT_FLOAT_EQ(0.0f, jp.jointAng(elbow));
    EXPECT_FLOAT_EQ(0.0f, jp.jointRate(elbow));
    // nothing was added
    EXPECT_EQ(model().degreeOfFreedom(), jp.jointMap().size());

    // the head moves when the head motion gives it a speed
    action::JointAction head;
    head.set4Search(0, -45.0f);
    ASSERT_TRUE(jp.predict(head, 0.02f));
    EXPECT_NEAR(29.1f, jp.jointAng(0), 1e-4f);
    EXPECT_NEAR(-45.0f, jp.jointRate(0), 1e-2f);
}

TEST_F(NaoJoints, PredictionWithoutAStepTimeMovesNothing)
{
    action::JointAction act;
    act.set(idOf("llj3"), 90.0f);
    const float steps[] = {0.0f, -0.02f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(), 1e-45f};
    for (float t : steps) {
        JointPerception jp;
        for (unsigned int id = 0; id < model().degreeOfFreedom(); ++id)
            jp[id] = Joint(1.0f, 5.0f);
        EXPECT_FALSE(jp.predict(act, t)) << t;
        for (const auto& j : jp.jointMap()) {
            EXPECT_FLOAT_EQ(1.0f, j.second.angle()) << t;
            EXPECT_FLOAT_EQ(0.0f, j.second.rate()) << t;
        }
    }
}

// -------------------------------------------------------------- mirror

TEST_F(NaoJoints, MirrorSwapsLimbsAndNegatesRollAndYaw)
{
    struct Pair
    {
        unsigned int a;
        unsigned int b;
        bool negate;
    };
    const Pair pairs[] = {{2, 6, false},  {3, 7, true},    {4, 8, true},    {5, 9, true},    {10, 16, false},
                          {11, 17, true}, {12, 18, false}, {13, 19, false}, {14, 20, false}, {15, 21, true}};

    JointPerception pose;
    for (unsigned int id = 0; id < 22; ++id)
        pose[id] = Joint(id + 0.5f, 100.0f + id);
    JointPerception mirrored = pose;
    mirrored.exchange();
    for (const Pair& p : pairs) {
        const float s = p.negate ? -1.0f : 1.0f;
        EXPECT_FLOAT_EQ(s * pose.jointAng(p.b), mirrored.jointAng(p.a)) << p.a;
        EXPECT_FLOAT_EQ(s * pose.jointAng(p.a), mirrored.jointAng(p.b)) << p.b;
        EXPECT_FLOAT_EQ(pose.jointRate(p.b), mirrored.jointRate(p.a)) << p.a;
        EXPECT_FLOAT_EQ(pose.jointRate(p.a), mirrored.jointRate(p.b)) << p.b;
    }
    for (unsigned int id : {0u, 1u})
        EXPECT_FLOAT_EQ(pose.jointAng(id), mirrored.jointAng(id));
    mirrored.exchange();
    for (unsigned int id = 0; id < 22; ++id) {
        EXPECT_FLOAT_EQ(pose.jointAng(id), mirrored.jointAng(id)) << id;
        EXPECT_FLOAT_EQ(pose.jointRate(id), mirrored.jointRate(id)) << id;
    }

    // missing ids of the table are made with angle 0, the head is not
    JointPerception sparse;
    sparse[3] = Joint(10.0f, 0.0f);
    sparse.exchange();
    EXPECT_EQ(20u, sparse.jointMap().size());
    EXPECT_FLOAT_EQ(-10.0f, sparse.jointAng(7));
    EXPECT_FLOAT_EQ(0.0f, sparse.jointAng(3));
    EXPECT_EQ(0u, sparse.jointMap().count(0));

    // on the real Nao each pair is the same joint of the right and the left
    // limb, and a pair changes sign exactly when the left joint turns about
    // the mirror image of the right joint's axis reversed
    const Humanoid::TDOFMap& dofs = model().getDOFs();
    for (const Pair& p : pairs) {
        const std::string right = model().getJointSensorName(p.a);
        const std::string left = model().getJointSensorName(p.b);
        ASSERT_EQ(4u, right.size()) << right;
        EXPECT_EQ('r', right[0]) << right;
        EXPECT_EQ('l', left[0]) << left;
        EXPECT_EQ(right.substr(1), left.substr(1));

        const math::Vector3f& ra = dofs.at(p.a).axis;
        const math::Vector3f& la = dofs.at(p.b).axis;
        // an axis is a pseudo-vector: mirrored across the robot's x = 0
        // plane it becomes (x, -y, -z)
        const math::Vector3f image(ra[0], -ra[1], -ra[2]);
        const float s = p.negate ? -1.0f : 1.0f;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(s * image[k], la[k], 1e-4f) << right << "/" << left << " axis element " << k;
    }
    EXPECT_EQ("hj1", model().getJointSensorName(0));
    EXPECT_EQ("hj2", model().getJointSensorName(1));
    // the built-in copy of the Nao's tables agrees with the scene files
    EXPECT_EQ(core::BodyNames::nao().jointSensors, core::BodyNames::current().jointSensors);
}

// ------------------------------------------------------------ key poses

TEST_F(NaoJoints, KeyPoseTextRoundTrips)
{
    JointPerception two;
    two[0] = Joint(1.5f, 9.0f);
    two[1] = Joint(-30.0f, 0.0f);
    std::ostringstream os;
    os << two;
    EXPECT_EQ("hj1 1.5\thj2 -30\t", os.str());

    JointPerception back;
    std::istringstream is(os.str());
    is >> back;
    EXPECT_FALSE(is.fail());
    EXPECT_EQ(2u, back.jointMap().size());
    EXPECT_FLOAT_EQ(1.5f, back.jointAng(0));
    EXPECT_FLOAT_EQ(-30.0f, back.jointAng(1));
    EXPECT_FLOAT_EQ(0.0f, back.jointRate(0));

    // a whole pose, at six significant digits
    JointPerception pose;
    for (unsigned int id = 0; id < model().degreeOfFreedom(); ++id)
        pose[id] = Joint(std::sin(id * 1.3f) * 123.456f, 0.0f);
    std::ostringstream all;
    all << pose;
    JointPerception read;
    std::istringstream in(all.str());
    in >> read;
    ASSERT_EQ(pose.jointMap().size(), read.jointMap().size());
    for (const auto& j : pose.jointMap())
        EXPECT_NEAR(j.second.angle(), read.jointAng(j.first), 1e-3f) << j.first;

    // any whitespace between the items
    JointPerception spaced;
    std::istringstream sp("  llj4   -60\n\nhj1\t2 ");
    sp >> spaced;
    EXPECT_FALSE(sp.fail());
    EXPECT_FLOAT_EQ(-60.0f, spaced.jointAng(idOf("llj4")));
    EXPECT_FLOAT_EQ(2.0f, spaced.jointAng(0));

    // an empty text changes nothing
    JointPerception untouched;
    untouched[4] = Joint(4.0f, 1.0f);
    std::istringstream empty("");
    empty >> untouched;
    EXPECT_EQ(1u, untouched.jointMap().size());
    EXPECT_FLOAT_EQ(4.0f, untouched.jointAng(4));
}

TEST_F(NaoJoints, KeyPoseTextWithUnknownJointsAndMissingNumbers)
{
    JointPerception jp;
    std::istringstream is("xx 5 hj1 2 yy -3");
    testing::internal::CaptureStderr();
    is >> jp;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ("[WARNING] key pose names an unknown joint: xx\n"
              "[WARNING] key pose names an unknown joint: yy\n",
              err);
    // nothing is stored under an id that no joint has
    EXPECT_EQ(1u, jp.jointMap().size());
    EXPECT_FLOAT_EQ(2.0f, jp.jointAng(0));
    EXPECT_EQ(0u, jp.jointMap().count(static_cast<unsigned int>(-1)));

    // a name without a readable number: angle 0, and the reading goes on
    // with the word where the number belonged as the next name
    const struct
    {
        const char* text;
        const char* err;
    } unreadable[] = {
        {"hj1 7 hj2 abc llj4 5", "[WARNING] key pose names an unknown joint: abc\n"},
        {"hj1 7 hj2 llj4 5", ""},
        {"hj1 7 hj2 nan llj4 5", "[WARNING] key pose names an unknown joint: nan\n"},
        {"hj1 7 hj2 1e39 llj4 5", "[WARNING] key pose names an unknown joint: 1e39\n"},
        {"hj1 7 hj2 -inf llj4 5", "[WARNING] key pose names an unknown joint: -inf\n"},
    };
    for (const auto& c : unreadable) {
        SCOPED_TRACE(c.text);
        JointPerception missing;
        std::istringstream m(c.text);
        testing::internal::CaptureStderr();
        m >> missing;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
        EXPECT_FALSE(m.fail());
        EXPECT_FLOAT_EQ(7.0f, missing.jointAng(0));
        EXPECT_FLOAT_EQ(0.0f, missing.jointAng(1));
        EXPECT_EQ(1u, missing.jointMap().count(1));
        EXPECT_FLOAT_EQ(5.0f, missing.jointAng(static_cast<unsigned int>(model().getJointSensorId("llj4"))));
        EXPECT_EQ(3u, missing.jointMap().size());
    }

    JointPerception atEnd;
    std::istringstream e("hj2 3 hj1");
    e >> atEnd;
    EXPECT_FLOAT_EQ(3.0f, atEnd.jointAng(1));
    EXPECT_FLOAT_EQ(0.0f, atEnd.jointAng(0));
    EXPECT_EQ(2u, atEnd.jointMap().size());

    // an id without a sensor name is written as such
    JointPerception unnamed;
    unnamed[99] = Joint(1.0f, 0.0f);
    std::ostringstream os;
    os << unnamed;
    EXPECT_EQ("UnknowSensor 1\t", os.str());
}

// ------------------------------------------------------------- basics

TEST_F(NaoJoints, LookupsAndSingleJoints)
{
    JointPerception jp;
    EXPECT_FLOAT_EQ(0.0f, jp.jointAng(3));
    EXPECT_FLOAT_EQ(0.0f, jp.jointRate(3));
    EXPECT_TRUE(jp.jointMap().empty());
    jp[3].setAngle(12.5f);
    EXPECT_EQ(1u, jp.jointMap().size());
    EXPECT_EQ(1u, jp.jointAngles().size());
    EXPECT_FLOAT_EQ(12.5f, jp.jointAngles().at(3));

    Joint j(170.0f, 1.0f);
    j += 20.0f;
    EXPECT_FLOAT_EQ(-170.0f, j.angle());
    j.angReverse();
    EXPECT_FLOAT_EQ(170.0f, j.angle());
    std::ostringstream os;
    os << Joint(12.5f, 3.0f);
    EXPECT_EQ("[ax 12.5]", os.str());

    JointPerception z;
    z.zero();
    EXPECT_EQ(model().degreeOfFreedom(), z.jointMap().size());
    for (const auto& e : z.jointMap())
        EXPECT_FLOAT_EQ(0.0f, e.second.angle());
}

// ----------------------------------------------------- universal joints

namespace {

/// the SoccerBot056, whose arms hang on universal joints, as the robot
class UniversalJoints : public NaoJoints
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(robot::Robot::init<robot::humanoid::SoccerBot056>(dataFolder()));
        core::BodyNames::install(namesOf(model()));
    }
};

} // namespace

TEST_F(UniversalJoints, ShortAndLongForm)
{
    const int first = model().getJointSensorId("laj1_2");
    ASSERT_GE(first, 0);
    const unsigned int id1 = static_cast<unsigned int>(first);
    EXPECT_EQ(first + 1, model().getJointSensorId("laj1_2'"));

    JointPerception jp;
    ASSERT_TRUE(readLists(jp, "(UJ (n laj1_2) (ax1 -20.5) (ax2 33))"));
    EXPECT_FLOAT_EQ(-20.5f, jp.jointAng(id1));
    EXPECT_FLOAT_EQ(33.0f, jp.jointAng(id1 + 1));
    EXPECT_FLOAT_EQ(0.0f, jp.jointRate(id1));
    EXPECT_FLOAT_EQ(0.0f, jp.jointRate(id1 + 1));

    ASSERT_TRUE(readLists(jp, "(UJ (n laj1_2) (ax1 1) (rt1 2) (ax2 3) (rt2 4))"));
    EXPECT_FLOAT_EQ(1.0f, jp.jointAng(id1));
    EXPECT_FLOAT_EQ(2.0f, jp.jointRate(id1));
    EXPECT_FLOAT_EQ(3.0f, jp.jointAng(id1 + 1));
    EXPECT_FLOAT_EQ(4.0f, jp.jointRate(id1 + 1));

    // a missing second axis is angle 0
    ASSERT_TRUE(readLists(jp, "(UJ (n laj1_2) (ax1 8))"));
    EXPECT_FLOAT_EQ(8.0f, jp.jointAng(id1));
    EXPECT_FLOAT_EQ(0.0f, jp.jointAng(id1 + 1));

    std::string err;
    EXPECT_FALSE(readLists(jp, "(UJ (n nosuch) (ax1 1) (ax2 2))", &err));
    EXPECT_EQ("unknown the UJ name!nosuch\n", err);
    EXPECT_FALSE(readLists(jp, "(UJ (ax1 1) (ax2 2))", &err));
    EXPECT_EQ("can not get the UJ name!\n", err);

    // the whole-list reader takes a tag starting with 'U'
    ParsedMessage whole("(UJ (n laj1_2) (ax1 5) (ax2 6))");
    EXPECT_TRUE(jp.update(whole.top()[0]));
    EXPECT_FLOAT_EQ(6.0f, jp.jointAng(id1 + 1));

    // the key-pose text names the second axis with its apostrophe
    JointPerception pose;
    pose[id1] = Joint(1.0f, 0.0f);
    pose[id1 + 1] = Joint(2.0f, 0.0f);
    std::ostringstream os;
    os << pose;
    EXPECT_EQ("laj1_2 1\tlaj1_2' 2\t", os.str());
    JointPerception back;
    std::istringstream is(os.str());
    is >> back;
    EXPECT_FLOAT_EQ(2.0f, back.jointAng(id1 + 1));
}
