/*
 * Concatenates each held action's command text in insertion order; empty when none.
 */
#include "action/Actions.h"

namespace action {

std::string Actions::command() const
{
    std::string text;
    for (const auto& a : mActs) {
        text += a->command();
    }
    return text;
}

} // namespace action
