#include "core/WorldModel.h"

namespace core {

WorldModel::WorldModel()
    : mLast(new perception::Perception()), mGameTime(0.0f), mSimCycle(0),
      mNowFT(configuration::Formation::FT_HOME)
{
}

bool WorldModel::update(boost::shared_ptr<perception::Perception> p)
{
    if (!p || !(p->time().now() > mLast->time().now())) {
        return false;
    }
    p->update(*mLast);
    mLast = p;
    mGameTime.store(p->gameState().gameTime());
    ++mSimCycle;
    return true;
}

} // namespace core
