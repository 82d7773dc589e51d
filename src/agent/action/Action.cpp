#include "action/Action.h"

#include <charconv>

namespace action {

std::ostream& operator<<(std::ostream& os, const Action& act)
{
    return os << act.command();
}

std::string formatNumber(float v)
{
    // the shortest general form with six significant digits, as printf's
    // "%g" writes it in the "C" locale; the conversion knows no locale
    char text[32];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 6);
    return std::string(text, r.ptr);
}

} // namespace action
