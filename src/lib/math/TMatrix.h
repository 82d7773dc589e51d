#ifndef LORVANE_MATH_TMATRIX_H
#define LORVANE_MATH_TMATRIX_H

// Fixed-size matrix held by value, stored as ROW row vectors of COLUMN
// elements; element (i, j) is element j of row i. Default construction
// leaves the elements uninitialised.

#include <cmath>
#include <cstddef>
#include <ostream>
#include <utility>

#include "math/TVector.h"

namespace math {

template <typename DATATYPE, std::size_t ROW, std::size_t COLUMN>
class TMatrix
{
public:
    typedef TVector<DATATYPE, COLUMN> RowType;

    TMatrix() {}

    /// element (i, j) := a[i][j]
    TMatrix(const DATATYPE (&a)[ROW][COLUMN]) { *this = a; }

    TMatrix(const RowType& r0, const RowType& r1, const RowType& r2)
    {
        static_assert(ROW == 3, "three-row constructor of a matrix of another size");
        set(r0, r1, r2);
    }

    TMatrix& operator=(const DATATYPE (&a)[ROW][COLUMN])
    {
        for (std::size_t i = 0; i < ROW; ++i)
            for (std::size_t j = 0; j < COLUMN; ++j)
                mEle[i][j] = a[i][j];
        return *this;
    }

    TMatrix& set(const RowType& r0, const RowType& r1, const RowType& r2)
    {
        static_assert(ROW == 3, "set with three rows of a matrix of another size");
        mEle[0] = r0;
        mEle[1] = r1;
        mEle[2] = r2;
        return *this;
    }

    RowType& operator[](std::size_t i) { return mEle[i]; }
    const RowType& operator[](std::size_t i) const { return mEle[i]; }

    DATATYPE& operator()(std::size_t i, std::size_t j) { return mEle[i][j]; }
    DATATYPE operator()(std::size_t i, std::size_t j) const { return mEle[i][j]; }

    TMatrix& zero()
    {
        for (std::size_t i = 0; i < ROW; ++i)
            mEle[i].fill(DATATYPE(0));
        return *this;
    }

    TMatrix& identity()
    {
        static_assert(ROW == COLUMN, "identity of a matrix that is not square");
        zero();
        for (std::size_t i = 0; i < ROW; ++i)
            mEle[i][i] = DATATYPE(1);
        return *this;
    }

    /// transposes in place
    TMatrix& transpose()
    {
        static_assert(ROW == COLUMN, "in-place transpose of a matrix that is not square");
        for (std::size_t i = 0; i < ROW; ++i)
            for (std::size_t j = i + 1; j < COLUMN; ++j)
                std::swap(mEle[i][j], mEle[j][i]);
        return *this;
    }

    template <std::size_t K>
    TMatrix<DATATYPE, ROW, K> operator*(const TMatrix<DATATYPE, COLUMN, K>& m) const
    {
        TMatrix<DATATYPE, ROW, K> r;
        for (std::size_t i = 0; i < ROW; ++i)
            for (std::size_t j = 0; j < K; ++j) {
                DATATYPE sum = DATATYPE(0);
                for (std::size_t k = 0; k < COLUMN; ++k)
                    sum += mEle[i][k] * m[k][j];
                r[i][j] = sum;
            }
        return r;
    }

    /// element i of the result is row i dotted with v
    TVector<DATATYPE, ROW> operator*(const TVector<DATATYPE, COLUMN>& v) const
    {
        TVector<DATATYPE, ROW> r;
        for (std::size_t i = 0; i < ROW; ++i)
            r[i] = mEle[i].dot(v);
        return r;
    }

    TMatrix operator*(const DATATYPE& s) const
    {
        TMatrix r(*this);
        return r *= s;
    }

    TMatrix& operator*=(const DATATYPE& s)
    {
        for (std::size_t i = 0; i < ROW; ++i)
            mEle[i] *= s;
        return *this;
    }

    TMatrix operator+(const TMatrix& m) const
    {
        TMatrix r(*this);
        return r += m;
    }

    TMatrix operator-(const TMatrix& m) const
    {
        TMatrix r(*this);
        return r -= m;
    }

    TMatrix& operator+=(const TMatrix& m)
    {
        for (std::size_t i = 0; i < ROW; ++i)
            mEle[i] += m.mEle[i];
        return *this;
    }

    TMatrix& operator-=(const TMatrix& m)
    {
        for (std::size_t i = 0; i < ROW; ++i)
            mEle[i] -= m.mEle[i];
        return *this;
    }

    /// Inverts in place by Gauss-Jordan elimination with partial pivoting.
    /// Returns false for a singular matrix (a column with no non-zero pivot)
    /// and then leaves the matrix as it was, so that the caller can skip the
    /// step that needed the inverse.
    [[nodiscard]] bool inv()
    {
        TMatrix result;
        if (!inverse(result))
            return false;
        *this = result;
        return true;
    }

    /// Writes the inverse into out and returns true; for a singular matrix
    /// returns false and leaves out unchanged.
    bool inverse(TMatrix& out) const
    {
        static_assert(ROW == COLUMN, "inverse of a matrix that is not square");
        TMatrix a(*this);
        TMatrix b;
        b.identity();
        for (std::size_t k = 0; k < ROW; ++k) {
            const int r = a.pivot(k);
            if (r < 0)
                return false;
            if (r != 0)
                std::swap(b.mEle[r], b.mEle[k]);
            const DATATYPE a1 = DATATYPE(1) / a.mEle[k][k];
            if (!std::isfinite(a1))
                return false; // a pivot so small that its reciprocal overflows
            a.mEle[k] *= a1;
            b.mEle[k] *= a1;
            for (std::size_t i = 0; i < ROW; ++i) {
                if (i == k)
                    continue;
                const DATATYPE a2 = a.mEle[i][k];
                for (std::size_t j = 0; j < COLUMN; ++j) {
                    a.mEle[i][j] -= a.mEle[k][j] * a2;
                    b.mEle[i][j] -= b.mEle[k][j] * a2;
                }
            }
        }
        for (std::size_t i = 0; i < ROW; ++i)
            for (std::size_t j = 0; j < COLUMN; ++j)
                if (!std::isfinite(b.mEle[i][j]))
                    return false; // NaN or overflow in the input
        out = b;
        return true;
    }

    /// Pivoting step of the inverse: finds the row at or below k with the
    /// largest |element (row, k)| (the first of equal ones) and swaps it into
    /// row k. Returns -1 when all those elements are 0, 0 when no rows moved,
    /// and otherwise the index of the row swapped with k.
    int pivot(std::size_t k)
    {
        std::size_t kept = k;
        DATATYPE largest = DATATYPE(0);
        for (std::size_t i = k; i < ROW; ++i) {
            const DATATYPE v = std::fabs(mEle[i][k]);
            if (v > largest) {
                largest = v;
                kept = i;
            }
        }
        if (mEle[kept][k] == DATATYPE(0))
            return -1;
        if (kept == k)
            return 0;
        std::swap(mEle[kept], mEle[k]);
        return static_cast<int>(kept);
    }

private:
    RowType mEle[ROW];
};

/// a transposed copy
template <typename DATATYPE, std::size_t N>
inline TMatrix<DATATYPE, N, N> operator~(const TMatrix<DATATYPE, N, N>& m)
{
    TMatrix<DATATYPE, N, N> r(m);
    return r.transpose();
}

/// the rows one per line, elements separated by one blank
template <typename DATATYPE, std::size_t ROW, std::size_t COLUMN>
inline std::ostream& operator<<(std::ostream& os, const TMatrix<DATATYPE, ROW, COLUMN>& m)
{
    for (std::size_t i = 0; i < ROW; ++i) {
        if (i > 0)
            os << '\n';
        os << m[i];
    }
    return os;
}

typedef TMatrix<float, 3, 3> Matrix3x3f;
typedef TMatrix<float, 3, 6> Matrix3x6f;
typedef TMatrix<float, 6, 6> Matrix6x6f;

} // namespace math

#endif
