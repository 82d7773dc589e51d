/*
 * Moves the torso to a fixed position while the feet stay where they stand. The constructor sets
 * standard-stance targets so a preceding leaf can blend into them. The first updateSubTaskList
 * replaces them with the measured torso orientation and the measured foot positions and yaws, then
 * calls targetsChanged.
 */
#include "task/MoveCoM.h"

#include "core/WorldModel.h"
#include "robot/humanoid/Humanoid.h"

namespace task {

using math::TransMatrixf;
using math::Vector3f;
using robot::humanoid::Humanoid;

MoveCoM::MoveCoM(const Vector3f& target, float duration, Task* primary)
    : LowerLimbsMotion(duration, primary), mTarget(target), mIsStarted(false)
{
    // Without a loaded model, both feet sit at x = 0 at height 0.
    float h = 0.0f;
    float f = 0.0f;
    if (const Humanoid* model = Humanoid::loaded()) {
        h = model->getHalfFeetWidth();
        f = model->getMinFootHeight();
    }
    mDesiredFootL.identity();
    mDesiredFootL.p() = Vector3f(-h, 0.0f, f);
    mDesiredFootR.identity();
    mDesiredFootR.p() = Vector3f(h, 0.0f, f);
    mDesiredBody.rotationX(-10.0f);
    mDesiredBody.p() = target;
}

void MoveCoM::updateSubTaskList()
{
    if (!mIsStarted) {
        const core::WorldModel& wm = core::WorldModel::GetSingleton();
        const TransMatrixf toOrigin = !wm.getMyOriginTrans();
        // The ground height from the constructor's foot target puts both feet at the model's
        // minimum foot height.
        const float f = mDesiredFootL.p().z();

        mDesiredBody = toOrigin;
        mDesiredBody.transfer(wm.getBoneTrans(Humanoid::TORSO));
        mDesiredBody.p() = mTarget;

        const Humanoid::ESkeleton feet[2] = {Humanoid::L_FOOT, Humanoid::R_FOOT};
        TransMatrixf* targets[2] = {&mDesiredFootL, &mDesiredFootR};
        for (int i = 0; i < 2; ++i) {
            const TransMatrixf& bone = wm.getBoneTrans(feet[i]);
            TransMatrixf flat;
            // Only the foot's yaw is kept; dropping roll and pitch keeps the foot targets flat on
            // the ground.
            flat.rotationZ(bone.rotatedAngZ());
            flat.p() = bone.p();
            *targets[i] = toOrigin;
            targets[i]->transfer(flat);
            targets[i]->p().z() = f;
        }
        mIsStarted = true;
        // The kept answer for the constructor targets must not be reused for these.
        targetsChanged();
    }
    Task::updateSubTaskList();
}

} // namespace task
