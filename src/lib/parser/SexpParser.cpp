#include "parser/SexpParser.h"

#include <boost/lexical_cast.hpp>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <strings.h>
#include <typeinfo>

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

// A plain decimal number, read digit by digit: the significant digits as a
// whole number and the power of ten that scales them.
struct Decimal
{
    bool negative = false;
    std::uint64_t digits = 0; // the significant digits, while they fit
    int count = 0;            // how many significant digits there are
    long exponent = 0;        // the power of ten of the last digit
};

// Reads text that is wholly [sign] digits [. digits] [(e|E) [sign] digits]
// with at least one digit before the exponent and, when there is an
// exponent, one in it. False for any other text.
bool scanDecimal(const char* text, Decimal& d)
{
    const char* c = text;
    if (*c == '+' || *c == '-')
        d.negative = *c++ == '-';
    bool anyDigit = false;
    bool afterPoint = false;
    for (;; ++c) {
        if (*c >= '0' && *c <= '9') {
            anyDigit = true;
            if (d.count > 0 || *c != '0') {
                if (d.count < 19)
                    d.digits = d.digits * 10 + static_cast<unsigned>(*c - '0');
                else if (!afterPoint)
                    ++d.exponent; // a digit too many for the whole number: only its place counts
                ++d.count;
            }
            if (afterPoint && d.count <= 19)
                --d.exponent;
        } else if (*c == '.' && !afterPoint) {
            afterPoint = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return false;
    if (*c == 'e' || *c == 'E') {
        ++c;
        bool negative = false;
        if (*c == '+' || *c == '-')
            negative = *c++ == '-';
        if (!(*c >= '0' && *c <= '9'))
            return false;
        long e = 0;
        for (; *c >= '0' && *c <= '9'; ++c)
            if (e < 100000)
                e = e * 10 + (*c - '0');
        d.exponent += negative ? -e : e;
    }
    return *c == '\0';
}

// Powers of ten that float and double hold exactly.
const float float_pow10[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
const double double_pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The number nearest to a decimal whose digits and power of ten the type
// holds exactly (float: at most 7 digits and powers within +-10; double: 15
// and +-22), in one rounding: one multiplication or division of two exact
// values rounds correctly (SSE arithmetic, no wider intermediate). False
// when the decimal is beyond that.
template <typename T, int Digits, std::size_t Powers>
bool exactValue(const Decimal& d, const T (&pow10)[Powers], T& out)
{
    const long most = static_cast<long>(Powers) - 1;
    if (d.count > Digits || d.exponent < -most || d.exponent > most)
        return false;
    const T m = static_cast<T>(d.digits);
    const T v = d.exponent < 0 ? m / pow10[-d.exponent] : m * pow10[d.exponent];
    out = d.negative ? -v : v;
    return true;
}

// leading number of text like atof, but false when it does not fit a float
bool readFloat(const char* text, float& out)
{
    double v = 0;
    Decimal d;
    if (!scanDecimal(text, d) || !exactValue<double, 15>(d, double_pow10, v)) {
        errno = 0;
        char* end = nullptr;
        v = std::strtod(text, &end);
        if (errno == ERANGE && std::isinf(v))
            return false;
    }
    if (std::isfinite(v) && std::fabs(v) > static_cast<double>(FLT_MAX))
        return false;
    out = static_cast<float>(v);
    return true;
}

// "nan", "nan(...)", "inf" or "infinity" in any case, with an optional sign
bool readInfNan(const char* text, float& out)
{
    const char* c = text;
    const bool negative = *c == '-';
    if (*c == '-' || *c == '+')
        ++c;
    const std::size_t n = std::strlen(c);
    if (n >= 3 && strncasecmp(c, "nan", 3) == 0) {
        if (n != 3 && !(n >= 5 && c[3] == '(' && c[n - 1] == ')'))
            return false;
        out = negative ? -std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::quiet_NaN();
        return true;
    }
    if ((n == 3 && strncasecmp(c, "inf", 3) == 0) || (n == 8 && strncasecmp(c, "infinity", 8) == 0)) {
        out = negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
        return true;
    }
    return false;
}

// The whole text as a float, taking and refusing exactly what
// boost::lexical_cast<float> takes and refuses (a plain decimal number whose
// value is not too large for a float, or one of the spellings of infinity and
// not-a-number), with the same value; throws boost::bad_lexical_cast for
// anything else.
float strictFloat(const char* text)
{
    Decimal d;
    if (!scanDecimal(text, d)) {
        float special = 0;
        if (readInfNan(text, special))
            return special;
        throw boost::bad_lexical_cast(typeid(const char*), typeid(float));
    }
    float v = 0;
    if (exactValue<float, 7>(d, float_pow10, v))
        return v;
    char* end = nullptr;
    v = std::strtof(text, &end);
    if (*end != '\0') // a locale with another decimal point
        return boost::lexical_cast<float>(text);
    if (std::isinf(v))
        throw boost::bad_lexical_cast(typeid(const char*), typeid(float));
    return v;
}

template <typename T>
T strictElement(const char* text)
{
    return boost::lexical_cast<T>(text);
}

template <>
float strictElement<float>(const char* text)
{
    return strictFloat(text);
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

bool SexpParser::parseValue(const sexp_t* sexp, const char*& value)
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
        value[i] = strictElement<Element>(text);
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
