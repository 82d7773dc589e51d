#ifndef PERCEPTION_FORCERESISTANCE_H
#define PERCEPTION_FORCERESISTANCE_H

#include "perception/BasicPerception.h"
#include "math/TVector.h"

#include <map>
#include <ostream>

namespace perception {

/** Foot pressure: (FRP (n NAME) (c X Y Z) (f X Y Z)), only for feet with a contact. */
class ForceResistance : public BasicPerception
{
public:
    struct FeedBack
    {
        math::Vector3f pos;   ///< centre of pressure (c)
        math::Vector3f force; ///< force vector (f)
    };
    typedef std::map<unsigned int, FeedBack> TValMap;

    bool update(const sexp_t* sexp) override;

    /** The record holds a reading for foot sensor @p id. */
    bool isTouch(unsigned int id) const { return mVals.count(id) != 0; }

    /** The record holds readings for more than one foot sensor. */
    bool isDoubleSupport() const { return mVals.size() > 1; }

    /** The reading of @p id; only after isTouch(id). */
    const FeedBack& feedBack(unsigned int id) const { return mVals.find(id)->second; }

    const TValMap& vals() const { return mVals; }

private:
    TValMap mVals;
};

std::ostream& operator<<(std::ostream& os, const ForceResistance& f);

} // namespace perception

#endif
