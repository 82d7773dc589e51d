/*
 * Checks that parse_sexp turns a small list text into a list node, then frees it.
 */
#include <gtest/gtest.h>
#include <sexp.h>
#include <cstring>

TEST(Build, SfsexpParsesAList)
{
    const char text[] = "(a (b 1) c)";
    sexp_t* s = parse_sexp(const_cast<char*>(text), std::strlen(text));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ty, SEXP_LIST);
    destroy_sexp(s);
}
