#ifndef TESTS_MOTION_WORLD_H
#define TESTS_MOTION_WORLD_H

// The world as motion tests need it, without a server: the real Nao as the
// process-wide robot, and perceptions of a chosen time, joint angles and
// rates, accelerometer and vision, handed to the world model through its
// test seam.

#include <gtest/gtest.h>

#include "controller/FixedAngleTrace.h"
#include "core/WorldModel.h"
#include "perception/Perception.h"
#include "robot/humanoid/Nao.h"
#include "scene_files.h"
#include "synthetic_vision.h"
#include "task/CameraMotion.h"

#include <boost/make_shared.hpp>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace motion_test {

inline core::WorldModel& wm()
{
    return core::WorldModel::GetSingleton();
}

inline controller::FixedAngleTrace& engine()
{
    return controller::FixedAngleTrace::GetSingleton();
}

/** Installs the real Nao as the process-wide robot unless it is there already. */
inline void useNao()
{
    if (!robot::Robot::hasSingleton() || !dynamic_cast<robot::humanoid::Nao*>(&robot::Robot::getSingleton()))
        robot::Robot::init<robot::humanoid::Nao>(robot::humanoid::Nao::SCENE, scene_files::realDataFolder());
}

inline const robot::humanoid::Humanoid& nao()
{
    return robot::humanoid::Humanoid::getSingleton();
}

/** The degree-of-freedom id of a joint sensor name of the Nao. */
inline unsigned int jid(const char* name)
{
    return static_cast<unsigned int>(nao().getJointSensorId(name));
}

/** One cycle's perception, written as a server message. */
struct Sense
{
    float now = 0.0f;
    std::string playMode = "PlayOn";
    /// angle and rate (degrees, degrees per second) by joint sensor name
    std::map<std::string, std::pair<float, float>> joints;
    math::Vector3f acc = math::Vector3f(0.0f, 0.0f, 9.81f);
    math::Vector3f gyro = math::Vector3f(0.0f, 0.0f, 0.0f);
    bool hasVision = false;
    /// server object names (flags, goal posts, "B") with their polar readings
    std::vector<std::pair<std::string, math::Vector3f>> seen;

    Sense& at(float t)
    {
        now = t;
        return *this;
    }
    Sense& joint(const std::string& name, float angle, float rate = 0.0f)
    {
        joints[name] = std::make_pair(angle, rate);
        return *this;
    }
    /** Every joint of the Nao at @p angle. */
    Sense& allJoints(float angle)
    {
        for (unsigned int id = 0; id < nao().degreeOfFreedom(); ++id)
            joint(nao().getJointSensorName(id), angle);
        return *this;
    }
    Sense& see(const std::string& name, const math::Vector3f& pol)
    {
        hasVision = true;
        seen.push_back(std::make_pair(name, pol));
        return *this;
    }
    /** A vision list, empty so far. */
    Sense& vision()
    {
        hasVision = true;
        return *this;
    }
    /** The ball at polar reading (d, h, v). */
    Sense& ball(float d, float h, float v) { return see("B", math::Vector3f(d, h, v)); }
    /** The first @p n of the eight flags and goal posts, at made-up readings. */
    Sense& flags(int n)
    {
        static const char* const names[8] = {"F1L", "F2L", "F1R", "F2R", "G1L", "G2L", "G1R", "G2R"};
        for (int i = 0; i < n && i < 8; ++i)
            see(names[i], math::Vector3f(10.0f + i, -40.0f + 10.0f * i, -5.0f));
        return *this;
    }

    std::string text() const
    {
        synthetic::Message m;
        m.now = now;
        m.gameTime = now;
        m.playMode = playMode;
        char buf[256];
        std::snprintf(buf, sizeof buf, "(GYR (n torso) (rt %.6f %.6f %.6f))(ACC (n torso) (a %.6f %.6f %.6f))",
                      gyro.x(), gyro.y(), gyro.z(), acc.x(), acc.y(), acc.z());
        m.body = buf;
        for (const auto& j : joints) {
            std::snprintf(buf, sizeof buf, "(HJ (n %s) (ax %.6f) (rt %.6f))", j.first.c_str(), j.second.first,
                          j.second.second);
            m.body += buf;
        }
        for (const auto& o : seen)
            m.see(o.first, o.second);
        m.hasSee = hasVision;
        return m.text();
    }

    boost::shared_ptr<perception::Perception> perception() const
    {
        return boost::make_shared<perception::Perception>(text());
    }

    /** Makes this the world model's newest (and predicted) perception. */
    void apply(bool keepHistory = false) const { wm().setTestPerception(perception(), keepHistory); }
};

/**
 * Motion tests run on the real Nao. The state they change (world model,
 * key-frame engine, head camera counter) is put back around every test by
 * the tests' one reset (state_reset.h).
 */
class MotionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { useNao(); }
};

} // namespace motion_test

#endif // TESTS_MOTION_WORLD_H
