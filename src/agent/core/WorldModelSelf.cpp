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

/// the most the torso leans on a robot that stands, degrees
const float MAX_STANDING_TILT = 35.0f;

/// how much less sure the place of the feet gets in one 0.02 s step while
/// they stand (m, rad)
const double GROUND_DRIFT_POSITION = 0.003;
const double GROUND_DRIFT_HEADING = 0.2 * math::PI_D / 180.0;

/// how sure the place of the feet is after the robot got back on them, or
/// after flags that fit no pose well (m, rad)
const double GROUND_LOST_POSITION = 0.5;
const double GROUND_LOST_HEADING = 20.0 * math::PI_D / 180.0;

/// the flags fit the pose when their readings are off by no more than this
/// many squared standard deviations on average
const double CHI2_PER_READING = 25.0;
/// the flags say the robot is off its feet when a camera free of them fits
/// this many times better
const double OFF_FEET_FACTOR = 4.0;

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
    const float dt =
        mPerceptions[mPerceptions.size() - 1]->time().now() - mPerceptions[mPerceptions.size() - 2]->time().now();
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

    // every bone in the camera's frame, from this cycle's joint angles
    TBoneTransMap inHead;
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
        model->forwardKinematics(Humanoid::HEAD, TransMatrixf().identity(), angles, inHead);
    }

    const bool wasOnGround = mOnGround;
    mOnGround = !inHead.empty() && placeOnGround(inHead);
    if (mOnGround) {
        if (!wasOnGround && !mGroundInfo.isNone()) {
            // back on the feet: where they stand follows from the camera,
            // roughly
            TransMatrixf sole = mMyVisionMatrix;
            sole.transfer(!mCameraOnGround);
            mGroundPose = localization::groundPoseOf(sole);
            mGroundInfo = localization::PoseInfo::fromSigmas(GROUND_LOST_POSITION, GROUND_LOST_HEADING);
        }
        if (n <= 1)
            mMyGlobalPos = calMyGlobalPosByInte();
        localizeOnGround(v.get(), n);
    }
    if (!mOnGround) {
        // no feet to stand on (lying, falling, or the flags say otherwise):
        // the camera from the flags alone when they fix its rotation, the
        // torso kept as it was otherwise
        if (n < 3 && !inHead.empty() && !mBoneTrans.empty())
            carryTorso(inHead);
        if (n <= 1)
            mMyGlobalPos = calMyGlobalPosByInte();
        if (v && !localization(*v, n) && !inHead.empty() && !mBoneTrans.empty()) {
            // the flags fix no place, but still which way the camera looks:
            // the place carried with the torso, the rotation from the flags
            carryTorso(inHead);
            const std::vector<Vision::FID> flags = staticFlags(*v);
            math::Matrix3x3f R;
            if (flags.size() >= 3 &&
                calcVisionSensorRotation(mMyGlobalPos, *v, flags[0], flags[1], flags[2], R) && isFinite(R))
                mMyVisionMatrix.R() = R;
        }
    }
    mMyFaceDirection = math::atan2Deg(mMyVisionMatrix.o().y(), mMyVisionMatrix.o().x());

    mBoneTrans.clear();
    for (const auto& bone : inHead) {
        TransMatrixf t = mMyVisionMatrix;
        t.transfer(bone.second);
        mBoneTrans[bone.first] = t;
    }

    updateBodyAngles(n);
    updateFeet();
    updateOrigin(n);
}

bool WorldModel::placeOnGround(const TBoneTransMap& inHead)
{
    const Humanoid* model = humanoid();
    const unsigned int lid = model->getBoneId(Humanoid::L_FOOT);
    const unsigned int rid = model->getBoneId(Humanoid::R_FOOT);
    const unsigned int tid = model->getBoneId(Humanoid::TORSO);
    if (!inHead.count(lid) || !inHead.count(rid) || !inHead.count(tid))
        return false;

    // the foot that carries more weight stands for the ground; with no foot
    // touching (the bodies at rest send no pressure) the last one does
    const perception::ForceResistance& frp = lastPerception().forceResistance();
    ESkeleton foot = mGroundFoot;
    const bool left = frp.isTouch(lid), right = frp.isTouch(rid);
    if (left && right)
        foot = frp.feedBack(rid).force.length() > frp.feedBack(lid).force.length() ? Humanoid::R_FOOT
                                                                                   : Humanoid::L_FOOT;
    else if (left)
        foot = Humanoid::L_FOOT;
    else if (right)
        foot = Humanoid::R_FOOT;

    auto soleInHead = [&](ESkeleton f) {
        TransMatrixf t = inHead.find(f == Humanoid::L_FOOT ? lid : rid)->second;
        t.transfer(model->getFootSupportBias(f == Humanoid::L_FOOT));
        return t;
    };
    const TransMatrixf sole = soleInHead(foot);
    if (foot != mGroundFoot) {
        // the weight moves to the other foot: its place on the ground from
        // where the feet stand to each other now
        TransMatrixf moved = localization::groundTransform(mGroundPose);
        moved.transfer(!soleInHead(mGroundFoot));
        moved.transfer(sole);
        mGroundPose = localization::groundPoseOf(moved);
        mGroundFoot = foot;
    }
    mCameraOnGround = !sole;

    // The accelerometer of a body at rest reads the ground's push against
    // gravity: it tells whether the torso is turned as the sole lying flat
    // says. Jolts (and the zero of bodies at rest) say nothing either way.
    TransMatrixf torso = mCameraOnGround;
    torso.transfer(inHead.find(tid)->second);
    const Vector3f up = torso.inverseRotate(Vector3f(0.0f, 0.0f, 1.0f));
    const Vector3f& acc = getMyAccelerometer();
    const float g = acc.length();
    if (!(g > 0.6f * GRAVITY && g < 1.4f * GRAVITY))
        return torso.a().z() > std::cos(MAX_STANDING_TILT * static_cast<float>(math::PI_D / 180.0)) && mOnGround;
    return up.dot(acc) / g > std::cos(MAX_STANDING_TILT * static_cast<float>(math::PI_D / 180.0)) &&
           torso.a().z() > std::cos(MAX_STANDING_TILT * static_cast<float>(math::PI_D / 180.0));
}

float WorldModel::standingCameraHeight()
{
    const Humanoid* model = humanoid();
    if (!model)
        return 0.0f;
    if (model != mStandingModel) {
        robot::humanoid::TJointAngles angles;
        for (const auto& dof : model->getDOFs())
            angles[dof.first] = 0.0f;
        TBoneTransMap inHead;
        model->forwardKinematics(Humanoid::HEAD, TransMatrixf().identity(), angles, inHead);
        const auto foot = inHead.find(model->getBoneId(Humanoid::L_FOOT));
        mStandingCameraHeight = 0.0f;
        if (foot != inHead.end()) {
            TransMatrixf sole = foot->second;
            sole.transfer(model->getFootSupportBias(true));
            mStandingCameraHeight = (!sole).p().z();
        }
        mStandingModel = model;
    }
    return mStandingCameraHeight;
}

void WorldModel::localizeOnGround(const Vision* v, int n)
{
    using localization::FlagSeen;
    using localization::PoseInfo;
    // what was known of the feet, less sure by the time passed
    const float steps = std::max(1.0f, lastStepTime() / sim_step);
    PoseInfo prior =
        mGroundInfo.blurred(GROUND_DRIFT_POSITION * std::sqrt(steps), GROUND_DRIFT_HEADING * std::sqrt(steps));
    std::vector<FlagSeen> flags;
    if (v) {
        for (Vision::FID f : staticFlags(*v)) {
            const FlagSeen s = {Vision::getFlagGlobalPos(f), v->pol(f)};
            if (localization::isFinite(s.pol) && s.pol.x() > 0.0f)
                flags.push_back(s);
        }
    }
    const int count = static_cast<int>(flags.size());
    const double limit = CHI2_PER_READING * 3 * count;

    localization::GroundPose pose = mGroundPose;
    PoseInfo info = prior;
    double chi2 = -1.0;
    if (count > 0 && !prior.isNone())
        chi2 = localization::fitGroundPose(flags.data(), count, mCameraOnGround, mGroundPose, prior, pose, info);
    bool fixed = chi2 >= 0.0 && chi2 <= limit;
    if (!fixed && count >= 2) {
        // nothing known, or the flags disagree with it (the robot was
        // carried away): from the flags alone
        localization::GroundPose fresh;
        PoseInfo freshInfo;
        double c = -1.0;
        if (localization::guessGroundPose(flags.data(), count, mCameraOnGround, fresh))
            c = localization::fitGroundPose(flags.data(), count, mCameraOnGround, fresh, PoseInfo::none(), fresh,
                                            freshInfo);
        if (c >= 0.0 && (c <= limit || chi2 < 0.0 || c < chi2)) {
            if (c > limit && count >= 3) {
                // flags that a camera free of the feet fits far better: the
                // robot does not stand on them
                TransMatrixf camera;
                std::vector<Vector3f> P, l;
                for (const FlagSeen& s : flags) {
                    P.push_back(s.global);
                    l.push_back(Vision::calLocalRelPos(s.pol));
                }
                if (localization::fitPose(P.data(), l.data(), count, camera)) {
                    const double free = localization::readingsChi2(flags.data(), count, camera);
                    if (free <= limit && c > OFF_FEET_FACTOR * free &&
                        localization::isPlausibleCameraHeight(camera.p().z(), standingCameraHeight())) {
                        mOnGround = false;
                        return;
                    }
                }
            }
            pose = fresh;
            info = c <= limit ? freshInfo : freshInfo.blurred(GROUND_LOST_POSITION, GROUND_LOST_HEADING);
            chi2 = c;
            fixed = true;
        }
    }
    if (fixed) {
        mGroundPose = pose;
        mGroundInfo = info;
        if (count >= 2)
            inteFlag = 0;
    } else {
        // flags that fit nothing are left out
        mGroundInfo = prior;
    }
    mMyVisionMatrix = localization::groundTransform(mGroundPose);
    mMyVisionMatrix.transfer(mCameraOnGround);
    mMyGlobalPos = mMyVisionMatrix.p();
}

void WorldModel::carryTorso(const TBoneTransMap& inHead)
{
    // the torso keeps its last place and rotation; the camera turns with
    // the neck
    const Humanoid* model = humanoid();
    const unsigned int tid = model->getBoneId(Humanoid::TORSO);
    const auto torsoNow = inHead.find(tid);
    const auto torsoLast = mBoneTrans.find(tid);
    if (torsoNow == inHead.end() || torsoLast == mBoneTrans.end())
        return;
    TransMatrixf camera = torsoLast->second;
    camera.transfer(!torsoNow->second);
    if (localization::isFinite(camera.p()) && isFinite(camera.R())) {
        mMyVisionMatrix = camera;
        mMyGlobalPos = camera.p();
    }
}

bool WorldModel::localization(const Vision& v, int n)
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
            // a camera where this body cannot hold it: the flags fix nothing
            if (!localization::isPlausibleCameraHeight(pose.p().z(), standingCameraHeight()))
                return false;
            inteFlag = 0;
            mMyGlobalPos = pose.p();
            mMyVisionMatrix = pose;
            return true;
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
    return true;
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

bool WorldModel::calcVisionPositionWithThreeFlags(const Vision& v, Vision::FID fa, Vision::FID fb, Vision::FID fc,
                                                  Vector3f& pos) const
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

bool WorldModel::calcVisionSensorRotation(const Vector3f& myPos, const Vision& v, Vision::FID fa, Vision::FID fb,
                                          Vision::FID fc, math::Matrix3x3f& R) const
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
    // the feet stand where they stood at the last fix: the camera on them
    // with this cycle's posture; without feet on the ground nothing moves
    Vector3f p = mMyVisionMatrix.p();
    if (mOnGround && !mGroundInfo.isNone()) {
        TransMatrixf camera = localization::groundTransform(mGroundPose);
        camera.transfer(mCameraOnGround);
        if (localization::isFinite(camera.p()))
            p = camera.p();
    }
    ++inteFlag;
    return p;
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

const TransMatrixf& WorldModel::getLeftFootTrans() const
{
    return getBoneTrans(Humanoid::L_FOOT);
}

const TransMatrixf& WorldModel::getRightFootTrans() const
{
    return getBoneTrans(Humanoid::R_FOOT);
}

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
        // the posture of a robot on its feet places the torso in every
        // cycle once the feet have been placed; otherwise two flags are
        // needed
        if (std::fabs(t.y()) != 90.0f && (n >= 2 || (mOnGround && !mGroundInfo.isNone())) &&
            (std::fabs(dy) < 50.0f || std::fabs(t.y()) < 45.0f) && localization::isFinite(t)) {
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
    if (model && mMySupportBone != Humanoid::ILLEGAL && (n >= 2 || (mOnGround && !mGroundInfo.isNone()))) {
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

bool WorldModel::isStable() const
{
    return std::fabs(mMyBodyAng.x()) < 20 && std::fabs(mMyBodyAng.y()) < 20;
}

bool WorldModel::isLeftRolling() const
{
    return mMyBodyAng.y() < -20 && getMyGyroRate().length() > 2;
}

bool WorldModel::isLeftRolled() const
{
    return std::fabs(mMyBodyAng.x()) < 45 && mMyBodyAng.y() < -70 && getMyGyroRate().length() < 5;
}

bool WorldModel::isRightRolling() const
{
    return mMyBodyAng.y() > 20 && getMyGyroRate().length() > 2;
}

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

bool WorldModel::isDived() const
{
    return mMyBodyAng.x() < -70 || getMyAccelerometer().y() < -8;
}

bool WorldModel::isDived(AngDeg a) const
{
    return mMyBodyAng.x() < -a;
}

bool WorldModel::isLying() const
{
    const float x = mMyBodyAng.x();
    const float g = getMyGyroRate().x();
    return (20 < x && x < 90 && g > 2) || (x > 90 && g < -2);
}

bool WorldModel::isLied() const
{
    return mMyBodyAng.x() > 70 || getMyAccelerometer().y() > 8;
}

bool WorldModel::isLied(AngDeg a) const
{
    return mMyBodyAng.x() > a;
}

bool WorldModel::isLeftFall() const
{
    return getMyAccelerometer().x() > 8;
}

bool WorldModel::isLeftFall(AngDeg a) const
{
    return mMyBodyAng.y() < -a;
}

bool WorldModel::isRightFall() const
{
    return getMyAccelerometer().x() < -8;
}

bool WorldModel::isRightFall(AngDeg a) const
{
    return mMyBodyAng.y() > a;
}

bool WorldModel::isFall() const
{
    return std::fabs(mMyBodyAng.y()) > 60;
}

} // namespace core
