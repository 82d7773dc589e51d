#ifndef LORVANE_PARSER_SEXPPARSER_H
#define LORVANE_PARSER_SEXPPARSER_H

// Typed reading of values out of the nodes of an sfsexp S-expression tree.
//
// Every reader returns true when a value was read and stored, false when not;
// the output is written only on success, except that the multi-atom readers
// keep the elements they converted before they stopped.
//
// Single numbers are read leniently: the leading number of the atom counts and
// text that does not start with one reads as 0. A number too large for its
// type is not read (false). The vector readers are strict: an atom that is
// not wholly a number throws boost::bad_lexical_cast, which callers catch.

#include <sexp.h>

#include <cstring>
#include <string>

#include "math/Matrix.h"
#include "math/TVector.h"

namespace parser {

class SexpParser
{
public:
    /// the atom's text, unchanged
    static bool parseValue(const sexp_t* sexp, std::string& value);
    /// the atom's own text, valid as long as the tree (false for a list or a null node)
    static bool parseValue(const sexp_t* sexp, const char*& value);
    /// leading decimal integer (optional sign); other text reads as 0
    static bool parseValue(const sexp_t* sexp, int& value);
    /// as int, then taken as unsigned (so "-1" gives 4294967295); a text
    /// up to 4294967295 is also read
    static bool parseValue(const sexp_t* sexp, unsigned int& value);
    /// longest leading number; other text reads as 0
    static bool parseValue(const sexp_t* sexp, float& value);
    /// true when the text starts with 't' or 'T'
    static bool parseValue(const sexp_t* sexp, bool& value);

    /// the node and its next two siblings, strictly converted
    static bool parseValue(const sexp_t* sexp, math::Vector3f& value);
    /// the node and its next sibling, strictly converted
    static bool parseValue(const sexp_t* sexp, math::Vector2f& value);
    static bool parseValue(const sexp_t* sexp, math::Vector2i& value);

    /// sixteen numbers: n, o, a and p, each followed by a number that is
    /// skipped (a 4 by 4 homogeneous matrix given column by column)
    static bool parseValue(const sexp_t* sexp, math::TransMatrixf& value);

    /// reads (name value...): true when sexp is a list whose first element is
    /// the atom name and the value after it reads
    template <typename T>
    static bool parseGivenValue(const sexp_t* sexp, const char* name, T& value)
    {
        if (!isList(sexp) || sexp->list == nullptr)
            return false;
        const sexp_t* first = sexp->list;
        if (!isVal(first) || first->val == nullptr || name == nullptr)
            return false;
        if (std::strcmp(first->val, name) != 0)
            return false;
        return parseValue(first->next, value);
    }

    /// the node is an atom (false for a null node)
    static bool isVal(const sexp_t* sexp);
    /// the node is a list (false for a null node)
    static bool isList(const sexp_t* sexp);

private:
    template <typename VEC>
    static bool parseStrict(const sexp_t* sexp, VEC& value);
};

} // namespace parser

#endif
