#ifndef LORVANE_PARSER_SEXPHOLDER_H
#define LORVANE_PARSER_SEXPHOLDER_H

// Owners of sfsexp's resources, so that they are freed however a reader ends.

#include <sexp.h>

#include <vector>

namespace parser {

/**
 * Frees a parsed tree without recursion: sfsexp's own destroy_sexp recurses
 * along every list, which a long or deeply nested list (a hostile file)
 * turns into a stack overflow.
 */
inline void destroyTree(sexp_t* s)
{
    // one list of the nodes still to free per thread, kept from tree to tree
    // (a message's every list is freed through here)
    thread_local std::vector<sexp_t*> todo;
    todo.clear();
    todo.push_back(s);
    while (!todo.empty()) {
        sexp_t* n = todo.back();
        todo.pop_back();
        if (n == nullptr)
            continue;
        if (n->ty == SEXP_LIST) {
            todo.push_back(n->list);
            n->list = nullptr;
        }
        todo.push_back(n->next);
        n->next = nullptr;
        if (n->ty == SEXP_VALUE && n->aty == SEXP_BINARY) {
            destroy_sexp(n); // frees the binary data too
        } else {
            sexp_t_deallocate(n); // frees an atom's text and pools the node, as destroy_sexp would
        }
    }
}

/// owns one expression tree (freed with destroyTree)
struct SexpHolder
{
    explicit SexpHolder(sexp_t* s = nullptr) : sexp(s) {}
    ~SexpHolder() { destroyTree(sexp); }
    SexpHolder(const SexpHolder&) = delete;
    SexpHolder& operator=(const SexpHolder&) = delete;
    sexp_t* sexp;
};

/// owns one parse continuation; a null one is allowed
struct ContinuationHolder
{
    explicit ContinuationHolder(pcont_t* c) : cont(c) {}
    ~ContinuationHolder()
    {
        if (cont != nullptr)
            destroy_continuation(cont);
    }
    ContinuationHolder(const ContinuationHolder&) = delete;
    ContinuationHolder& operator=(const ContinuationHolder&) = delete;
    pcont_t* cont;
};

} // namespace parser

#endif
