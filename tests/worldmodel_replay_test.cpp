// The world model on real recordings with ground truth: every message goes
// through the real parser, and after each update the torso (position and
// heading of its forward axis) and the ball are compared with the monitor's
// truth of the same game time. Truth rows come every 0.04 s; a frame between
// two rows is compared with their mean.

#include <gtest/gtest.h>

#include "core/WorldModel.h"
#include "math/Angle.h"
#include "perception/GameState.h"
#include "perception/Perception.h"
#include "robot/humanoid/Nao.h"
#include "perception_fixtures.h"
#include "scene_files.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using math::Vector3f;
using perception::GameState;
using perception::Perception;
using robot::humanoid::Humanoid;
using namespace serversetting;
using perception_test::fixturePath;

namespace {

core::WorldModel& wm()
{
    return core::WorldModel::GetSingleton();
}

struct Truth
{
    Vector3f ball, torso;
    float heading;
};

/**
 * The truth rows by game time in hundredths of a second. Times that more
 * than one row has (the clock stands still before the kick-off) are left
 * out: they don't say which frame they belong to.
 */
std::map<int, Truth> readTruth(const std::string& path)
{
    std::map<int, Truth> rows;
    std::map<int, int> count;
    std::ifstream in(path.c_str());
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        std::istringstream is(line);
        float t;
        std::string pm;
        Truth r;
        is >> t >> pm >> r.ball.x() >> r.ball.y() >> r.ball.z() >> r.torso.x() >> r.torso.y() >> r.torso.z() >>
            r.heading;
        if (!is)
            continue;
        const int key = static_cast<int>(std::lround(t * 100));
        rows[key] = r;
        ++count[key];
    }
    for (const auto& c : count)
        if (c.second > 1)
            rows.erase(c.first);
    return rows;
}

/// more than either moves in 0.04 s on its own (m)
const float MAX_TORSO_STEP = 0.1f;
const float MAX_BALL_STEP = 0.6f;

/** The truth at game time @p key (hundredths): its row, or the mean of the rows on both sides. */
bool truthAt(const std::map<int, Truth>& rows, int key, Truth& out)
{
    const auto row = rows.find(key);
    if (row != rows.end()) {
        out = row->second;
        return true;
    }
    const auto before = rows.find(key - 2), after = rows.find(key + 2);
    if (before == rows.end() || after == rows.end())
        return false;
    // the trainer moved the robot or the ball in between: the mean is
    // neither place
    if ((after->second.torso - before->second.torso).length() > MAX_TORSO_STEP ||
        (after->second.ball - before->second.ball).length() > MAX_BALL_STEP)
        return false;
    out.ball = (before->second.ball + after->second.ball) * 0.5f;
    out.torso = (before->second.torso + after->second.torso) * 0.5f;
    const float turn = math::normalizeAngle(after->second.heading - before->second.heading);
    out.heading = math::normalizeAngle(before->second.heading + 0.5f * turn);
    return true;
}

/** Median, 90th and 99th percentile and the worst of a sample. */
struct Figures
{
    std::size_t count = 0;
    float median = 0, p90 = 0, p99 = 0, worst = 0;

    explicit Figures(std::vector<float> v)
    {
        count = v.size();
        if (v.empty())
            return;
        std::sort(v.begin(), v.end());
        auto at = [&v](double q) {
            return v[std::min(v.size() - 1, static_cast<std::size_t>(q * (v.size() - 1) + 0.5))];
        };
        median = at(0.5);
        p90 = at(0.9);
        p99 = at(0.99);
        worst = v.back();
    }
};

std::string text(const char* what, const Figures& f, const char* unit)
{
    char buf[200];
    std::snprintf(buf, sizeof buf, "%-22s n %5zu  median %7.3f  p90 %7.3f  p99 %7.3f  worst %7.3f %s", what,
                  f.count, f.median, f.p90, f.p99, f.worst, unit);
    return buf;
}

bool finite(const Vector3f& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

bool finite(const math::TransMatrixf& t)
{
    return finite(t.n()) && finite(t.o()) && finite(t.a()) && finite(t.p());
}

/** What a replay measured: errors per compared frame. */
struct Replay
{
    std::vector<float> torsoPos, torsoHeight, torsoHeading, ball;
    float fastestBall = 0;
    int notFinite = 0;
    int frames = 0;
};

class WorldModelReplayTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!robot::Robot::hasSingleton() || !dynamic_cast<robot::humanoid::Nao*>(&robot::Robot::getSingleton()))
            robot::Robot::init<robot::humanoid::Nao>(robot::humanoid::Nao::SCENE, scene_files::realDataFolder());
    }

    void SetUp() override { clear(); }
    void TearDown() override { clear(); }

    static void clear()
    {
        GameState::setUnum(0);
        GameState::setOurTeamIndex(TI_NULL);
        wm().reset();
        wm().setLastActionProvider(core::WorldModel::TLastActionProvider());
    }

    /** Feeds every line of a recording and compares with its truth; the first @p settle frames are not compared. */
    static Replay replayFiles(const std::string& logPath, const std::string& truthPath, int settle = 0)
    {
        std::vector<std::string> lines;
        {
            std::ifstream in(logPath.c_str());
            std::string line;
            while (std::getline(in, line))
                lines.push_back(line);
        }
        const std::map<int, Truth> truth = readTruth(truthPath);
        EXPECT_FALSE(lines.empty());
        EXPECT_FALSE(truth.empty());
        Replay r;
        const unsigned int torso = Humanoid::getSingleton().getBoneId(Humanoid::TORSO);
        bool localised = false;
        for (const std::string& line : lines) {
            EXPECT_TRUE(wm().update(boost::make_shared<Perception>(line)));
            ++r.frames;
            // before the first sight of two flags the robot can't know where
            // it is
            localised = localised || wm().getFlagNumbersISee() >= 2;
            const math::TransMatrixf& t = wm().getBoneTrans(torso);
            if (!finite(t) || !finite(wm().getVisionTrans()) || !finite(wm().getBallGlobalPos()) ||
                !finite(wm().getBallGlobalVel()) || !finite(wm().getMyBodyAng()) ||
                !finite(wm().getMyOriginTrans()) || !std::isfinite(wm().getMyInterceptBallTime()))
                ++r.notFinite;
            // nobody kicks in these recordings
            r.fastestBall = std::max(r.fastestBall, wm().getBallGlobalVel().length());
            const int key = static_cast<int>(std::lround(wm().lastPerception().gameState().gameTime() * 100));
            Truth at;
            if (!localised || r.frames <= settle || key <= 0 || !truthAt(truth, key, at))
                continue;
            r.torsoPos.push_back((t.p().xy() - at.torso.xy()).length());
            r.torsoHeight.push_back(std::fabs(t.p().z() - at.torso.z()));
            // the heading of the torso's forward axis, as the truth's
            const float heading = math::atan2Deg(t.o().y(), t.o().x());
            r.torsoHeading.push_back(std::fabs(math::normalizeAngle(heading - at.heading)));
            if (wm().canISeeTheBall())
                r.ball.push_back((wm().getBallGlobalPos() - at.ball).length());
        }
        return r;
    }

    /** Replays as our number 1 on the left; @p err gets what the world model wrote to stderr. */
    static Replay replayAsOurKeeper(const std::string& logPath, const std::string& truthPath, int settle,
                                    std::string& err)
    {
        clear();
        GameState::setUnum(1);
        GameState::setOurTeamIndex(TI_LEFT);
        ::testing::internal::CaptureStderr();
        const Replay r = replayFiles(logPath, truthPath, settle);
        err = ::testing::internal::GetCapturedStderr();
        return r;
    }

    static void print(const std::string& title, const Replay& r)
    {
        const Figures pos(r.torsoPos), height(r.torsoHeight), heading(r.torsoHeading), ball(r.ball);
        std::printf("%s: %d frames\n  %s\n  %s\n  %s\n  %s\n  fastest ball estimate %.2f m/s\n", title.c_str(),
                    r.frames, text("torso position (x-y)", pos, "m").c_str(),
                    text("torso height", height, "m").c_str(), text("torso heading", heading, "deg").c_str(),
                    text("ball when seen", ball, "m").c_str(), r.fastestBall);
    }
};

} // namespace

TEST_F(WorldModelReplayTest, RecordingsWithTruthStayWithinTheBounds)
{
    const struct
    {
        const char* log;
        const char* truth;
    } recordings[] = {
        {"server-messages-ball.log", "server-messages-ball.truth.tsv"},
        {"server-messages-scan.log", "server-messages-scan.truth.tsv"},
    };
    for (const auto& rec : recordings) {
        SCOPED_TRACE(rec.log);
        // the ball recording starts after the message that told the side
        std::string err;
        const Replay r = replayAsOurKeeper(fixturePath(rec.log), fixturePath(rec.truth), 0, err);
        EXPECT_EQ(err, "");
        print(rec.log, r);
        const Figures pos(r.torsoPos), height(r.torsoHeight), heading(r.torsoHeading), ball(r.ball);
        EXPECT_GT(pos.count, 30u);
        EXPECT_GT(ball.count, 10u);
        EXPECT_LE(pos.median, 0.05f);
        EXPECT_LE(pos.p90, 0.15f);
        EXPECT_LE(pos.worst, 0.4f);
        EXPECT_LE(height.worst, 0.05f);
        EXPECT_LE(heading.median, 1.0f);
        EXPECT_LE(heading.p90, 3.0f);
        EXPECT_LE(ball.median, 0.05f);
        EXPECT_LE(ball.p90, 0.2f);
        EXPECT_LE(r.fastestBall, 15.0f);
        EXPECT_EQ(r.notFinite, 0);
    }
}

TEST_F(WorldModelReplayTest, FarFlagsSeenOffTheFeetFixTheRotationButNotThePlace)
{
    // Our keeper, recorded in the real server (tests/data/README.md), sees
    // only the posts and corner flags of the far goal, 20 m away. A camera
    // pose free of the feet fits such flags metres too high or too low almost
    // as well as the true one, while the way it looks comes out nearly right.
    // Taken whole, such poses once put the ball 5 m up and falling; carried
    // without the flags' rotation, a keeper that fell while turning saw the
    // ball on our goal line. Both times it dived at a ball going wide.
    const struct
    {
        const char* name;
        const char* what;
    } recordings[] = {
        {"keeper-far-flags", "walking towards a slow ball"},
        {"keeper-turning-fall", "turning towards a slow ball and falling"},
    };
    const std::string dir = std::string(LORVANE_SOURCE_DIR) + "/tests/data/";
    for (const auto& rec : recordings) {
        SCOPED_TRACE(rec.name);
        // the recordings start in the middle of the game: half a second to find itself
        const std::string base = dir + rec.name;
        std::string err;
        const Replay r = replayAsOurKeeper(base + ".log", base + ".truth.tsv", 25, err);
        EXPECT_EQ(err, "");
        print(std::string(rec.name) + " (" + rec.what + ")", r);
        const Figures pos(r.torsoPos), height(r.torsoHeight), heading(r.torsoHeading), ball(r.ball);
        EXPECT_EQ(r.frames, 100);
        EXPECT_GT(pos.count, 70u);
        EXPECT_LE(pos.worst, 0.4f);
        EXPECT_LE(height.worst, 0.5f);
        EXPECT_LE(heading.p90, 20.0f);
        EXPECT_LE(ball.worst, 0.4f);
        EXPECT_EQ(r.notFinite, 0);
    }
}
