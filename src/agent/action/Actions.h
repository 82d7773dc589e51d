#ifndef ACTION_ACTIONS_H
#define ACTION_ACTIONS_H

#include "action/Action.h"

#include <vector>

namespace action {

/** Several actions sent in one frame, in insertion order. */
class Actions : public Action
{
public:
    typedef std::vector<boost::shared_ptr<Action>> TActionPtrs;

    /** Appends @p act; a null pointer is ignored. */
    void add(boost::shared_ptr<Action> act)
    {
        if (act) {
            mActs.push_back(act);
        }
    }

    const TActionPtrs& get() const { return mActs; }

    std::string command() const override;

private:
    TActionPtrs mActs;
};

} // namespace action

#endif
