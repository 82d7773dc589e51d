// Ball and player tracking of the world model.

#include "core/WorldModel.h"

#include "core/BallMotion.h"
#include "core/Localization.h"
#include "math/Angle.h"

#include <algorithm>
#include <cmath>

namespace core {

using math::Vector2f;
using math::Vector3f;
using perception::Vision;
using robot::humanoid::Humanoid;
using namespace serversetting;

const float WorldModel::NEVER_TIME = 100000.0f;

namespace {

/// vision error of the ball position per axis: filter observation scale and
/// covariance after a restart
const float BALL_VISION_ERROR[3] = {1.0f, 1.0f, 10.0f};
/// squared x-y disagreement between seen and predicted velocity that
/// restarts the estimate from vision, (m/s)^2
const float RESTART_VEL_DIFF2 = 16.0f;
/// squared speed above which a restarted velocity is not believed, (m/s)^2:
/// the strongest kicks give about 10-12 m/s, so a faster jump is the ball
/// put somewhere else (by the referee or a trainer), at rest
const float MAX_RESTART_SPEED2 = 15.0f * 15.0f;
/// a sighting later than this after the previous one carries no velocity
const float MAX_SIGHTING_GAP = 1.0f;
/// squared x-y distance between a sighting and the prediction that no
/// rolling ball explains: the ball was put there, (m)^2
const float MAX_POSITION_MISS2 = 0.5f * 0.5f;
/// a restart takes the seen velocity only from sightings this close (two
/// vision intervals): over a longer gap a jump says nothing of speed
const float MAX_RESTART_GAP = 0.13f;
/// a ball slower than this counts as lying still before a kick, (m/s)^2
const float STILL_BEFORE_KICK2 = 1.0f;
/// the farthest from a foot, or from a seen player's head (x-y), at which
/// the ball can be kicked, m
const float KICK_REACH = 0.7f;
const float OUR_SPEED = 0.4f;
const float OPP_SPEED = 0.6f;
const float INTERCEPT_HORIZON = 60.0f;
/// the count of sightings since a restart stops here
const int max_counted_sightings = 1000;

} // namespace

void WorldModel::predictBall(Vector3f& p, Vector3f& v) const
{
    ball::predictBall(p, v);
}

float WorldModel::predictInterceptBall(Vector3f& posBall, Vector3f& velBall, const Vector3f& pos, float speed,
                                       float maxTime) const
{
    return ball::predictInterceptBall(posBall, velBall, pos, speed, maxTime);
}

bool WorldModel::anyoneCanKick(const Vector3f& ball) const
{
    auto near = [&ball](const Vector3f& p) {
        return (p.xy() - ball.xy()).squareLength() < KICK_REACH * KICK_REACH;
    };
    if (humanoid() && (near(getLeftFootTrans().p()) || near(getRightFootTrans().p())))
        return true;
    for (const TPlayerPosMap* players : {&mTeammateGlobalPos, &mOpponentGlobalPos})
        for (const auto& player : *players)
            if (near(player.second))
                return true;
    return false;
}

void WorldModel::updateBall()
{
    boost::shared_ptr<const Vision> v = lastPerception().vision();
    if (!v || !v->canISeeBall())
        return;
    const Vector3f posSee = mMyVisionMatrix.transform(v->pos(Vision::BALL));
    if (!localization::isFinite(posSee))
        return;
    ballLaPol = v->pol(Vision::BALL);
    const Vector3f posG1R = mMyVisionMatrix.transform(v->pos(Vision::G1R));
    const Vector3f oldPos = mBallGlobalPos;
    const float now = getSimTime();

    // The estimate moves only when the ball is seen, and vision comes every
    // third cycle: both the seen velocity and the prediction span the whole
    // time since the last sighting.
    const float gap = now - mLastBallSeenTime;
    const bool fresh = mLastBallSeenTime >= 0.0f && gap > 0.0f && gap <= MAX_SIGHTING_GAP;
    const int steps = fresh ? std::max(1, static_cast<int>(std::lround(gap / sim_step))) : 1;
    const float span = steps * sim_step;

    Vector3f velSee = (posSee - oldPos) / span;
    Vector3f posSim = mBallGlobalPos;
    Vector3f velSim = mBallGlobalVel;
    for (int i = 0; i < steps; ++i)
        ball::predictBall(posSim, velSim);

    const Vector3f d = velSee - velSim;
    // seen far from where it should be after a long gap: put somewhere else
    // meanwhile (over a long gap the velocity disagreement of a jump is small)
    const Vector3f miss = posSee - posSim;
    const bool jumped = miss.x() * miss.x() + miss.y() * miss.y() > MAX_POSITION_MISS2;
    const bool disagrees = d.x() * d.x() + d.y() * d.y() > RESTART_VEL_DIFF2;
    // a close sighting after the ball was put somewhere else gives its
    // velocity at once
    bool seesVelocity = fresh && span <= MAX_RESTART_GAP && velSee.squareLength() <= MAX_RESTART_SPEED2;
    // a ball at rest that jumps with nobody near enough to kick it was put
    // somewhere else
    if (seesVelocity && disagrees && mBallVelKnown && mBallGlobalVel.squareLength() < STILL_BEFORE_KICK2 &&
        !anyoneCanKick(oldPos))
        seesVelocity = false;
    bool restart = !fresh || jumped || disagrees || (!mBallVelKnown && seesVelocity);
    if (!restart) {
        mBallGlobalPos = posSim;
        mBallGlobalVel = velSim;
        for (int i = 0; i < 3; ++i)
            mBallPvekf[i].update(mBallGlobalVel[i], mBallGlobalPos[i], velSim[i], span, velSee[i], posSee[i],
                                 BALL_VISION_ERROR[i]);
        restart = !localization::isFinite(mBallGlobalPos) || !localization::isFinite(mBallGlobalVel);
        if (restart)
            velSee.zero();
        else if (mBallSightingsSinceRestart < max_counted_sightings)
            ++mBallSightingsSinceRestart;
    }
    if (restart) {
        mBallSightingsSinceRestart = 0;
        mBallGlobalPos = posSee;
        mG1RGlobalPos = posG1R;
        // a first sighting, or one after a long gap, tells nothing of speed
        mBallVelKnown = seesVelocity;
        mBallGlobalVel = seesVelocity ? velSee : Vector3f(0.0f, 0.0f, 0.0f);
        for (int i = 0; i < 3; ++i)
            mBallPvekf[i].setP(BALL_VISION_ERROR[i] / sim_step, 0.0f, 0.0f, BALL_VISION_ERROR[i]);
    }
    mBallGlobalPos.z() = std::max(mBallGlobalPos.z(), ball::MIN_BALL_HEIGHT);
    mLastBallSeenTime = now;

    Vector3f p = mBallGlobalPos;
    Vector3f vel = mBallGlobalVel;
    mMyInterceptBallTime = ball::predictInterceptBall(p, vel, getMyOrigin(), OUR_SPEED, INTERCEPT_HORIZON);
    mBallGlobalStopPos = ball::predictStopPos(p, vel);

    const float c = static_cast<float>(mSimCycle);
    mBallAveragePos = (mBallAveragePos * c + mBallGlobalPos) / (c + 1.0f);
}

void WorldModel::placePlayers(const Vision::TTeamPolMap& seen, TPlayerPosMap& out) const
{
    out.clear();
    for (const auto& player : seen) {
        const auto head = player.second.find(Vision::TORSO);
        if (head == player.second.end())
            continue;
        const Vector3f p = mMyVisionMatrix.transform(Vision::calLocalRelPos(head->second));
        if (localization::isFinite(p))
            out[player.first] = p;
    }
}

void WorldModel::updatePlayers()
{
    boost::shared_ptr<const Vision> v = lastPerception().vision();
    if (!v)
        return;
    placePlayers(v->ourPolMap(), mTeammateGlobalPos);
    mTeammateGlobalPos[getMyUnum()] = mMyVisionMatrix.p();
    mOurFastestToBall = calFastestIdToBall(mTeammateGlobalPos, OUR_SPEED, mOurFastestToBallTime);
    mOurFastestToBall1 = calFastestIdToBall1(mTeammateGlobalPos, OUR_SPEED, mOurFastestToBallTime);

    placePlayers(v->oppPolMap(), mOpponentGlobalPos);
    mOppFastestToBall = calFastestIdToBall(mOpponentGlobalPos, OPP_SPEED, mOppFastestToBallTime);
    mOppClosestToMe = calClosestIdToPosition(getMyOrigin(), mOpponentGlobalPos, mOppClosestToMeDist);

    // the others only: an own entry kept under a number that changed would
    // stand in the robot's own way
    TPlayerPosMap mates = mTeammateGlobalPos;
    mates.erase(getMyUnum());
    mTeammateMemory.see(mates, mMyVisionMatrix, getSimTime());
    mOpponentMemory.see(mOpponentGlobalPos, mMyVisionMatrix, getSimTime());
}

unsigned int WorldModel::calFastestIdToBall(const TPlayerPosMap& players, float speed, float& minTime,
                                            bool aheadPenalty) const
{
    unsigned int best = 0;
    float bestTime = 0.0f;
    bool found = false;
    for (const auto& player : players) {
        const Vector3f& pos = player.second;
        Vector3f p = mBallGlobalPos;
        Vector3f v = mBallGlobalVel;
        float t = ball::predictInterceptBall(p, v, pos, speed, INTERCEPT_HORIZON);
        // a player who can't get there at all is slower than every one who can
        if (t < 0.0f)
            t = NEVER_TIME;
        // met behind the player, deep in our half
        if (p.x() < pos.x() && p.x() < -3.0f)
            t += 10000.0f;
        // a head that low: the player is down
        if (pos.z() < 0.3f)
            t += 2.0f;
        // standing ahead of the ball, towards the opponents' goal
        if (aheadPenalty && mBallGlobalPos.x() < pos.x())
            t += 1.0f;
        if (!found || t < bestTime) {
            found = true;
            best = player.first;
            bestTime = t;
        }
    }
    if (found)
        minTime = bestTime;
    return best;
}

unsigned int WorldModel::calClosestIdToPosition(const Vector3f& pos, const TPlayerPosMap& players, float& minDist)
{
    unsigned int best = 0;
    float bestDist = 0.0f;
    bool found = false;
    for (const auto& player : players) {
        const float d = (player.second - pos).length();
        if (!found || d < bestDist) {
            found = true;
            best = player.first;
            bestDist = d;
        }
    }
    if (found)
        minDist = bestDist;
    return best;
}

const Vector3f& WorldModel::getOurGlobalPos(unsigned int unum) const
{
    TPlayerPosMap::const_iterator it = mTeammateGlobalPos.find(unum);
    return it == mTeammateGlobalPos.end() ? mIllegalPos : it->second;
}

const Vector3f& WorldModel::getOppGlobalPos(unsigned int unum) const
{
    TPlayerPosMap::const_iterator it = mOpponentGlobalPos.find(unum);
    return it == mOpponentGlobalPos.end() ? mIllegalPos : it->second;
}

float WorldModel::howIFasterToBallThanOpps() const
{
    const float mine = mMyInterceptBallTime < 0.0f ? NEVER_TIME : mMyInterceptBallTime;
    const float theirs = mOppFastestToBallTime < 0.0f ? NEVER_TIME : mOppFastestToBallTime;
    return theirs - mine;
}

bool WorldModel::isBallToOurGoal() const
{
    // the direction below is that of the x-y velocity: a ball still on the
    // ground whose estimate only moves up or down goes nowhere
    if (mBallGlobalVel.xy().length() < 0.01f)
        return false;
    const Vector2f ball = mBallGlobalPos.xy();
    const math::AngDeg a1 = (Vector2f(-half_field_length, half_goal_width) - ball).angle();
    const math::AngDeg a2 = (Vector2f(-half_field_length, -half_goal_width) - ball).angle();
    return math::isAngInInterval(mBallGlobalVel.xy().angle(), a1, a2);
}

bool WorldModel::isPlayerInField(const Vector2f& p, float margin) const
{
    return std::fabs(p.x()) < half_field_length + margin && std::fabs(p.y()) < half_field_width + margin;
}

bool WorldModel::isTouchBall(unsigned int footID) const
{
    const Humanoid* model = humanoid();
    if (!model || footID > 1)
        return false;
    const unsigned int id = model->getBoneId(footID == 0 ? Humanoid::L_FOOT : Humanoid::R_FOOT);
    if (!isTouch(id))
        return false;
    const Vector3f& centre = footID == 0 ? mLeftFootForceCenter : mRightFootForceCenter;
    return (centre - mBallGlobalPos).length() < ball_radius;
}

bool WorldModel::isGroundBall() const
{
    return std::fabs(mBallGlobalPos.z()) < 0.03f;
}

bool WorldModel::isHaveOppInArea(const math::TConvexPolygon<float>& area) const
{
    for (const auto& opp : mOpponentGlobalPos) {
        const Vector2f p = opp.second.xy();
        if (isPlayerInField(p, 4.0f) && area.isInside(p))
            return true;
    }
    return false;
}

} // namespace core
