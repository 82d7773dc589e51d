#include "parser/SexpParser.h"

#include <boost/lexical_cast.hpp>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace parser {

namespace {

// the text of an atom node, or null for a missing node, a list, or an atom
// that carries no text
const char* atomText(const sexp_t* sexp)
{
    if (sexp == nullptr || sexp->ty != SEXP_VALUE)
        return nullptr;
    return sexp->val;
}

// leading decimal integer of text like atoi, but without overflow: false
// when the number does not fit into [lo, hi]
bool readInteger(const char* text, long long lo, long long hi, long long& out)
{
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (errno == ERANGE || v < lo || v > hi)
        return false;
    out = v; // 0 when the text holds no number
    return true;
}

// leading number of text like atof, but false when it does not fit a float
bool readFloat(const char* text, float& out)
{
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (errno == ERANGE && std::isinf(v))
        return false;
    if (std::isfinite(v) && std::fabs(v) > static_cast<double>(FLT_MAX))
        return false;
    out = static_cast<float>(v);
    return true;
}

} // namespace

bool SexpParser::isVal(const sexp_t* sexp)
{
    return sexp != nullptr && sexp->ty == SEXP_VALUE;
}

bool SexpParser::isList(const sexp_t* sexp)
{
    return sexp != nullptr && sexp->ty == SEXP_LIST;
}

bool SexpParser::parseValue(const sexp_t* sexp, std::string& value)
{
    const char* text = atomText(sexp);
    if (text == nullptr)
        return false;
    value = text;
    return true;
}

bool SexpParser::parseValue(const sexp_t* sexp, int& value)
{
    const char* text = atomText(sexp);
    long long v = 0;
    if (text == nullptr || !readInteger(text, INT_MIN, INT_MAX, v))
        return false;
    value = static_cast<int>(v);
    return true;
}

bool SexpParser::parseValue(const sexp_t* sexp, unsigned int& value)
{
    const char* text = atomText(sexp);
    long long v = 0;
    if (text == nullptr || !readInteger(text, INT_MIN, UINT_MAX, v))
        return false;
    value = static_cast<unsigned int>(v); // a negative number wraps around
    return true;
}

bool SexpParser::parseValue(const sexp_t* sexp, float& value)
{
    const char* text = atomText(sexp);
    float v = 0;
    if (text == nullptr || !readFloat(text, v))
        return false;
    value = v;
    return true;
}

bool SexpParser::parseValue(const sexp_t* sexp, bool& value)
{
    const char* text = atomText(sexp);
    if (text == nullptr)
        return false;
    value = (text[0] == 't' || text[0] == 'T');
    return true;
}

template <typename VEC>
bool SexpParser::parseStrict(const sexp_t* sexp, VEC& value)
{
    typedef typename VEC::value_type Element;
    for (std::size_t i = 0; i < VEC::size; ++i) {
        const char* text = atomText(sexp);
        if (text == nullptr)
            return false;
        value[i] = boost::lexical_cast<Element>(text);
        sexp = sexp->next;
    }
    return true;
}

bool SexpParser::parseValue(const sexp_t* sexp, math::Vector3f& value)
{
    return parseStrict(sexp, value);
}

bool SexpParser::parseValue(const sexp_t* sexp, math::Vector2f& value)
{
    return parseStrict(sexp, value);
}

bool SexpParser::parseValue(const sexp_t* sexp, math::Vector2i& value)
{
    return parseStrict(sexp, value);
}

bool SexpParser::parseValue(const sexp_t* sexp, math::TransMatrixf& value)
{
    for (std::size_t g = 0; g < 4; ++g) {
        math::Vector3f& target = value[g]; // n, o, a, then p
        for (std::size_t k = 0; k < 4; ++k) {
            const char* text = atomText(sexp);
            if (text == nullptr)
                return false;
            if (k < 3) {
                float v = 0;
                if (!readFloat(text, v))
                    return false;
                target[k] = v;
            }
            sexp = sexp->next;
        }
    }
    return true;
}

} // namespace parser
