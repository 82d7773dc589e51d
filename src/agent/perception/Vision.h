#ifndef PERCEPTION_VISION_H
#define PERCEPTION_VISION_H

// STAND-IN for the vision perception: accepts a See list and stores nothing.
// The vision perception (object tables, polar readings, players) replaces
// this file.

#include "perception/BasicPerception.h"
#include "SoccerDefines.h"

#include <ostream>
#include <string>

namespace perception {

class Vision : public BasicPerception
{
public:
    /** Reads the See list; always true. */
    bool update(const sexp_t*) override { return true; }

    bool isEnoughFlags() const { return false; }
    bool canISeeBall() const { return false; }

    static void setOurTeamName(const std::string&) {}
    static void setupObjectsVision(serversetting::TTeamIndex) {}
};

inline std::ostream& operator<<(std::ostream& os, const Vision&)
{
    return os << "(Vision \n)";
}

} // namespace perception

#endif
