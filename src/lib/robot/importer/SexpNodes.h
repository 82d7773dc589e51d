#ifndef ROBOT_IMPORTER_SEXPNODES_H
#define ROBOT_IMPORTER_SEXPNODES_H

// Small helpers of the scene file importer over sfsexp nodes.

#include "robot/importer/RSGImporter.h"

#include <sexp.h>

#include <string>

namespace robot {
namespace importer {
namespace sexp_nodes {

// Raises an importer error (the system error text is appended).
[[noreturn]] inline void fail(const std::string& message)
{
    throw RSGImporterException(message, true);
}

inline bool isAtom(const sexp_t* s)
{
    return s != nullptr && s->ty == SEXP_VALUE && s->val != nullptr;
}

inline bool isList(const sexp_t* s)
{
    return s != nullptr && s->ty == SEXP_LIST;
}

// The n-th sibling after node (n = 0: node itself), or null.
inline const sexp_t* nth(const sexp_t* node, unsigned n)
{
    while (node != nullptr && n > 0) {
        node = node->next;
        --n;
    }
    return node;
}

} // namespace sexp_nodes
} // namespace importer
} // namespace robot

#endif // ROBOT_IMPORTER_SEXPNODES_H
