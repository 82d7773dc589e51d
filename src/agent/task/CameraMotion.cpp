/*
 * Chooses each cycle how the two head joints should move: still while the ball and more than one
 * flag are visible, turned the way the ball was last seen for ten cycles after losing it, sweeping
 * for the ball, following the ball when flags were seen lately, or sweeping for flags. Every speed
 * chosen is also stored in the world model, and the search directions and their change time live
 * there too, so consecutive one-cycle tasks continue the same sweep.
 */
#include "task/CameraMotion.h"

#include "core/WorldModel.h"

#include <cmath>

namespace task {

using action::JointAction;
using boost::shared_ptr;

// Starts at 0 so that a ball missing at program start still gets the ten turning cycles.
int CameraMotion::mLastCameraGreat = 0;

namespace {

const unsigned int pan_id = 0;
const unsigned int tilt_id = 1;

core::WorldModel& wm()
{
    return core::WorldModel::GetSingleton();
}

float pan()
{
    return wm().lastPerception().joints().jointAng(pan_id);
}
float tilt()
{
    return wm().lastPerception().joints().jointAng(tilt_id);
}

// every head speed goes into the action and into the world model's memory
void setPan(JointAction& a, float speed)
{
    a.set4Search(pan_id, speed);
    wm().setSearchSpeedX(speed);
}

void setTilt(JointAction& a, float speed)
{
    a.set4Search(tilt_id, speed);
    wm().setSearchSpeedY(speed);
}

} // namespace

CameraMotion::CameraMotion(Task* primary) : Task(-1.0f, primary), restr{0.0f, 0.0f, 0.0f, 0.0f} {}

shared_ptr<action::Action> CameraMotion::perform()
{
    const bool ball = wm().canISeeTheBall();
    const int flags = wm().getFlagNumbersISee();
    // One flag is not enough for a good view; the view counts only with at least two.
    if (ball && flags > 1) {
        wm().setLastCameraGreat(true);
        mLastCameraGreat = 0;
        shared_ptr<JointAction> a(new JointAction());
        setPan(*a, 0.0f);
        setTilt(*a, 0.0f);
        return a;
    }
    // Counter values 0 to 9 give ten turning cycles; afterwards 100 stops any turning until the
    // next good view.
    if (!ball && mLastCameraGreat <= 9) {
        ++mLastCameraGreat;
        return searchBallAfterGreat();
    }
    mLastCameraGreat = 100;
    if (!ball)
        return searchBall();
    // Following the ball is preferred while flags were seen enough within the last 3 s; after that
    // the flags are sought.
    if (wm().timeAfterLastSeeEnoughFlags() < 3.0f)
        return stickToBall();
    return searchFlags();
}

shared_ptr<JointAction> CameraMotion::searchBallAfterGreat()
{
    const math::Vector3f& pol = wm().getBallLaPol();
    shared_ptr<JointAction> a(new JointAction());
    setPan(*a, pol[1] < 0.0f ? -500.0f : 500.0f);
    setTilt(*a, pol[2] < 0.0f ? -500.0f : 500.0f);
    return a;
}

shared_ptr<JointAction> CameraMotion::searchBall()
{
    const bool d = wm().getSearchDir();
    const float t = wm().getSimTime();
    // The 0.08 s wait keeps the sweep from reversing on every cycle while the pan is still past
    // 119 degrees.
    if (std::fabs(pan()) > 119.0f && t - wm().getSearchChangeTime() > 0.08f) {
        wm().setSearchDir(!d);
        wm().setSearchChangeTime(t);
    }
    shared_ptr<JointAction> a(new JointAction());
    // this cycle follows the direction read before a reversal
    setPan(*a, d ? 50000.0f : -50000.0f);
    if (tilt() > 30.0f)
        setTilt(*a, -150.0f);
    return a;
}

shared_ptr<JointAction> CameraMotion::stickToBall()
{
    const math::Vector3f& pol = wm().getBallLaPol();
    const float h = pol[1];
    const float v = pol[2];
    shared_ptr<JointAction> a(new JointAction());
    // Dead bands: the pan stops for a ball within ±10 degrees, the tilt for one between -30 and
    // -10; e.g. a horizontal angle of 15 gives pan 100.
    setPan(*a, h > 10.0f ? 100.0f : (h < -10.0f ? -100.0f : 0.0f));
    setTilt(*a, v > -10.0f ? 100.0f : (v < -30.0f ? -100.0f : 0.0f));
    return a;
}

shared_ptr<JointAction> CameraMotion::searchFlags()
{
    const float p = pan();
    const float t = tilt();
    shared_ptr<JointAction> a(new JointAction());
    // The head is levelled to within ±7 degrees before sweeping; the side the pan is on picks the
    // sweep direction that follows.
    if (t <= -7.0f || t >= 7.0f) {
        wm().setSearchFlagsDir(p >= 0.0f);
        setTilt(*a, t <= -7.0f ? 500.0f : -500.0f);
        setPan(*a, 0.0f);
        return a;
    }
    setTilt(*a, 0.0f);
    if (p < -70.0f) {
        wm().setSearchFlagsDir(true);
        setPan(*a, 500.0f);
    } else if (p > 70.0f) {
        wm().setSearchFlagsDir(false);
        setPan(*a, -500.0f);
    } else {
        setPan(*a, wm().getSearchFlagsDir() ? 500.0f : -500.0f);
    }
    return a;
}

} // namespace task
