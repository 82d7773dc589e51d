#ifndef LORVANE_PARSER_SEXPHOLDER_H
#define LORVANE_PARSER_SEXPHOLDER_H

// Owners of sfsexp's resources, so that they are freed however a reader ends.

#include <sexp.h>

namespace parser
{

/// owns one expression tree (freed with destroy_sexp)
struct SexpHolder
{
    explicit SexpHolder(sexp_t* s) : sexp(s) {}
    ~SexpHolder() { destroy_sexp(sexp); }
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
