#ifndef LORVANE_MATH_MATRIX_H
#define LORVANE_MATH_MATRIX_H

// Rigid transforms and axis-angle rotations.
//
// A TransMatrix holds a frame relative to its parent: the rows of mR are the
// frame's x, y and z axes (n, o, a) in parent coordinates, and mP is its
// origin in parent coordinates. A point with local coordinates (x, y, z) is
// at p + x*n + y*o + z*a in the parent. Compositions (transfer) take their
// argument in the local frame of this transform.

#include <cmath>
#include <cstddef>
#include <ostream>

#include "math/Angle.h"
#include "math/TMatrix.h"
#include "math/TVector.h"

namespace math {

template <typename T>
class TransMatrix
{
public:
    typedef TVector<T, 3> Vec3;
    typedef TMatrix<T, 3, 3> Mat3;

    /// both fields uninitialised
    TransMatrix() {}

    TransMatrix(const Mat3& r, const Vec3& p) : mR(r), mP(p) {}

    TransMatrix& identity()
    {
        mR.identity();
        mP.zero();
        return *this;
    }

    void set(T nx, T ny, T nz, T ox, T oy, T oz, T ax, T ay, T az, T px, T py, T pz)
    {
        mR[0].set(nx, ny, nz);
        mR[1].set(ox, oy, oz);
        mR[2].set(ax, ay, az);
        mP.set(px, py, pz);
    }

    /// pure rotation about x by ang degrees; position := 0
    void rotationX(AngDeg ang)
    {
        const T c = cosDeg(ang);
        const T s = sinDeg(ang);
        set(1, 0, 0, 0, c, s, 0, -s, c, 0, 0, 0);
    }

    /// pure rotation about y by ang degrees; position := 0
    void rotationY(AngDeg ang)
    {
        const T c = cosDeg(ang);
        const T s = sinDeg(ang);
        set(c, 0, -s, 0, 1, 0, s, 0, c, 0, 0, 0);
    }

    /// pure rotation about z by ang degrees; position := 0
    void rotationZ(AngDeg ang)
    {
        const T c = cosDeg(ang);
        const T s = sinDeg(ang);
        set(c, s, 0, -s, c, 0, 0, 0, 1, 0, 0, 0);
    }

    const Vec3& n() const { return mR[0]; }
    const Vec3& o() const { return mR[1]; }
    const Vec3& a() const { return mR[2]; }

    Vec3& p() { return mP; }
    const Vec3& p() const { return mP; }
    Vec3& pos() { return mP; }
    const Vec3& pos() const { return mP; }

    Mat3& R() { return mR; }
    const Mat3& R() const { return mR; }

    /// row i for i <= 2, the position for any larger i
    Vec3& operator[](std::size_t i) { return i <= 2 ? mR[i] : mP; }
    const Vec3& operator[](std::size_t i) const { return i <= 2 ? mR[i] : mP; }

    /// a direction from local to parent coordinates
    Vec3 rotate(const Vec3& v) const { return mR[0] * v[0] + mR[1] * v[1] + mR[2] * v[2]; }

    /// a point from local to parent coordinates
    Vec3 transform(const Vec3& v) const { return rotate(v) + mP; }

    /// a direction from parent to local coordinates
    Vec3 inverseRotate(const Vec3& v) const { return Vec3(v.dot(mR[0]), v.dot(mR[1]), v.dot(mR[2])); }

    /// a point from parent to local coordinates
    Vec3 inverseTransform(const Vec3& v) const { return inverseRotate(v - mP); }

    /// this := this composed with t, where t is given in this frame
    TransMatrix& transfer(const TransMatrix& t)
    {
        mP = transform(t.mP);
        mR = t.mR * mR;
        return *this;
    }

    /// turns the frame by a rotation given in the local frame
    TransMatrix& transfer(const Mat3& r)
    {
        mR = r * mR;
        return *this;
    }

    /// moves the origin by v given in the local frame
    TransMatrix& transfer(const Vec3& v)
    {
        mP = transform(v);
        return *this;
    }

    /// turns the frame about its own axis (local coordinates) by ang degrees
    TransMatrix& transfer(const Vec3& axis, AngDeg ang);

    /// this := inverse(this) composed with t
    TransMatrix& inverseTransfer(const TransMatrix& t)
    {
        mP = inverseTransform(t.mP);
        mR = t.mR * (~mR);
        return *this;
    }

    TransMatrix& inverseTransfer(const Mat3& r)
    {
        mR = r * (~mR);
        return *this;
    }

    TransMatrix& inverseTransfer(const Vec3& v)
    {
        mP = inverseTransform(v);
        return *this;
    }

    TransMatrix& rotateLocalX(AngDeg ang)
    {
        TransMatrix r;
        r.rotationX(ang);
        return transfer(r.mR);
    }

    TransMatrix& rotateLocalY(AngDeg ang)
    {
        TransMatrix r;
        r.rotationY(ang);
        return transfer(r.mR);
    }

    TransMatrix& rotateLocalZ(AngDeg ang)
    {
        TransMatrix r;
        r.rotationZ(ang);
        return transfer(r.mR);
    }

    /// inverts in place (a rigid transform always has an inverse)
    TransMatrix& inv()
    {
        mR.transpose();
        mP = -rotate(mP);
        return *this;
    }

    /// an inverted copy
    TransMatrix operator!() const
    {
        TransMatrix r(*this);
        return r.inv();
    }

    /// Z-Y-X decomposition: turn about z by rotatedAngZ, then about the new y
    /// by rotatedAngY, then about the newest x by rotatedAngX
    AngDeg rotatedAngX() const { return atan2Deg(mR[1][2], mR[2][2]); }
    AngDeg rotatedAngY() const { return asinDeg(-mR[0][2]); }
    AngDeg rotatedAngZ() const { return atan2Deg(mR[0][1], mR[0][0]); }

private:
    Mat3 mR;
    Vec3 mP;
};

typedef TransMatrix<float> TransMatrixf;

/// Rotation of ang degrees about axis, in the row form of TransMatrix::R();
/// the identity for an axis shorter than EPSILON.
inline Matrix3x3f rodrigues(Vector3f axis, AngDeg ang)
{
    Matrix3x3f result;
    result.identity();
    const float l = axis.length();
    if (l < EPSILON)
        return result;
    axis /= l;
    const float x = axis[0], y = axis[1], z = axis[2];
    const float k[3][3] = {{0, z, -y}, {-z, 0, x}, {y, -x, 0}};
    const Matrix3x3f kt(k);
    result = result + kt * sinDeg(ang);
    result = result + (kt * kt) * (1.0f - cosDeg(ang));
    return result;
}

/// Rotation vector (axis times angle in radians) of a rotation in row form.
/// For a turn of phi about unit axis u with 0 < phi < pi this is phi * u.
inline Vector3f rot2omega(const Matrix3x3f& r)
{
    const float c = (r(0, 0) + r(1, 1) + r(2, 2) - 1.0f) / 2.0f;
    const float theta = static_cast<float>(std::acos(static_cast<double>(c)));
    const float half = theta / 2.0f;
    float k = static_cast<float>(static_cast<double>(half) / std::sin(static_cast<double>(theta)));
    if (std::isnan(k))
        k = 0.5f;
    return Vector3f(r(1, 2) - r(2, 1), r(2, 0) - r(0, 2), r(0, 1) - r(1, 0)) * k;
}

template <typename T>
inline TransMatrix<T>& TransMatrix<T>::transfer(const Vec3& axis, AngDeg ang)
{
    return transfer(rodrigues(axis, ang));
}

/// true when every element of the rotation and of the position is finite
template <typename T>
inline bool isFinite(const TransMatrix<T>& m)
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (!std::isfinite(m.R()(i, j)))
                return false;
        }
        if (!std::isfinite(m.p()[i]))
            return false;
    }
    return true;
}

/// rotation rows n, o, a and then the position, one per line
template <typename T>
inline std::ostream& operator<<(std::ostream& os, const TransMatrix<T>& t)
{
    return os << t.R() << '\n' << t.p();
}

} // namespace math

#endif
