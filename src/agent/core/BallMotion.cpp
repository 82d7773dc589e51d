/*
 * Simulates a rolling ball in fixed 0.02 s steps and answers two questions with that model: when a
 * runner first reaches the ball, and where the ball comes to rest. Both searches repeat
 * predictBall, so a change to the decay or the fall rule changes both answers. Each search returns
 * early when an input is not finite.
 */
#include "core/BallMotion.h"

#include "SoccerDefines.h"

#include <algorithm>
#include <cmath>

namespace core {
namespace ball {

namespace {
// the rolling ball loses this part of its speed every 0.02 s
const float DECAY = static_cast<float>(std::exp(-0.023076922));
// no ball rolls for longer than this; bounds the stop-point loop against a
// corrupted (huge or non-finite) velocity
const int MAX_STOP_STEPS = 100000;

bool isFinite(const math::Vector3f& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}
} // namespace

float velocityDecay()
{
    return DECAY;
}

void predictBall(math::Vector3f& p, math::Vector3f& v)
{
    v *= DECAY;
    // Only a ball above FALL_HEIGHT loses vertical speed to gravity. Below it, the vertical speed
    // changes only through the decay.
    if (p.z() > FALL_HEIGHT)
        v.z() -= FALL_SPEED_STEP;
    p += v * serversetting::sim_step;
}

float predictInterceptBall(math::Vector3f& posBall, math::Vector3f& velBall, const math::Vector3f& pos,
                           float speed, float maxTime)
{
    if (!(speed > 0.0f) || !isFinite(posBall) || !isFinite(velBall) || !isFinite(pos))
        return NEVER;
    // Example: maxTime 0.1 gives ceil(5 - 1e-4) = 5 steps. The small subtraction stops a quotient
    // of 5.0000001 from rounding up to a sixth step.
    const int steps = static_cast<int>(std::ceil(maxTime / serversetting::sim_step - 1e-4f));
    for (int i = 0; i < steps; ++i) {
        const float time = i * serversetting::sim_step;
        const float dx = posBall.x() - pos.x();
        const float dy = posBall.y() - pos.y();
        const float dist = std::sqrt(dx * dx + dy * dy);
        // By step i the runner has covered time * speed metres. At i = 0 this is zero, so a hit is
        // first found at the second step.
        if (time * speed > dist)
            return time;
        if (velBall.squareLength() < STILL_SPEED2)
            return time + dist / speed;
        predictBall(posBall, velBall);
        posBall.z() = std::max(posBall.z(), serversetting::ball_radius);
    }
    return NEVER;
}

math::Vector3f predictStopPos(math::Vector3f p, math::Vector3f v)
{
    if (!isFinite(p) || !isFinite(v))
        return p;
    for (int i = 0; i < MAX_STOP_STEPS && v.squareLength() > STILL_SPEED2; ++i) {
        predictBall(p, v);
        // Keeps the ball from sinking below its resting height while vertical speed still decays.
        p.z() = std::max(p.z(), MIN_BALL_HEIGHT);
    }
    return p;
}

} // namespace ball
} // namespace core
