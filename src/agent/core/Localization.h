#ifndef CORE_LOCALIZATION_H
#define CORE_LOCALIZATION_H

// The geometry of self-localisation, free of any world-model state: where
// the camera is from the seen distances of two or three fixed flags; how it
// is turned from the camera-frame positions of three flags; its whole pose
// from three or more; and the pose of a frame lying level on the ground that
// best explains the flags seen from a camera whose place in that frame the
// body's posture gives, each reading weighed by its noise.
//
// Camera frame: y along the line of sight, x to its right, z up. Field frame:
// metres, our goal at x = -10.5, z up from the ground. Ground frame: a frame
// on the ground (z = 0) turned about the vertical only, e.g. under the sole
// of the foot that stands. Polar readings: distance (m), horizontal angle
// (degrees, positive to the left) and vertical angle (degrees, positive up).
// Rotations are in the row form of math::TransMatrix (rows are the frame's
// axes in parent coordinates). Ground poses: x and y in metres, the heading
// of the frame's x axis in radians counter-clockwise from the field's +x.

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

/** An angle in radians wrapped into [-pi, pi] at once for any finite input; NaN when it is not finite. */
double wrapPi(double a);
/** An angle in degrees wrapped into [-180, 180] at once for any finite input; NaN when it is not finite. */
double wrapDeg(double a);

/**
 * A camera @p z metres above the ground can belong to a robot whose posture
 * puts the camera @p standing metres above its sole: from a little under the
 * ground (noise on a robot lying down) to a little over its standing height
 * (a push-off). Flags far away on one side fit a camera free of the feet
 * metres too high or too low almost as well as the true one. @p standing of
 * 0 or less: no posture known, no upper bound.
 */
bool isPlausibleCameraHeight(float z, float standing);

/**
 * The camera position from two flags at field positions @p A and @p B seen
 * at distances @p dA and @p dB, with the camera at height @p z: the
 * intersection of the two distance circles on that plane. @p p1 gets the
 * intersection with the larger x, @p p2 the other; both are NaN when the
 * flags have the same y (the line through the intersections is then not a
 * function of x).
 */
void positionFromTwoFlags(const math::Vector3f& A, float dA, const math::Vector3f& B, float dB, float z,
                          math::Vector3f& p1, math::Vector3f& p2);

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
bool rotationFromThreeFlags(const math::Vector3f& myPos, const math::Vector3f P[3], const math::Vector3f l[3],
                            math::Matrix3x3f& R);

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

// ---- a level frame on the ground from the flags ------------------------------------

/** One standard deviation of the server's noise on a seen distance @p d (m): about 0.1 % and the 1 cm rounding. */
double distanceSigma(double d);
/** One standard deviation of the noise on a seen horizontal angle, degrees. */
const double HORIZONTAL_ANGLE_SIGMA = 0.13;
/** One standard deviation of the noise on a seen vertical angle, degrees. */
const double VERTICAL_ANGLE_SIGMA = 0.16;

/** A frame on the ground: origin (x, y, 0), x axis at heading yaw (radians). */
struct GroundPose
{
    double x, y, yaw;
};

/**
 * What is known of a ground pose: the information matrix (inverse
 * covariance) over x, y (m) and yaw (rad). All zero: nothing is known.
 */
struct PoseInfo
{
    double m[3][3];
    static PoseInfo none();
    /** Independent standard deviations @p sxy (m, each of x and y) and @p syaw (rad). */
    static PoseInfo fromSigmas(double sxy, double syaw);
    /** The information left after independent noise of @p sxy and @p syaw is added. */
    PoseInfo blurred(double sxy, double syaw) const;
    bool isNone() const;
};

/** The transform of a ground pose. */
math::TransMatrixf groundTransform(const GroundPose& g);

/** The ground pose under @p t: its x and y, and the heading of its x axis seen from above. */
GroundPose groundPoseOf(const math::TransMatrixf& t);

/** A fixed flag seen: its field position and its polar reading. */
struct FlagSeen
{
    math::Vector3f global;
    math::Vector3f pol;
};

/** The polar reading of the field point @p global from the camera @p camera. */
math::Vector3f polarOf(const math::TransMatrixf& camera, const math::Vector3f& global);

/** The weighted sum of squared differences between the readings of @p count flags and what @p camera would see. */
double readingsChi2(const FlagSeen* flags, int count, const math::TransMatrixf& camera);

/**
 * A first ground pose from two or more flags, when nothing better is known:
 * the camera-frame flag positions, carried into the ground frame by
 * @p cameraOnGround (the camera's transform in the ground frame), laid
 * onto the flags' field positions seen from above. False for fewer than two
 * flags or a result that is not finite.
 */
bool guessGroundPose(const FlagSeen* flags, int count, const math::TransMatrixf& cameraOnGround, GroundPose& pose);

/**
 * The ground pose that best explains the readings of @p count flags seen
 * from the camera at @p cameraOnGround in the ground frame, together with
 * what was known before (@p prior with information @p priorInfo): weighted
 * least squares over every distance and angle, each by its noise, started
 * from @p pose. @p pose and @p info get the result and its information. The
 * result is the weighted sum of squared flag residuals (chi-square, without
 * the prior's part), or a negative number, with nothing changed, when no
 * finite solution exists (no flags and no prior, or bad readings).
 */
double fitGroundPose(const FlagSeen* flags, int count, const math::TransMatrixf& cameraOnGround,
                     const GroundPose& prior, const PoseInfo& priorInfo, GroundPose& pose, PoseInfo& info);

} // namespace localization
} // namespace core

#endif
