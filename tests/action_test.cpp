/*
 * Checks the text that each action builds for the server: beam, init and say commands, the joint
 * action over the installed body-name tables, and the list of actions that joins its children.
 * Numbers are checked under a global locale with comma decimals, to show that command texts don't
 * follow it. Other name tables are installed for one scope and the Nao tables put back afterwards,
 * so later tests see the usual tables. The last test compares the built-in Nao tables with those
 * built from the scene files.
 */
#include <gtest/gtest.h>

#include "action/Actions.h"
#include "action/BeamAction.h"
#include "action/InitAction.h"
#include "action/JointAction.h"
#include "action/Say.h"
#include "core/BodyNames.h"
#include "nao_model.h"
#include "robot/humanoid/SoccerBot.h"
#include "scene_files.h"

#include <cstdio>
#include <locale>
#include <sstream>

using namespace action;
using math::Vector3f;
using serversetting::TI_LEFT;
using serversetting::TI_NULL;
using serversetting::TI_RIGHT;

namespace {

// A locale that writes numbers as 1.234,5 to check that command texts ignore it.
struct CommaPunct : std::numpunct<char>
{
    // With grouping "\3" digits group by three, so 1234.5 prints as "1.234,5", the text the probe
    // in NumbersIgnoreTheProcessLocale asserts.
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// Sets the global locale for one scope.
class GlobalLocale
{
public:
    // std::locale::global returns the locale it replaces; keeping it lets the destructor restore
    // it even when an assertion ends the test early.
    explicit GlobalLocale(const std::locale& loc) : mOld(std::locale::global(loc)) {}
    ~GlobalLocale() { std::locale::global(mOld); }

private:
    std::locale mOld;
};

// Installs other name tables for one scope.
class InstalledNames
{
public:
    // The destructor always installs the Nao tables, not whatever was installed before this scope.
    explicit InstalledNames(const core::BodyNames& names) { core::BodyNames::install(names); }
    ~InstalledNames() { core::BodyNames::install(core::BodyNames::nao()); }
};

// A SoccerBot-like table: hinge joints and two universal shoulder joints.
core::BodyNames soccerBotNames()
{
    // Id 0 is the head hinge he1, which a new action leaves out: the expected command in
    // UniversalEffectorForms names only ids 5 and 6 and the two universal joints.
    core::BodyNames n;
    n.hingeJointEffectors[0] = "he1";
    n.universalJointEffectors[1] = "lae1_2";
    n.universalJointEffectors[3] = "rae1_2";
    n.hingeJointEffectors[5] = "lae3";
    n.hingeJointEffectors[6] = "rae3";
    return n;
}

} // namespace

TEST(Action, BeamInitAndSayTexts)
{
    // Numbers take six significant digits at most: 123456789 becomes 1.23457e+08 and 1e-5 becomes
    // 1e-05.
    EXPECT_EQ(BeamAction(Vector3f(-3, 0.5f, 0)).command(), "(beam -3 0.5 0)");
    EXPECT_EQ(BeamAction(Vector3f(-9.6f, 1e-5f, 123456789.0f)).command(), "(beam -9.6 1e-05 1.23457e+08)");
    EXPECT_EQ(InitAction("Tarvik", 7).command(), "(init (unum 7)(teamname Tarvik))");
    EXPECT_EQ(InitAction("Blue", 0).command(), "(init (unum 0)(teamname Blue))");

    struct Case
    {
        float time;
        serversetting::TTeamIndex side;
        const char* text;
    };
    // Each case fixes the two digits Say takes from the time in hundredths after the side letter:
    // 12.345 s gives 34, 299.99 s gives 99, and a huge time gives 0.
    const Case cases[] = {
        {5.02f, TI_LEFT, "(say L2,xyz)"}, // float product: 502, not 501
        {12.345f, TI_RIGHT, "(say R34,xyz)"},
        {7.0f, TI_LEFT, "(say L0,xyz)"},
        {0.0f, TI_NULL, "(say R0,xyz)"}, // side not known yet
        {299.99f, TI_LEFT, "(say L99,xyz)"},
        {0.53f, TI_LEFT, "(say L53,xyz)"}, // 0.53f * 100 is 52.99999 in float
        {1e30f, TI_LEFT, "(say L0,xyz)"},  // no overflow
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Say("xyz", c.time, c.side).command(), c.text) << c.time;
    }
}

TEST(Action, NumbersIgnoreTheProcessLocale)
{
    // The probe assertion proves the comma locale is active, so a matching command text shows the
    // action formats its numbers apart from it.
    GlobalLocale comma(std::locale(std::locale::classic(), new CommaPunct));
    std::ostringstream probe;
    probe << 1234.5;
    ASSERT_EQ(probe.str(), "1.234,5"); // the global locale is in effect
    EXPECT_EQ(BeamAction(Vector3f(-1234.5f, 0.5f, 0)).command(), "(beam -1234.5 0.5 0)");
    JointAction j;
    // set takes degrees and the command carries radians: 90 degrees on id 2 (rae1) prints as
    // 1.5708.
    j.set(2, 90);
    EXPECT_NE(j.command().find("(rae1 1.5708)"), std::string::npos) << j.command();
    // 1234.5 s is 123450 hundredths, so the two digits are 50.
    EXPECT_EQ(Say("a", 1234.5f, TI_LEFT).command(), "(say L50,a)");
    EXPECT_EQ(InitAction("T", 1234).command(), "(init (unum 1234)(teamname T))");
}

TEST(Action, NewNaoJointActionListsTheBodyEffectorsAtZero)
{
    JointAction j;
    EXPECT_EQ(j.command(), "(rae1 0)(rae2 0)(rae3 0)(rae4 0)(lae1 0)(lae2 0)(lae3 0)(lae4 0)"
                           "(rle1 0)(rle2 0)(rle3 0)(rle4 0)(rle5 0)(rle6 0)"
                           "(lle1 0)(lle2 0)(lle3 0)(lle4 0)(lle5 0)(lle6 0)");
    EXPECT_EQ(j.jointMap().size(), 20u);
    math::AngDeg v = 99;
    // Ids 0 and 1 are the head joints, not in a new action; a failed get leaves v at 99.
    EXPECT_FALSE(j.get(0, v));
    EXPECT_FALSE(j.get(1, v));
    EXPECT_EQ(v, 99);
}

TEST(Action, JointSpeedsAndHeadJoints)
{
    JointAction j;
    // Plain set ignores head ids; only set4Search writes them, and then he1 leads the command.
    j.set(0, 90); // head: only set4Search writes it
    math::AngDeg v = 0;
    EXPECT_FALSE(j.get(0, v));
    j.set4Search(0, 90);
    ASSERT_TRUE(j.get(0, v));
    EXPECT_NEAR(v, 1.5708f, 1e-5f);
    EXPECT_EQ(j.command().substr(0, 15), "(he1 1.5708)(ra");
    j.set4Search(5, 30); // not a head joint: ignored
    ASSERT_TRUE(j.getDegree(5, v));
    EXPECT_EQ(v, 0);
    j.set(5, 180);
    ASSERT_TRUE(j.getDegree(5, v));
    EXPECT_NEAR(v, 180, 1e-4f);
    ASSERT_TRUE(j.get(5, v));
    EXPECT_NEAR(v, 3.14159f, 1e-5f);
    // An id with no joint returns false.
    EXPECT_FALSE(j.get(40, v));
    // -57.29578 degrees is -1 radian, written to every body joint while the head keeps its 90
    // degrees.
    j.fill(-57.29578f);
    ASSERT_TRUE(j.get(21, v));
    EXPECT_NEAR(v, -1, 1e-6f);
    ASSERT_TRUE(j.get(0, v)); // fill leaves the head as it was
    EXPECT_NEAR(v, 1.5708f, 1e-5f);
}

TEST(Action, UniversalEffectorForms)
{
    InstalledNames names(soccerBotNames());
    JointAction j;
    // hinges first in id order, then the universal joints in id order
    EXPECT_EQ(j.command(), "(lae3 0)(rae3 0)(lae1_2 0 0)(rae1_2 0 0)");

    struct Case
    {
        bool first, second;
        const char* text;
    };
    const Case cases[] = {
        {true, true, "(lae1_2 0.1 -0.2)"},
        {true, false, "(lae1_2 0.1 0)"},
        {false, true, "(lae1_2 0 -0.2)"},
        {false, false, ""},
    };
    // Each action is built under empty tables so it holds no joint, then gets speeds on ids 3 and
    // 4; under the one-entry table id 3 prints as a group with both speeds, a missing one as 0,
    // and nothing when neither is set.
    core::BodyNames only;
    only.universalJointEffectors[3] = "lae1_2";
    for (const Case& c : cases) {
        core::BodyNames::install(core::BodyNames()); // a new action fills nothing
        JointAction u;
        if (c.first) {
            u.set(3, math::rad2Deg(0.1f));
        }
        if (c.second) {
            u.set(4, math::rad2Deg(-0.2f));
        }
        core::BodyNames::install(only);
        EXPECT_EQ(u.command(), c.text);
    }
}

TEST(Action, ActionsJoinTheirChildren)
{
    // A null child is dropped, so get stays empty and the command is "".
    Actions acts;
    acts.add(ActionPtr());
    EXPECT_TRUE(acts.get().empty());
    EXPECT_EQ(acts.command(), "");
    acts.add(ActionPtr(new Say("hi", 1.5f, TI_LEFT)));
    acts.add(ActionPtr(new BeamAction(Vector3f(1, 2, 3))));
    acts.add(ActionPtr());
    EXPECT_EQ(acts.get().size(), 2u);
    // Children are joined in the order added.
    EXPECT_EQ(acts.command(), "(say L50,hi)(beam 1 2 3)");
    std::ostringstream out;
    out << acts;
    EXPECT_EQ(out.str(), acts.command());
}

TEST(Action, TablesOfTheRealModels)
{
    // the built-in Nao tables are those of the Nao built from its scene files
    const core::BodyNames built = core::BodyNames::fromHumanoid(nao_model::nao());
    const core::BodyNames builtIn = core::BodyNames::nao();
    EXPECT_EQ(built.jointSensors, builtIn.jointSensors);
    EXPECT_EQ(built.gyroRates, builtIn.gyroRates);
    EXPECT_EQ(built.accelerometers, builtIn.accelerometers);
    EXPECT_EQ(built.touches, builtIn.touches);
    EXPECT_EQ(built.forceResistances, builtIn.forceResistances);
    EXPECT_EQ(built.hingeJointEffectors, builtIn.hingeJointEffectors);
    EXPECT_EQ(built.universalJointEffectors, builtIn.universalJointEffectors);

    // the SoccerBot056 has universal joints: one group with two speeds each
    const robot::humanoid::SoccerBot056 bot(scene_files::realDataFolder());
    // Tables built from the SoccerBot056 scene files, read from the real data folder.
    const core::BodyNames botNames = core::BodyNames::fromHumanoid(bot);
    ASSERT_FALSE(botNames.universalJointEffectors.empty());
    InstalledNames names(botNames);
    JointAction j;
    // Setting the first universal joint's id writes the first speed of its group, so that group
    // reads "0.5 0" and every other group "0 0".
    j.set(botNames.universalJointEffectors.begin()->first, math::rad2Deg(0.5f));
    const std::string text = j.command();
    for (const auto& u : botNames.universalJointEffectors) {
        const std::string group =
            "(" + u.second + (u.first == botNames.universalJointEffectors.begin()->first ? " 0.5 0)" : " 0 0)");
        EXPECT_NE(text.find(group), std::string::npos) << group << " in " << text;
    }
    for (const auto& h : botNames.hingeJointEffectors) {
        // Ids 0 and 1 are skipped: a new action leaves those head joints out of its command.
        if (h.first > 1) {
            EXPECT_NE(text.find("(" + h.second + " 0)"), std::string::npos) << h.second << " in " << text;
        }
    }
    std::printf("SoccerBot056 joint command: %s\n", text.c_str());
}
