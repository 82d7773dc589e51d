#ifndef LORVANE_NAMEORDER_H
#define LORVANE_NAMEORDER_H

#include <cstddef>
#include <string_view>

/**
 * The order of std::string (characters compared as unsigned char, a prefix
 * first), for maps whose keys are looked up by the text of a parsed atom
 * without a copy. The names of the tables are a few characters long: a loop
 * over them is cheaper than a call of memcmp for each step of the search.
 */
struct NameLess
{
    using is_transparent = void;

    bool operator()(std::string_view a, std::string_view b) const
    {
        const std::size_t n = a.size() < b.size() ? a.size() : b.size();
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char x = static_cast<unsigned char>(a[i]);
            const unsigned char y = static_cast<unsigned char>(b[i]);
            if (x != y)
                return x < y;
        }
        return a.size() < b.size();
    }
};

#endif
