#include "action/Action.h"

#include <locale>
#include <sstream>

namespace action {

std::ostream& operator<<(std::ostream& os, const Action& act)
{
    return os << act.command();
}

std::string formatNumber(float v)
{
    std::ostringstream ss;
    ss.imbue(std::locale::classic());
    ss << v;
    return ss.str();
}

} // namespace action
