#ifndef LORVANE_TESTS_MESSAGE_LISTS_H
#define LORVANE_TESTS_MESSAGE_LISTS_H

// The top-level lists of a server message as texts, to compare the two ways
// the message reader splits a message (shared by the tests and the fuzz
// target).

#include "perception/MessageReader.h"

#include <string>
#include <vector>

namespace message_lists {

/// the tree as text: atoms in angle brackets, lists in parentheses
inline void dump(const sexp_t* s, std::string& out)
{
    for (; s != nullptr; s = s->next) {
        if (s->ty == SEXP_LIST) {
            out += "(";
            dump(s->list, out);
            out += ")";
        } else {
            out += "<";
            out += s->val;
            out += ">";
        }
    }
}

/// every top-level list of a message, read through sfsexp or, with
/// @p tokeniser, through the reader's own tokeniser
inline std::vector<std::string> readAll(const std::string& msg, bool tokeniser)
{
    std::vector<std::string> all;
    perception::MessageReader r(msg, tokeniser);
    while (sexp_t* s = r.next()) {
        if (s->ty == SEXP_LIST) {
            std::string t;
            s->next = nullptr;
            dump(s, t);
            all.push_back(t);
        }
        destroy_sexp(s);
    }
    return all;
}

} // namespace message_lists

#endif
