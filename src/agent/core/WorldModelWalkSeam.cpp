// The world model's test seam for the walk: the robot's placement and the
// other players set directly instead of by updates.

#include "core/WorldModel.h"

namespace core {

void WorldModel::setTestOrigin(const math::TransMatrixf& origin)
{
    mMyOriginMatrix = origin;
    mMyWalkDirection = math::normalizeAngle(origin.rotatedAngZ() + 90.0f);
}

void WorldModel::setTestVisionTrans(const math::TransMatrixf& vision)
{
    mMyVisionMatrix = vision;
    mMyFaceDirection = math::atan2Deg(vision.o().y(), vision.o().x());
}

void WorldModel::setTestBoneTrans(ESkeleton part, const math::TransMatrixf& t)
{
    const robot::humanoid::Humanoid* model = humanoid();
    if (model)
        mBoneTrans[model->getBoneId(part)] = t;
}

void WorldModel::setTestPlayers(const TPlayerPosMap& ours, const TPlayerPosMap& opps)
{
    mTeammateGlobalPos = ours;
    mOpponentGlobalPos = opps;
    TPlayerPosMap mates = ours;
    mates.erase(getMyUnum());
    mTeammateMemory.see(mates, mMyVisionMatrix, getSimTime());
    mOpponentMemory.see(opps, mMyVisionMatrix, getSimTime());
}

} // namespace core
