#ifndef CORE_LOCALIZATION_H
#define CORE_LOCALIZATION_H

// The geometry of self-localisation, free of any world-model state: where
// the camera is from the seen distances of two or three fixed flags, how it
// is turned from the camera-frame positions of three flags, and the torso
// rotation that dead reckoning turns the accelerometer reading with.
//
// Camera frame: y along the line of sight, x to its right, z up. Field frame:
// metres, our goal at x = -10.5. Rotations are in the row form of
// math::TransMatrix (rows are the frame's axes in field coordinates).

#include "math/Matrix.h"
#include "math/TMatrix.h"
#include "math/TVector.h"

namespace core {
namespace localization {

/** Height of the camera above the ground that the two-flag position assumes. */
const float CAMERA_HEIGHT_TWO_FLAGS = 0.54f;

/** Strictly inside the field: |x| < 10.5 and |y| < 7. False for NaN. */
bool isOnField(const math::Vector3f& p);

/** All three components are finite. */
bool isFinite(const math::Vector3f& p);

/**
 * The camera position from two flags at field positions @p A and @p B seen
 * at distances @p dA and @p dB, with the camera at height @p z: the
 * intersection of the two distance circles on that plane. @p p1 gets the
 * intersection with the larger x, @p p2 the other; both are NaN when the
 * flags have the same y (the line through the intersections is then not a
 * function of x).
 */
void positionFromTwoFlags(const math::Vector3f& A, float dA, const math::Vector3f& B, float dB,
                          float z, math::Vector3f& p1, math::Vector3f& p2);

/**
 * The camera position by trilateration from three flags: field positions
 * @p P, seen distances @p d and camera-frame positions @p l. Of the two
 * mirror solutions, the one from which the flags turn in the same order as
 * in the camera image is taken. False when no finite solution exists.
 */
bool positionFromThreeFlags(const math::Vector3f P[3], const float d[3], const math::Vector3f l[3],
                            math::Vector3f& pos);

/**
 * The camera rotation that turns the camera-frame flag positions @p l onto
 * their field offsets from the camera at @p myPos (@p P: field positions).
 * False, with @p R untouched, when either set of offsets is singular or the
 * result is not finite.
 */
bool rotationFromThreeFlags(const math::Vector3f& myPos, const math::Vector3f P[3],
                            const math::Vector3f l[3], math::Matrix3x3f& R);

/**
 * The camera pose that best fits @p count flags (three or more): field
 * positions @p P and camera-frame positions @p l, in the least-squares sense
 * over all of them (absolute orientation by unit quaternion). Uses the seen
 * angles as well as the distances, so the height, which the distances of
 * flags near the ground hardly fix, comes out as well as the rest. False,
 * with @p pose untouched, for fewer than three flags, flags in a line, or a
 * result that is not finite.
 */
bool fitPose(const math::Vector3f* P, const math::Vector3f* l, int count, math::TransMatrixf& pose);

/**
 * The rotation Rz(z) * Ry(y) * Rx(x) of the torso angles @p bodyAng
 * (degrees), acting on column vectors: field = R * body.
 */
math::Matrix3x3f bodyRotation(const math::Vector3f& bodyAng);

} // namespace localization
} // namespace core

#endif
