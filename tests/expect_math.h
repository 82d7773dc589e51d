#ifndef TESTS_EXPECT_MATH_H
#define TESTS_EXPECT_MATH_H

// Test checks on vectors and rigid transforms, element by element.

#include <gtest/gtest.h>

#include "math/Matrix.h"
#include "math/TVector.h"

namespace expect_math {

inline void expectVec(const math::Vector3f& v, float x, float y, float z, float tol = 1e-5f)
{
    EXPECT_NEAR(v.x(), x, tol);
    EXPECT_NEAR(v.y(), y, tol);
    EXPECT_NEAR(v.z(), z, tol);
}

// The rotations and the positions of a and b agree.
inline void expectSamePose(const math::TransMatrixf& a, const math::TransMatrixf& b, float tol = 1e-5f)
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(a.R()(i, j), b.R()(i, j), tol) << "row " << i << " column " << j;
        }
        EXPECT_NEAR(a.p()[i], b.p()[i], tol) << "position " << i;
    }
}

} // namespace expect_math

#endif // TESTS_EXPECT_MATH_H
