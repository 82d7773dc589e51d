#ifndef LORVANE_TESTS_FUZZ_PERCEPTION_INPUT_H
#define LORVANE_TESTS_FUZZ_PERCEPTION_INPUT_H

// What the message-parser fuzz target checks for one input, shared with the
// unit test that replays the target's saved inputs on every run.

#include "perception/MessageReader.h"
#include "perception/Perception.h"

#include "../message_lists.h"

#include <sstream>
#include <string>

namespace fuzz_input {

/**
 * Parses @p msg into a perception record, takes its rates from an empty
 * one and prints it; false when a message that sfsexp reads is read
 * differently by the tokeniser that takes over for hostile texts.
 */
inline bool perceptionInputHolds(const std::string& msg)
{
    {
        perception::Perception p(msg);
        perception::Perception q;
        q.update(p);
        std::ostringstream text;
        text << p;
    }
    perception::MessageReader plain(msg);
    return !plain.usesSfsexp() || message_lists::readAll(msg, false) == message_lists::readAll(msg, true);
}

} // namespace fuzz_input

#endif
