#ifndef TESTS_SOCCER_WORLD_H
#define TESTS_SOCCER_WORLD_H

// The world of the soccer behaviour tests: the motion tests' world (real Nao,
// perceptions through the world model's test seam) with our side, uniform
// number, the robot's place, the ball and the other players set directly.
// The state they change is put back around every test by the tests' one
// reset (state_reset.h).

#include "motion_world.h"
#include "recording_player.h"

#include "math/Matrix.h"
#include "perception/GameState.h"

namespace soccer_test {

using motion_test::Sense;
using motion_test::wm;

class SoccerTest : public motion_test::MotionTest
{
protected:
    /** The robot's ground origin and camera at (x, y), facing @p dirDeg. */
    static void placeMe(float x, float y, float dirDeg)
    {
        math::TransMatrixf t;
        t.identity();
        t.rotationZ(dirDeg - 90.0f); // the origin's y axis points where it walks
        t.p() = math::Vector3f(x, y, 0.0f);
        wm().setTestOrigin(t);
        math::TransMatrixf cam = t;
        cam.p() = math::Vector3f(x, y, 0.5f);
        wm().setTestVisionTrans(cam);
    }

    static void placeBall(float x, float y)
    {
        wm().setTestBall(math::Vector3f(x, y, 0.04f), math::Vector3f(0.0f, 0.0f, 0.0f));
    }

    /** Opponents numbered 1, 2, ... at the given points (z 0.4). */
    static core::WorldModel::TPlayerPosMap players(const std::vector<math::Vector2f>& at)
    {
        core::WorldModel::TPlayerPosMap m;
        for (std::size_t i = 0; i < at.size(); ++i)
            m[static_cast<unsigned int>(i + 1)] = math::Vector3f(at[i].x(), at[i].y(), 0.4f);
        return m;
    }
};

} // namespace soccer_test

#endif
