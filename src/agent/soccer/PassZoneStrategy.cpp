/*
 * Builds the whole rating inside the constructor, in a fixed order. First a base score for every
 * zone comes from the world model's formation type, then each player's position is added to the
 * zones around it, then the best-scoring zone is picked in a window around the ball. zoneOf is the
 * only step that turns positions into indices, and every caller range-checks what it returns
 * before touching the grid.
 */
#include "soccer/PassZoneStrategy.h"

#include "core/WorldModel.h"

#include <algorithm>
#include <cmath>

namespace soccer {

namespace {

// This cell index is given to coordinates that are not finite or are too large to cast, and it
// always fails the grid range checks.
const int far_outside = -1000000;

bool isSideRow(int j)
{
    return j == 0 || j == PassZoneStrategy::y_num - 1;
}

} // namespace

PassZoneStrategy::PassZoneStrategy()
    : xNum(x_num), yNum(y_num), bestX(0), bestY(0), Trust(9), field_L(18.0f), field_W(12.0f), oppNum(0), ourNum(0)
{
    typedef configuration::Formation F;
    const int ft = static_cast<int>(core::WorldModel::GetSingleton().getNowFormation());
    // The formation type is compared as enum ranges, so only values declared between these bounds
    // choose the attack or defend base; any other type gets the default base.
    if (ft >= F::FT_ATTACK_MIDDLE && ft <= F::FT_ATTACK_LEFT)
        ZoneAttackInit();
    else if (ft >= F::FT_DEFEND_MIDDLE && ft <= F::FT_DEFEND_LEFT)
        ZoneDefendInit();
    else
        ZoneDefaultInit();
    // The bases must come first, since the init methods also reset each zone's counts and
    // overwrite its score; the two player passes only add, so their order does not matter.
    CalculateOppPlayer();
    CalculateOurPlayer();
    CalculateBestZone();
}

PassZoneStrategy::~PassZoneStrategy() {}

void PassZoneStrategy::zoneOf(float x, float y, int& column, int& row)
{
    // The cast truncates towards zero, so a slightly negative quotient still lands in cell 0. For
    // example, x = -10.5 gives -0.75, which is column 0, while x = 9.5 gives 9.25, which is column
    // 9, one past the grid.
    const float cx = (18.0f / 2 + x) / (18.0f / x_num);
    const float cy = (12.0f / 2 + y) / (12.0f / y_num);
    // a position the model does not hold may lie anywhere: keep the cast defined
    column = std::isfinite(cx) && std::fabs(cx) < 1e6f ? static_cast<int>(cx) : far_outside;
    row = std::isfinite(cy) && std::fabs(cy) < 1e6f ? static_cast<int>(cy) : far_outside;
}

void PassZoneStrategy::zoneCentre(int x, int y, float& cx, float& cy)
{
    // In integer arithmetic x * 18 / 9 - 8 is exactly 2x - 8, so column 4 is centred at 0 and row
    // 0 at -5.
    cx = static_cast<float>(x * 18 / x_num - 8);
    cy = static_cast<float>(y * 12 / y_num - 5);
}

void PassZoneStrategy::ZoneDefaultInit()
{
    for (int i = 0; i < xNum; ++i) {
        for (int j = 0; j < yNum; ++j) {
            PassZone& z = zones[i][j];
            z.ourNum = 0;
            z.oppNum = 0;
            // Columns 0 to 4 (xNum / 2 = 4) score -6, except the middle rows of column 0, which
            // score -96; columns 5 to 8 score 2.
            if (i <= xNum / 2)
                z.score = (i == 0 && !isSideRow(j)) ? -96 : -6;
            else
                z.score = 2;
        }
    }
}

void PassZoneStrategy::ZoneAttackInit()
{
    for (int i = 0; i < xNum; ++i) {
        for (int j = 0; j < yNum; ++j) {
            PassZone& z = zones[i][j];
            z.ourNum = 0;
            z.oppNum = 0;
            if (i <= xNum / 2) {
                z.score = -90;
            } else {
                // Columns 5, 6 and 7 get 1, 3 and 5, and the last column gets 3; side rows lose 2
                // more, so column 7's middle rows have the highest base.
                z.score = (i == xNum - 1) ? 7 - 4 : 2 * i - 9;
                if (isSideRow(j))
                    z.score -= 2;
            }
        }
    }
}

void PassZoneStrategy::ZoneDefendInit()
{
    for (int i = 0; i < xNum; ++i) {
        for (int j = 0; j < yNum; ++j) {
            PassZone& z = zones[i][j];
            z.ourNum = 0;
            z.oppNum = 0;
            if (i == 0)
                z.score = isSideRow(j) ? 1 : -91;
            else if (i <= 3)
                z.score = 2 * i - 1 + (isSideRow(j) ? 2 : 0);
            else
                z.score = 7;
        }
    }
}

void PassZoneStrategy::CalculateOppPlayer()
{
    oppNum = 0;
    const core::WorldModel::TPlayerPosMap& opps = core::WorldModel::GetSingleton().getOppGlobalPos();
    for (core::WorldModel::TPlayerPosMap::const_iterator it = opps.begin(); it != opps.end(); ++it) {
        // Every position in the map is counted, even one that lies off the grid and changes no
        // zone.
        ++oppNum;
        int column, row;
        zoneOf(it->second.x(), it->second.y(), column, row);
        if (row >= 0 && row < yNum && column >= 0 && column < xNum) {
            ++zones[column][row].oppNum;
            CalculateScoreByPlayer(column, row, false);
        }
    }
}

void PassZoneStrategy::CalculateOurPlayer()
{
    ourNum = 0;
    const core::WorldModel::TPlayerPosMap& ours = core::WorldModel::GetSingleton().getOurGlobalPos();
    for (core::WorldModel::TPlayerPosMap::const_iterator it = ours.begin(); it != ours.end(); ++it) {
        ++ourNum;
        int column, row;
        zoneOf(it->second.x(), it->second.y(), column, row);
        if (row >= 0 && row < yNum && column >= 0 && column < xNum) {
            ++zones[column][row].ourNum;
            CalculateScoreByPlayer(column, row, true);
        }
    }
}

void PassZoneStrategy::CalculateScoreByPlayer(int p_x, int p_y, bool isOurTeam)
{
    const int d = isOurTeam ? 1 : -1;
    for (int i = std::max(0, p_x - 1); i <= std::min(xNum - 1, p_x + 1); ++i)
        for (int j = std::max(0, p_y - 1); j <= std::min(yNum - 1, p_y + 1); ++j)
            zones[i][j].score += d;
    // The loop already gave the player's own zone 1, so that zone ends 3 up or down and each
    // neighbour 1; a player in a corner zone touches only four zones.
    zones[p_x][p_y].score += 2 * d;
}

void PassZoneStrategy::CalculateBestZone()
{
    const math::Vector3f& ball = core::WorldModel::GetSingleton().getBallGlobalPos();
    int column, row;
    zoneOf(ball.x(), ball.y(), column, row);
    // A ball far off the grid would leave an empty window: hold its zone
    // within three of the grid, which gives the same window wherever the
    // window is not empty.
    column = std::max(-3, std::min(xNum + 2, column));
    row = std::max(-3, std::min(yNum + 2, row));
    const int x0 = std::max(0, column - 3), x1 = std::min(xNum - 1, column + 3);
    const int y0 = std::max(0, row - 3), y1 = std::min(yNum - 1, row + 3);
    // Because the comparison is a strict >, the first maximum met is kept, so ties go to the
    // lowest column, then the lowest row; if no score beats -1000, the window's lowest corner
    // stays.
    int best = -1000;
    bestX = x0;
    bestY = y0;
    for (int i = x0; i <= x1; ++i) {
        for (int j = y0; j <= y1; ++j) {
            if (zones[i][j].score > best) {
                best = zones[i][j].score;
                bestX = i;
                bestY = j;
            }
        }
    }
}

} // namespace soccer
