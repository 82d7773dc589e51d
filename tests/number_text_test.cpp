// Numbers to and from text, against the library conversions they stand in
// for: the command number text against the classic-locale stream, the strict
// reader of the vector values against boost::lexical_cast<float> (the same
// texts taken and refused, the same values to the bit) and the lenient reader
// against strtod. Tables of hand-picked cases plus many random ones.

#include <gtest/gtest.h>

#include <sexp.h>

#include <boost/lexical_cast.hpp>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "action/Action.h"
#include "parser/SexpParser.h"

namespace {

// Reference text for formatNumber. The classic locale fixes "." as the decimal point. The stream's
// default format writes six significant digits and switches to exponent form for very large or
// very small values.
std::string streamText(float v)
{
    std::ostringstream ss;
    ss.imbue(std::locale::classic());
    ss << v;
    return ss.str();
}

// Lets tests compare and print exact bits, so 0 and -0 and different NaNs can be told apart;
// memcpy avoids reading the float through an integer pointer.
std::uint32_t bitsOf(float v)
{
    std::uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

// Every 32-bit pattern is a float, so random words give normals, denormals, infinities and NaNs of
// both signs.
float fromBits(std::uint32_t u)
{
    float v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

TEST(NumberText, CommandNumbersAreWrittenAsTheStreamWritesThem)
{
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 1.0f,
                                 -1.0f,
                                 0.1f,
                                 -0.5f,
                                 1e-5f,
                                 1e-4f,
                                 0.0001f,
                                 0.00001234565f,
                                 123456.0f,
                                 123456.5f,
                                 999999.5f,
                                 1000000.0f,
                                 9999995.0f,
                                 1234565.0f,
                                 0.1234565f,
                                 1.0000005f,
                                 2.5e-6f,
                                 3.14159265f,
                                 -2.71828f,
                                 FLT_MAX,
                                 -FLT_MAX,
                                 FLT_MIN,
                                 std::numeric_limits<float>::denorm_min(),
                                 -std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN(),
                                 -std::numeric_limits<float>::quiet_NaN()};
    // joint speeds as the controllers make them, and the rounding edges of six digits
    for (int i = -20000; i <= 20000; ++i) {
        values.push_back(i * 0.001f);
        values.push_back(i * 1.7453292e-4f);
        values.push_back(i * 0.5e-6f);
        values.push_back(i * 12.34565f);
    }
    for (int e = -45; e <= 38; ++e)
        for (float m : {1.0f, 9.999995f, 9.9999949f, 5.0000005f, 1.2345645f, 1.2345655f}) {
            values.push_back(m * std::pow(10.0f, static_cast<float>(e)));
            values.push_back(-m * std::pow(10.0f, static_cast<float>(e)));
        }
    // A fixed seed keeps the random values, and so any failure, the same on each run.
    std::mt19937 random(26);
    for (int i = 0; i < 300000; ++i)
        values.push_back(fromBits(random()));

    int wrong = 0;
    for (float v : values) {
        const std::string want = streamText(v);
        const std::string got = action::formatNumber(v);
        // Every mismatch is counted, but only the first ten are printed.
        if (got != want && ++wrong <= 10)
            ADD_FAILURE() << "bits " << std::hex << bitsOf(v) << ": " << got << " instead of " << want;
    }
    EXPECT_EQ(wrong, 0) << "of " << values.size();
}

/** The strict reader on @p text: false when it refuses it (it throws, as lexical_cast does). */
bool strictRead(const std::string& text, float& v)
{
    // The Vector2f overload reads its values from consecutive atoms, so the text under test is
    // followed by a "0" atom linked as next; only the first value is kept.
    sexp_t* first = new_sexp_atom(text.c_str(), text.size(), SEXP_BASIC);
    sexp_t* second = new_sexp_atom("0", 1, SEXP_BASIC);
    first->next = second;
    math::Vector2f read(0, 0);
    bool ok = true;
    try {
        ok = parser::SexpParser::parseValue(first, read);
    } catch (const boost::bad_lexical_cast&) {
        // A refusal may come as a bad_lexical_cast or as a false return, and both count as
        // refused.
        ok = false;
    }
    destroy_sexp(second);
    // The link is cut before first is destroyed, so the already destroyed second atom is not
    // reached through next.
    first->next = nullptr;
    destroy_sexp(first);
    // v is set even on refusal; sameReading compares values only when both readers read.
    v = read[0];
    return ok;
}

bool lexicalRead(const std::string& text, float& v)
{
    try {
        // lexical_cast takes the text only when all of it is a number, so surrounding spaces and
        // trailing junk are refused.
        v = boost::lexical_cast<float>(text.c_str());
        return true;
    } catch (const boost::bad_lexical_cast&) {
        return false;
    }
}

/** The lenient reader on @p text. */
bool lenientRead(const std::string& text, float& v)
{
    // The float overload reads a single atom.
    sexp_t* atom = new_sexp_atom(text.c_str(), text.size(), SEXP_BASIC);
    const bool ok = parser::SexpParser::parseValue(atom, v);
    destroy_sexp(atom);
    return ok;
}

/** What the lenient reader has always done: strtod's leading number, refused when too large for a float. */
bool strtodRead(const std::string& text, float& v)
{
    // strtod sets errno only on a range error, so errno is cleared first. Overflow past the double
    // range gives ERANGE with an infinite result and is refused. Underflow also sets ERANGE but
    // keeps its tiny or zero value.
    errno = 0;
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    if (errno == ERANGE && std::isinf(d))
        return false;
    // A finite double beyond FLT_MAX is refused too: "3.5e38" reads as a finite double above
    // FLT_MAX. A spelled infinity is not finite and passes through as infinity.
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(FLT_MAX))
        return false;
    // Nothing checks end, so only the leading number counts: "" reads as 0 and "12a" as 12.
    v = static_cast<float>(d);
    return true;
}

/** Both readers agree on @p text: the same answer and, when read, the same bits. */
::testing::AssertionResult sameReading(bool (*reader)(const std::string&, float&),
                                       bool (*reference)(const std::string&, float&), const std::string& text)
{
    float a = 0, b = 0;
    const bool ra = reader(text, a);
    const bool rb = reference(text, b);
    if (ra != rb)
        return ::testing::AssertionFailure() << "\"" << text << "\": " << (ra ? "read" : "refused") << " against "
                                             << (rb ? "read" : "refused");
    // Two NaNs only need the same sign, since their payload bits may differ between readers.
    if (ra && bitsOf(a) != bitsOf(b) && !(std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b)))
        return ::testing::AssertionFailure() << "\"" << text << "\": " << a << " against " << b;
    return ::testing::AssertionSuccess();
}

std::vector<std::string> handPickedTexts()
{
    // The empty text is here on purpose: strtodRead reads it as 0, while lexical_cast refuses it.
    return {"0", "-0", "+0", "0.0", "-0.00", "1", "-1", "+1", "1.", ".5", "-.5", "+.5", "00.50", "1e5", "1E5",
            "1e+5", "1e-5", "-1.5e-3", "2.5E+02", "1.e3", ".5e1", "0.52", "-12.34", "123456789", "1234567.8",
            "16777217", "0.1", "0.3", "3.4028235e38", "3.4028236e38", "3.5e38", "1e39", "-1e39", "1e-38", "1e-45",
            "1e-46", "1e-50", "0.000000000001", "1e99999999999", "1e-99999999999", "123456789012345678901234567890",
            "0.123456789012345678901234567890", "9.99999999e9", "4.9e-324", "",
            // refused by the strict reader
            "-", "+", ".", "-.", "e5", ".e5", "1e", "1e+", "1e-", "1E", "1.5.2", "1-", "1+1", "--1", "+-1", "0x10",
            "0x1p3", " 1", "1 ", "1,5", "1e5e5", "12a", "a12", "1..", "1e5.5",
            // the spellings of infinity and not-a-number
            "inf", "-inf", "+inf", "INF", "Inf", "infinity", "-Infinity", "INFINITY", "infin", "infinityx", "nan",
            "-nan", "NAN", "NaN", "nan()", "nan(123)", "-nan(abc)", "nan(", "nanx", "nan(x", "nanq", "in", "na",
            "+nan", "-"};
}

TEST(NumberText, StrictValuesTakeAndRefuseWhatLexicalCastDoes)
{
    for (const std::string& text : handPickedTexts())
        EXPECT_TRUE(sameReading(strictRead, lexicalRead, text));

    // joint angles and polar readings as the server writes them
    for (int i = -40000; i <= 40000; i += 3) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", i * 0.01);
        ASSERT_TRUE(sameReading(strictRead, lexicalRead, text));
        std::snprintf(text, sizeof text, "%.6g", i * 1.2345678e-3);
        ASSERT_TRUE(sameReading(strictRead, lexicalRead, text));
    }

    // random texts of number characters
    const char alphabet[] = "0123456789012345678901234567890123456789+-..eE";
    // The wild set adds the letters of inf, nan and infinity, parentheses, x and a space. Every
    // fourth text uses it, with a length of 1 to 10; the others have a length of 1 to 16.
    const char special[] = "0123456789+-.eEinfatyINFATY()x ";
    std::mt19937 random(2026);
    int wrong = 0;
    for (int i = 0; i < 200000; ++i) {
        const bool wild = i % 4 == 0;
        const std::size_t len = 1 + random() % (wild ? 10 : 16);
        std::string text;
        for (std::size_t k = 0; k < len; ++k)
            text += wild ? special[random() % (sizeof special - 1)] : alphabet[random() % (sizeof alphabet - 1)];
        const ::testing::AssertionResult same = sameReading(strictRead, lexicalRead, text);
        if (!same && ++wrong <= 10)
            ADD_FAILURE() << same.message();
    }
    EXPECT_EQ(wrong, 0);
}

TEST(NumberText, LenientValuesAreStrtodsLeadingNumber)
{
    for (const std::string& text : handPickedTexts())
        EXPECT_TRUE(sameReading(lenientRead, strtodRead, text));
    for (int i = -40000; i <= 40000; i += 3) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", i * 0.01);
        ASSERT_TRUE(sameReading(lenientRead, strtodRead, text));
        std::snprintf(text, sizeof text, "%.9g", i * 1.2345678e-3);
        ASSERT_TRUE(sameReading(lenientRead, strtodRead, text));
    }
    // Adds x so texts such as "0x1" come up, which strtod reads as hexadecimal.
    const char alphabet[] = "0123456789012345678901234567890123456789+-..eEx";
    std::mt19937 random(7);
    int wrong = 0;
    for (int i = 0; i < 200000; ++i) {
        const std::size_t len = 1 + random() % 20;
        std::string text;
        for (std::size_t k = 0; k < len; ++k)
            text += alphabet[random() % (sizeof alphabet - 1)];
        const ::testing::AssertionResult same = sameReading(lenientRead, strtodRead, text);
        if (!same && ++wrong <= 10)
            ADD_FAILURE() << same.message();
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace
