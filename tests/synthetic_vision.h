#ifndef TESTS_SYNTHETIC_VISION_H
#define TESTS_SYNTHETIC_VISION_H

// Exact vision from a known camera pose: the camera transform for a heading
// and a pitch, the polar reading (distance, horizontal and vertical angle in
// degrees) of a field point as the camera sees it (the inverse of
// Vision::calLocalRelPos), and whole server messages built from such
// readings.

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "math/Matrix.h"
#include "math/TVector.h"

namespace synthetic {

const double PI = 3.141592653589793;

/**
 * The camera at @p pos whose line of sight (its y axis) points at heading
 * @p yawDeg (counter-clockwise from +x) and @p pitchDeg above the horizon,
 * with no roll; x to its right, z up.
 */
inline math::TransMatrixf cameraPose(const math::Vector3f& pos, double yawDeg, double pitchDeg)
{
    const double y = yawDeg * PI / 180, p = pitchDeg * PI / 180;
    const double cy = std::cos(y), sy = std::sin(y), cp = std::cos(p), sp = std::sin(p);
    math::TransMatrixf t;
    t.set(static_cast<float>(sy), static_cast<float>(-cy), 0.0f,                              // n
          static_cast<float>(cp * cy), static_cast<float>(cp * sy), static_cast<float>(sp),   // o
          static_cast<float>(-cy * sp), static_cast<float>(-sy * sp), static_cast<float>(cp), // a
          pos.x(), pos.y(), pos.z());
    return t;
}

/** The polar reading (d, h, v) of the field point @p global seen by @p camera. */
inline math::Vector3f polarOf(const math::TransMatrixf& camera, const math::Vector3f& global)
{
    // in double: the local offset, then the angles
    const math::Vector3f& n = camera.n();
    const math::Vector3f& o = camera.o();
    const math::Vector3f& a = camera.a();
    const double dx = double(global.x()) - camera.p().x();
    const double dy = double(global.y()) - camera.p().y();
    const double dz = double(global.z()) - camera.p().z();
    const double lx = dx * n.x() + dy * n.y() + dz * n.z();
    const double ly = dx * o.x() + dy * o.y() + dz * o.z();
    const double lz = dx * a.x() + dy * a.y() + dz * a.z();
    const double d = std::sqrt(lx * lx + ly * ly + lz * lz);
    const double v = std::asin(lz / d) * 180 / PI;
    const double h = std::atan2(-lx, ly) * 180 / PI;
    return math::Vector3f(static_cast<float>(d), static_cast<float>(h), static_cast<float>(v));
}

inline std::string polText(const math::Vector3f& pol)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "(pol %.6f %.6f %.6f)", pol.x(), pol.y(), pol.z());
    return buf;
}

/** A server message: time, game state, optional body lists and a See list of named readings. */
struct Message
{
    float now = 0.0f;
    float gameTime = 0.0f;
    std::string playMode = "PlayOn";
    std::string extraGS; ///< e.g. "(team left) (unum 1)"
    std::string body;    ///< GYR, ACC, HJ, FRP lists as text
    bool hasSee = false;
    std::vector<std::pair<std::string, math::Vector3f>> objects; ///< server name, polar reading
    std::string players;                                         ///< P lists as text

    void see(const std::string& name, const math::Vector3f& pol)
    {
        hasSee = true;
        objects.push_back(std::make_pair(name, pol));
    }

    std::string text() const
    {
        char head[160];
        std::snprintf(head, sizeof head, "(time (now %.4f))(GS %s(t %.2f) (pm %s))", now, extraGS.c_str(),
                      gameTime, playMode.c_str());
        std::string s = head;
        s += body;
        if (hasSee) {
            s += "(See";
            for (const auto& o : objects)
                s += " (" + o.first + " " + polText(o.second) + ")";
            s += players;
            s += ")";
        }
        return s;
    }
};

} // namespace synthetic

#endif
