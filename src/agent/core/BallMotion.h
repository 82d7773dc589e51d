#ifndef CORE_BALLMOTION_H
#define CORE_BALLMOTION_H

// The motion model of the rolling ball and the intercept search over it.

#include "math/TVector.h"

namespace core {
namespace ball {

/** Lowest ball height kept in the estimate and the stop-point prediction. */
const float MIN_BALL_HEIGHT = 0.0402f;
/** Above this height the ball falls. */
const float FALL_HEIGHT = 0.063f;
/** Speed lost to gravity in one step while the ball is in the air, m/s. */
const float FALL_SPEED_STEP = 0.1962f;
/** Squared speed under which the ball counts as still, (m/s)^2. */
const float STILL_SPEED2 = 0.01f;
/** Result of predictInterceptBall when the ball can't be reached in time. */
const float NEVER = -1.0f;

/** The factor by which the ball's velocity decays in one 0.02 s step. */
float velocityDecay();

/**
 * Advances a ball state by one step of 0.02 s in place: the velocity decays,
 * a ball above 0.063 m falls, and the position moves by the new velocity.
 */
void predictBall(math::Vector3f& p, math::Vector3f& v);

/**
 * The time for a player at @p pos running at @p speed (m/s, > 0) to reach
 * the ball whose state @p posBall, @p velBall is advanced in place, step by
 * step, until it is reached (or comes to rest, when the rest of the way is
 * run at once, however long that takes); NEVER (-1) when the ball is still
 * rolling out of reach at @p maxTime. The ball is
 * kept at least a ball radius above the ground.
 */
float predictInterceptBall(math::Vector3f& posBall, math::Vector3f& velBall, const math::Vector3f& pos,
                           float speed, float maxTime);

/** Advances the state until the ball is still; the resting position. */
math::Vector3f predictStopPos(math::Vector3f p, math::Vector3f v);

} // namespace ball
} // namespace core

#endif
