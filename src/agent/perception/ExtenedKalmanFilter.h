#ifndef LORVANE_PERCEPTION_EXTENEDKALMANFILTER_H
#define LORVANE_PERCEPTION_EXTENEDKALMANFILTER_H

// A small two-state linear Kalman filter (velocity, position) along one axis.
// The caller predicts the state itself and hands the prediction in; the
// filter propagates the covariance, blends in the observation and returns the
// corrected state. The world model runs one PVExtenedKalmanFilter per global
// axis of the ball.

#include <cmath>

#include "math/TMatrix.h"

namespace perception {

template <typename ValueT>
class ExtenedKalmanFilter
{
public:
    typedef math::TMatrix<ValueT, 2, 1> Vec;
    typedef math::TMatrix<ValueT, 2, 2> Mat;

    /// Every matrix starts at zero (the identity at identity), so that a filter used before
    /// init() only passes its predictions through.
    ExtenedKalmanFilter()
    {
        setZero(mx);
        setZero(mz);
        mA.zero();
        mB.zero();
        mH.zero();
        mW.zero();
        mV.zero();
        mQ.zero();
        mR.zero();
        mP.zero();
        mI.identity();
    }

    void init(const Vec& x, const Mat& A, const Mat& B, const Mat& H, const Mat& W, const Mat& V, const Mat& Q,
              const Mat& R)
    {
        mx = x;
        mA = A;
        mB = B;
        mH = H;
        mW = W;
        mV = V;
        mQ = Q;
        mR = R;
        mP.zero();
        mI.identity();
    }

    /// takes the caller's predicted state and propagates the covariance:
    /// P := A P A' + W Q W'
    void predict(const Vec& x)
    {
        mx = x;
        mP = mA * mP * ~mA + mW * mQ * ~mW;
    }

    void observe(const Vec& z) { mz = z; }

    /// Blends the stored observation into the state. An observation that is not finite, or
    /// an innovation covariance that cannot be inverted (singular or not finite), is left
    /// out: the prediction and its covariance stand.
    void correct()
    {
        if (!std::isfinite(mz(0, 0)) || !std::isfinite(mz(1, 0)))
            return;
        Mat S = mH * mP * ~mH + mV * mR * ~mV;
        if (!S.inv())
            return;
        const Mat K = mP * ~mH * S;
        mx = mx + K * (mz - mx);
        mP = (mI - K * mH) * mP;
    }

    void setP(ValueT p00, ValueT p01, ValueT p10, ValueT p11)
    {
        mP(0, 0) = p00;
        mP(0, 1) = p01;
        mP(1, 0) = p10;
        mP(1, 1) = p11;
    }

    const Vec& getOutput() const { return mx; }

    const Vec& update(const Vec& x, const Vec& z)
    {
        predict(x);
        observe(z);
        correct();
        return getOutput();
    }

    const Mat& getA() const { return mA; }
    const Mat& getB() const { return mB; }
    const Mat& getH() const { return mH; }
    const Mat& getW() const { return mW; }
    const Mat& getV() const { return mV; }
    const Mat& getQ() const { return mQ; }
    const Mat& getR() const { return mR; }
    const Mat& getP() const { return mP; }

protected:
    static void setZero(Vec& v)
    {
        v(0, 0) = ValueT(0);
        v(1, 0) = ValueT(0);
    }

    Vec mx; ///< state: velocity, position
    Vec mz; ///< last observation, laid out as the state
    Mat mA; ///< state transition (moves the covariance only)
    Mat mB; ///< control; kept, not used by the prediction
    Mat mH; ///< observation
    Mat mW; ///< process-noise gain
    Mat mV; ///< observation-noise gain
    Mat mQ; ///< process-noise covariance
    Mat mR; ///< observation-noise covariance
    Mat mP; ///< covariance of the estimate
    Mat mI; ///< identity
};

/// The filter for a body that rolls with linear friction.
template <typename T>
class PVExtenedKalmanFilter : public ExtenedKalmanFilter<T>
{
public:
    typedef ExtenedKalmanFilter<T> Base;
    typedef typename Base::Vec Vec;
    typedef typename Base::Mat Mat;

    using Base::init;
    using Base::update;

    /// x0, x1: initial velocity and position; t: time step (s); mu: friction coefficient;
    /// m: mass (kg); errPredict, errObserve: process- and observation-noise variances.
    void init(T x0, T x1, T t, T mu, T m, T errPredict, T errObserve)
    {
        Vec x;
        x(0, 0) = x0;
        x(1, 0) = x1;
        Mat A;
        A(0, 0) = T(1) - mu * t / m;
        A(0, 1) = T(0);
        A(1, 0) = t;
        A(1, 1) = T(1);
        Mat B;
        B.zero();
        B(0, 0) = t / m;
        Mat H;
        H.identity();
        Mat W;
        W.zero();
        Mat V;
        V.zero();
        Mat Q;
        Q.zero();
        Q(0, 0) = errPredict;
        Q(1, 1) = errPredict;
        Mat R;
        R.zero();
        R(0, 0) = errObserve;
        R(1, 1) = errObserve;
        Base::init(x, A, B, H, W, V, Q, R);
    }

    /// vel, pos: the caller's predicted velocity and position in, the corrected ones out.
    /// f: predicted speed along the axis (sign ignored); t: time step; oVel, oPos: observed
    /// velocity and position; oVar: observation error.
    void update(T& vel, T& pos, T f, T t, T oVel, T oPos, T oVar)
    {
        this->mW.zero();
        this->mW(0, 0) = std::fabs(f);
        this->mV.zero();
        this->mV(0, 0) = oVar / t;
        this->mV(1, 1) = oVar;
        Vec x;
        x(0, 0) = vel;
        x(1, 0) = pos;
        Vec z;
        z(0, 0) = oVel;
        z(1, 0) = oPos;
        const Vec& r = Base::update(x, z);
        vel = r(0, 0);
        pos = r(1, 0);
    }
};

} // namespace perception

#endif
