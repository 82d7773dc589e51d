// Self-localisation and posture of the world model.

#include "core/WorldModel.h"

#include "core/Localization.h"
#include "math/Angle.h"
#include "math/Number.h"

#include <cmath>
#include <set>
#include <vector>

namespace core {

using math::AngDeg;
using math::TransMatrixf;
using math::Vector3f;
using perception::Vision;
using robot::humanoid::Humanoid;
using namespace serversetting;

namespace {

/// the longest time over which the gyroscope is integrated in one update: a
/// longer interval (the first one, or one after a gap) says nothing about
/// how the body turned meanwhile
const float MAX_INTEGRATION_TIME = 0.1f;

const float GRAVITY = 9.81f;

/// standing height of the dead-reckoned position when the accelerometer
/// reads exactly gravity
const float DEAD_RECKONING_HEIGHT = 0.6f;

std::vector<Vision::FID> staticFlags(const Vision& v)
{
    const std::set<Vision::FID> s = v.getStaticFlagSet();
    return std::vector<Vision::FID>(s.begin(), s.end());
}

bool isFinite(const math::Matrix3x3f& m)
{
    return localization::isFinite(m[0]) && localization::isFinite(m[1]) && localization::isFinite(m[2]);
}

} // namespace

float WorldModel::lastStepTime() const
{
    if (mPerceptions.size() < 2)
        return sim_step;
    const float dt = mPerceptions[mPerceptions.size() - 1]->time().now()
                     - mPerceptions[mPerceptions.size() - 2]->time().now();
    if (!(dt > 0.0f))
        return 0.0f;
    return dt < MAX_INTEGRATION_TIME ? dt : MAX_INTEGRATION_TIME;
}

void WorldModel::updateSelf()
{
    boost::shared_ptr<const Vision> v = lastPerception().vision();
    if (v)
        latestV = v;
    const int n = getFlagNumbersISee();
    if (n <= 1)
        mMyGlobalPos = calMyGlobalPosByInte();
    if (v)
        localization(*v, n);
    mMyFaceDirection = math::atan2Deg(mMyVisionMatrix.o().y(), mMyVisionMatrix.o().x());

    mBoneTrans.clear();
    const Humanoid* model = humanoid();
    if (model) {
        // every degree of freedom of the model gets an angle, 0 when this
        // perception lacks it
        robot::humanoid::TJointAngles angles;
        for (const auto& dof : model->getDOFs())
            angles[dof.first] = 0.0f;
        for (const auto& joint : lastPerception().joints().jointMap())
            if (std::isfinite(joint.second.angle()))
                angles[joint.first] = joint.second.angle();
        model->forwardKinematics(Humanoid::HEAD, mMyVisionMatrix, angles, mBoneTrans);
    }

    updateBodyAngles(n);
    updateFeet();
    updateOrigin(n);
}

void WorldModel::localization(const Vision& v, int n)
{
    if (n >= 3) {
        // all flags at once, angles and distances: the trilateration from
        // distances alone leaves the height, and with it the position,
        // tens of centimetres off with the server's noise
        const std::vector<Vision::FID> flags = staticFlags(v);
        std::vector<Vector3f> P, l;
        for (Vision::FID f : flags) {
            P.push_back(Vision::getFlagGlobalPos(f));
            l.push_back(v.pos(f));
        }
        TransMatrixf pose;
        if (localization::fitPose(P.data(), l.data(), static_cast<int>(P.size()), pose)) {
            inteFlag = 0;
            mMyGlobalPos = pose.p();
            mMyVisionMatrix = pose;
            return;
        }
    }
    if (n >= 2) {
        inteFlag = 0;
        const Vector3f p = n == 2 ? calcVisionSensorPositionWith2Flags(v) : calcVisionSensorPosition(v);
        if (localization::isFinite(p))
            mMyGlobalPos = p;
    }
    if (localization::isFinite(mMyGlobalPos))
        mMyVisionMatrix.p() = mMyGlobalPos;
    else
        mMyGlobalPos = mMyVisionMatrix.p();
    if (n >= 3) {
        const std::vector<Vision::FID> flags = staticFlags(v);
        math::Matrix3x3f R;
        if (calcVisionSensorRotation(mMyGlobalPos, v, flags[0], flags[1], flags[2], R))
            mMyVisionMatrix.R() = R;
    }
}

Vector3f WorldModel::calcVisionSensorPositionWith2Flags(const Vision& v) const
{
    const std::vector<Vision::FID> flags = staticFlags(v);
    Vector3f sum(0, 0, 0);
    int count = 0;
    for (std::size_t a = 0; a < flags.size(); ++a)
        for (std::size_t b = a + 1; b < flags.size(); ++b) {
            const Vector3f p = calcVisionPositionWithTwoFlags(v, flags[a], flags[b]);
            if (localization::isFinite(p)) {
                sum += p;
                ++count;
            }
        }
    // nothing usable: stay where we were rather than jump to the centre
    return count > 0 ? sum / static_cast<float>(count) : mMyGlobalPos;
}

Vector3f WorldModel::calcVisionSensorPosition(const Vision& v) const
{
    const std::vector<Vision::FID> flags = staticFlags(v);
    Vector3f sum(0, 0, 0);
    int count = 0;
    for (std::size_t a = 0; a < flags.size(); ++a)
        for (std::size_t b = a + 1; b < flags.size(); ++b)
            for (std::size_t c = b + 1; c < flags.size(); ++c) {
                Vector3f p;
                if (calcVisionPositionWithThreeFlags(v, flags[a], flags[b], flags[c], p)) {
                    sum += p;
                    ++count;
                }
            }
    return count > 0 ? sum / static_cast<float>(count) : mMyGlobalPos;
}

Vector3f WorldModel::calcVisionPositionWithTwoFlags(const Vision& v, Vision::FID fa, Vision::FID fb) const
{
    const Vector3f A = Vision::getFlagGlobalPos(fa), B = Vision::getFlagGlobalPos(fb);
    Vector3f p[2];
    localization::positionFromTwoFlags(A, v.pol(fa)[0], B, v.pol(fb)[0], localization::CAMERA_HEIGHT_TWO_FLAGS,
                                       p[0], p[1]);
    // The circles meet twice, mirrored in the line through the flags. The
    // camera sees fb to the left of fa exactly when fb lies counter-clockwise
    // of fa around it, which picks the right one; when the image can't tell,
    // the one with the larger x is taken first.
    const int seen = math::sign(math::normalizeAngle(v.pol(fb)[1] - v.pol(fa)[1]));
    for (int pass = 0; pass < 2; ++pass)
        for (const Vector3f& c : p) {
            if (!localization::isOnField(c))
                continue;
            const float turn = (A.x() - c.x()) * (B.y() - c.y()) - (A.y() - c.y()) * (B.x() - c.x());
            if (pass == 1 || seen == 0 || math::sign(turn) == seen)
                return c;
        }
    return mMyGlobalPos;
}

bool WorldModel::calcVisionPositionWithThreeFlags(const Vision& v, Vision::FID fa, Vision::FID fb,
                                                  Vision::FID fc, Vector3f& pos) const
{
    const Vision::FID ids[3] = {fa, fb, fc};
    Vector3f P[3], l[3];
    float d[3];
    for (int i = 0; i < 3; ++i) {
        P[i] = Vision::getFlagGlobalPos(ids[i]);
        d[i] = v.pol(ids[i])[0];
        l[i] = v.pos(ids[i]);
    }
    return localization::positionFromThreeFlags(P, d, l, pos);
}

bool WorldModel::calcVisionSensorRotation(const Vector3f& myPos, const Vision& v, Vision::FID fa,
                                          Vision::FID fb, Vision::FID fc, math::Matrix3x3f& R) const
{
    const Vision::FID ids[3] = {fa, fb, fc};
    Vector3f P[3], l[3];
    for (int i = 0; i < 3; ++i) {
        P[i] = Vision::getFlagGlobalPos(ids[i]);
        l[i] = v.pos(ids[i]);
    }
    return localization::rotationFromThreeFlags(myPos, P, l, R);
}

Vector3f WorldModel::calMyGlobalPosByInte()
{
    if (inteFlag == 0) {
        mIntePos = getMyGlobalPos();
        mInteVel.zero();
    }
    const Vector3f& acc = getMyAccelerometer();
    Vector3f a = localization::bodyRotation(mMyBodyAng) * acc;
    a.z() -= GRAVITY;
    const Vector3f vel = mInteVel + a * sim_step;
    Vector3f pos = mIntePos + vel * sim_step;
    pos.z() = acc.z() * DEAD_RECKONING_HEIGHT / GRAVITY;
    if (localization::isFinite(vel) && localization::isFinite(pos)) {
        mInteVel = vel;
        mIntePos = pos;
    } else {
        // a reading that is not a number moves nothing
        mInteVel.zero();
    }
    ++inteFlag;
    return mIntePos;
}

const Vector3f& WorldModel::getMyGlobalVel() const
{
    static const Vector3f zero(0.0f, 0.0f, 0.0f);
    return zero;
}

bool WorldModel::isCloseToGoal() const
{
    const Vector3f& p = getMyGlobalPos();
    const float x = std::fabs(p.x());
    return x > half_field_length - 1.0f && x < 11.1f + 1.0f && std::fabs(p.y()) < half_goal_width + 1.0f;
}

const TransMatrixf& WorldModel::getBoneTrans(unsigned int id) const
{
    TBoneTransMap::const_iterator it = mBoneTrans.find(id);
    if (it != mBoneTrans.end())
        return it->second;
    static const TransMatrixf identity = TransMatrixf().identity();
    return identity;
}

const TransMatrixf& WorldModel::getBoneTrans(ESkeleton part) const
{
    const Humanoid* model = humanoid();
    return getBoneTrans(model ? model->getBoneId(part) : static_cast<unsigned int>(-1));
}

const TransMatrixf& WorldModel::getLeftFootTrans() const { return getBoneTrans(Humanoid::L_FOOT); }

const TransMatrixf& WorldModel::getRightFootTrans() const { return getBoneTrans(Humanoid::R_FOOT); }

Vector3f WorldModel::getPosToBone(const Vector3f& p) const
{
    return getBoneTrans(Humanoid::TORSO).inverseTransform(p);
}

void WorldModel::updateBodyAngles(int n)
{
    const Humanoid* model = humanoid();
    bool fromVision = false;
    if (model && mBoneTrans.count(model->getBoneId(Humanoid::TORSO))) {
        const TransMatrixf& torso = getBoneTrans(Humanoid::TORSO);
        const Vector3f t(torso.rotatedAngX(), torso.rotatedAngY(), torso.rotatedAngZ());
        const float dy = t.y() - mMyLastBodyAng.y();
        if (std::fabs(t.y()) != 90.0f && n >= 2 && (std::fabs(dy) < 50.0f || std::fabs(t.y()) < 45.0f)
            && localization::isFinite(t)) {
            mMyBodyAng = t;
            fromVision = true;
        }
    }
    if (!fromVision) {
        const Vector3f turned = mMyBodyAng + getMyGyroRate() * lastStepTime();
        if (localization::isFinite(turned))
            mMyBodyAng = turned;
    }
    mMyLastBodyAng = mMyBodyAng;
}

void WorldModel::updateFeet()
{
    mMySupportBone = Humanoid::ILLEGAL;
    mFeetForce.zero();
    mFeetForcePoint.zero();
    const Humanoid* model = humanoid();
    if (!model)
        return;
    const perception::ForceResistance& frp = lastPerception().forceResistance();
    const unsigned int lid = model->getBoneId(Humanoid::L_FOOT);
    const unsigned int rid = model->getBoneId(Humanoid::R_FOOT);
    const bool left = frp.isTouch(lid);
    const bool right = frp.isTouch(rid);
    Vector3f leftForce(0, 0, 0);
    if (left) {
        const perception::ForceResistance::FeedBack& fb = frp.feedBack(lid);
        mMySupportBone = Humanoid::L_FOOT;
        mLeftFootForceCenter = getBoneTrans(lid).transform(fb.pos);
        leftForce = fb.force;
        mFeetForce = fb.force;
        mFeetForcePoint = mLeftFootForceCenter;
    }
    if (right) {
        const perception::ForceResistance::FeedBack& fb = frp.feedBack(rid);
        mRightFootForceCenter = getBoneTrans(rid).transform(fb.pos);
        if (!left) {
            mMySupportBone = Humanoid::R_FOOT;
            mFeetForce = fb.force;
            mFeetForcePoint = mRightFootForceCenter;
        } else {
            const float fl = leftForce.length();
            const float fr = fb.force.length();
            if (fr > fl)
                mMySupportBone = Humanoid::R_FOOT;
            mFeetForce += fb.force;
            if (fl + fr > 0.0f)
                mFeetForcePoint = (mLeftFootForceCenter * fl + mRightFootForceCenter * fr) / (fl + fr);
            else
                mFeetForcePoint = (mLeftFootForceCenter + mRightFootForceCenter) * 0.5f;
        }
    }
}

void WorldModel::updateOrigin(int n)
{
    const Humanoid* model = humanoid();
    if (model && mMySupportBone != Humanoid::ILLEGAL && n >= 2) {
        const bool isLeft = mMySupportBone == Humanoid::L_FOOT;
        TransMatrixf origin = getBoneTrans(mMySupportBone);
        origin.transfer(model->getFootSupportBias(isLeft));
        if (localization::isFinite(origin.p()) && isFinite(origin.R()))
            mMyOriginMatrix = origin;
    }
    const AngDeg w = mMyOriginMatrix.rotatedAngZ();
    const float z = mMyOriginMatrix.p().z();
    if (z < 0.0f) {
        for (auto& bone : mBoneTrans)
            bone.second.p().z() -= z;
        mMyOriginMatrix.p().z() = 0.0f;
    }
    const Vector3f p = mMyOriginMatrix.p();
    mMyOriginMatrix.rotationZ(w);
    mMyOriginMatrix.p() = p;
    mMyWalkDirection = math::normalizeAngle(w + 90.0f);
}

// ---- posture ---------------------------------------------------------------------

bool WorldModel::isStable() const { return std::fabs(mMyBodyAng.x()) < 20 && std::fabs(mMyBodyAng.y()) < 20; }

bool WorldModel::isLeftRolling() const { return mMyBodyAng.y() < -20 && getMyGyroRate().length() > 2; }

bool WorldModel::isLeftRolled() const
{
    return std::fabs(mMyBodyAng.x()) < 45 && mMyBodyAng.y() < -70 && getMyGyroRate().length() < 5;
}

bool WorldModel::isRightRolling() const { return mMyBodyAng.y() > 20 && getMyGyroRate().length() > 2; }

bool WorldModel::isRightRolled() const
{
    return std::fabs(mMyBodyAng.x()) < 45 && mMyBodyAng.y() > 70 && getMyGyroRate().length() < 5;
}

bool WorldModel::isDiving() const
{
    const float x = mMyBodyAng.x();
    const float g = getMyGyroRate().x();
    return (-90 < x && x < -20 && g < -5) || (x < -90 && g > 5);
}

bool WorldModel::isDived() const { return mMyBodyAng.x() < -70 || getMyAccelerometer().y() < -8; }

bool WorldModel::isDived(AngDeg a) const { return mMyBodyAng.x() < -a; }

bool WorldModel::isLying() const
{
    const float x = mMyBodyAng.x();
    const float g = getMyGyroRate().x();
    return (20 < x && x < 90 && g > 2) || (x > 90 && g < -2);
}

bool WorldModel::isLied() const { return mMyBodyAng.x() > 70 || getMyAccelerometer().y() > 8; }

bool WorldModel::isLied(AngDeg a) const { return mMyBodyAng.x() > a; }

bool WorldModel::isLeftFall() const { return getMyAccelerometer().x() > 8; }

bool WorldModel::isLeftFall(AngDeg a) const { return mMyBodyAng.y() < -a; }

bool WorldModel::isRightFall() const { return getMyAccelerometer().x() < -8; }

bool WorldModel::isRightFall(AngDeg a) const { return mMyBodyAng.y() > a; }

bool WorldModel::isFall() const { return std::fabs(mMyBodyAng.y()) > 60; }

} // namespace core
