// The pass-zone grid: base scores by formation type, the players' marks, the
// window around the ball and the choice among equal scores.

#include <gtest/gtest.h>

#include "soccer/PassZoneStrategy.h"
#include "soccer_world.h"

using configuration::Formation;
using math::Vector2f;
using soccer::PassZoneStrategy;
using namespace soccer_test;

namespace {

class PassZones : public SoccerTest
{
protected:
    // Sets the shared world model's formation, ball and test players. Each test builds a
    // PassZoneStrategy after this and reads its scores at once, so set must come first.
    static void set(int ft, const Vector2f& ball, const std::vector<Vector2f>& ours = {},
                    const std::vector<Vector2f>& opps = {})
    {
        wm().setNowFormation(static_cast<Formation::FormationType>(ft));
        placeBall(ball.x(), ball.y());
        wm().setTestPlayers(players(ours), players(opps));
    }
};

TEST_F(PassZones, BestZoneTable)
{
    struct Case
    {
        const char* what;
        int ft;
        Vector2f ball;
        std::vector<Vector2f> ours, opps;
        // bestX and bestY are the zone column and row that the strategy picks.
        int bestX, bestY;
    } cases[] = {
        {"home, empty field, ball at the centre", Formation::FT_HOME, Vector2f(0, 0), {}, {}, 5, 0},
        {"attack, empty field, ball at (6, 0)", Formation::FT_ATTACK_MIDDLE, Vector2f(6, 0), {}, {}, 7, 1},
        {"attack right scores as attack", Formation::FT_ATTACK_RIGHT, Vector2f(6, 0), {}, {}, 7, 1},
        {"defend, ball at the centre: the side row of column 3 at 7 first",
         Formation::FT_DEFEND_MIDDLE,
         Vector2f(0, 0),
         {},
         {},
         3,
         0},
        {"formation 7 scores like home", Formation::FT_NULL, Vector2f(0, 0), {}, {}, 5, 0},
        {"a team mate lifts its zone", Formation::FT_HOME, Vector2f(0, 0), {Vector2f(3, 1)}, {}, 6, 3},
        {"an opponent pushes the choice aside",
         Formation::FT_ATTACK_MIDDLE,
         Vector2f(6, 0),
         {},
         {Vector2f(5, -3)},
         7,
         3},
        {"a team mate 1 m behind the grid's x edge counts in column 0",
         Formation::FT_HOME,
         Vector2f(-8, 0),
         {Vector2f(-10, 1), Vector2f(-10, 1)},
         {},
         1,
         2},
        {"ball at the far corner: window columns 5-8, rows 2-5",
         Formation::FT_HOME,
         Vector2f(8.9f, 5.9f),
         {},
         {},
         5,
         2},
        {"ball far off the field: the window stays in the grid",
         Formation::FT_HOME,
         Vector2f(100000, 100000),
         {},
         {},
         8,
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set(c.ft, c.ball, c.ours, c.opps);
        // Zones are 2 m squares starting at (-9, -6), so a point falls in column (x + 9) / 2 and
        // row (y + 6) / 2, cut towards zero. A mate at (3, 1) lands in (6, 3), which rises from 2
        // to 5 and wins. Two mates at (-10, 1) both land in (0, 3) and add 2 to each neighbour, so
        // (1, 2) at -4 is the first best near the ball at (-8, 0).
        PassZoneStrategy s;
        EXPECT_EQ(s.getBestX(), c.bestX);
        EXPECT_EQ(s.getBestY(), c.bestY);
    }
}

TEST_F(PassZones, BaseScores)
{
    struct Case
    {
        int ft;
        int x, y, score;
    } cases[] = {
        {Formation::FT_HOME, 0, 0, -6},         {Formation::FT_HOME, 0, 1, -96},
        {Formation::FT_HOME, 0, 4, -96},        {Formation::FT_HOME, 0, 5, -6},
        {Formation::FT_HOME, 4, 2, -6},         {Formation::FT_HOME, 5, 2, 2},
        {Formation::FT_HOME, 8, 5, 2},          {Formation::FT_ATTACK_MIDDLE, 4, 3, -90},
        {Formation::FT_ATTACK_LEFT, 5, 2, 1},   {Formation::FT_ATTACK_MIDDLE, 6, 2, 3},
        {Formation::FT_ATTACK_MIDDLE, 7, 2, 5}, {Formation::FT_ATTACK_MIDDLE, 8, 2, 3},
        {Formation::FT_ATTACK_MIDDLE, 7, 0, 3}, {Formation::FT_ATTACK_MIDDLE, 8, 5, 1},
        {Formation::FT_DEFEND_MIDDLE, 0, 0, 1}, {Formation::FT_DEFEND_RIGHT, 0, 3, -91},
        {Formation::FT_DEFEND_MIDDLE, 1, 2, 1}, {Formation::FT_DEFEND_MIDDLE, 3, 2, 5},
        {Formation::FT_DEFEND_LEFT, 3, 5, 7},   {Formation::FT_DEFEND_MIDDLE, 1, 0, 3},
        {Formation::FT_DEFEND_MIDDLE, 4, 0, 7}, {Formation::FT_DEFEND_MIDDLE, 8, 3, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ft) + " zone " + std::to_string(c.x) + "," + std::to_string(c.y));
        set(c.ft, Vector2f(0, 0));
        // For home, columns 0 to 4 score -6, except rows 1 to 4 of column 0 at -96, and columns 5
        // to 8 score 2.
        EXPECT_EQ(PassZoneStrategy().zone(c.x, c.y).score, c.score);
    }
}

TEST_F(PassZones, PlayersMarkTheirZoneAndNeighbours)
{
    // an opponent at (5, 1): zone (7, 3) -3, its eight neighbours -1
    set(Formation::FT_HOME, Vector2f(0, 0), {}, {Vector2f(5, 1)});
    PassZoneStrategy s;
    for (int i = 0; i < PassZoneStrategy::x_num; ++i) {
        for (int j = 0; j < PassZoneStrategy::y_num; ++j) {
            SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
            // The home base scores, as in the BaseScores table.
            const int base = i <= 4 ? ((i == 0 && j > 0 && j < 5) ? -96 : -6) : 2;
            int mark = 0;
            // An opponent at (5, 1) falls in zone (7, 3). That zone loses 3, each of its eight
            // neighbours loses 1, and only that zone counts the opponent.
            if (i == 7 && j == 3)
                mark = -3;
            else if (std::abs(i - 7) <= 1 && std::abs(j - 3) <= 1)
                mark = -1;
            EXPECT_EQ(s.zone(i, j).score, base + mark);
            EXPECT_EQ(s.zone(i, j).oppNum, (i == 7 && j == 3) ? 1 : 0);
        }
    }
    EXPECT_EQ(s.getOppNum(), 1);

    // a team mate in a corner zone: clipped to the grid; one at x = 9.5 and
    // one at y = -8.5 are skipped, but still looked at
    set(Formation::FT_HOME, Vector2f(0, 0), {Vector2f(-8.5f, -5.5f), Vector2f(9.5f, 0), Vector2f(0, -8.5f)});
    PassZoneStrategy t;
    // The mate at (-8.5, -5.5) is in zone (0, 0), which gets +3; the three neighbours inside the
    // grid get +1.
    EXPECT_EQ(t.zone(0, 0).score, -6 + 3);
    EXPECT_EQ(t.zone(1, 0).score, -6 + 1);
    EXPECT_EQ(t.zone(1, 1).score, -6 + 1);
    EXPECT_EQ(t.zone(0, 1).score, -96 + 1);
    EXPECT_EQ(t.zone(0, 0).ourNum, 1);
    // (9.5, 0) gives column 9 and (0, -8.5) gives row -1, both outside the grid, so the nearby
    // zones keep their base scores.
    EXPECT_EQ(t.zone(8, 3).score, 2);
    EXPECT_EQ(t.zone(4, 0).score, -6);
    // Skipped players are still counted, so all three are.
    EXPECT_EQ(t.getOurNum(), 3);

    // 1 m behind the grid's lower x edge still counts in column 0
    set(Formation::FT_HOME, Vector2f(0, 0), {Vector2f(-10, -3)});
    // (-10, -3) gives a column of (-1) / 2 = -0.5, cut to 0, and row 1.
    EXPECT_EQ(PassZoneStrategy().zone(0, 1).ourNum, 1);
    EXPECT_EQ(PassZoneStrategy().zone(0, 1).score, -96 + 3);
}

TEST_F(PassZones, ZoneOfAPointTruncatesTowardsZero)
{
    struct Case
    {
        float x, y;
        int column, row;
    } cases[] = {
        {0, 0, 4, 3},         {-10, -7, 0, 0}, {-9, -6, 0, 0}, {-11.5f, 0, -1, 3},
        {8.99f, 5.99f, 8, 5}, {9, 6, 9, 6},    {5, 1, 7, 3},   {-0.01f, -0.01f, 4, 2},
    };
    for (const Case& c : cases) {
        int column, row;
        // (-11.5, 0) gives -2.5 / 2 = -1.25, cut to column -1. (9, 6) gives column 9 and row 6,
        // one past the last zone, so zoneOf does not clip.
        PassZoneStrategy::zoneOf(c.x, c.y, column, row);
        EXPECT_EQ(column, c.column) << c.x;
        EXPECT_EQ(row, c.row) << c.y;
    }
    float cx, cy;
    // The centre of column 5, row 0 is -9 + 5 * 2 + 1 = 2 and -6 + 0 * 2 + 1 = -5.
    PassZoneStrategy::zoneCentre(5, 0, cx, cy);
    EXPECT_EQ(cx, 2.0f);
    EXPECT_EQ(cy, -5.0f);
}

} // namespace
