#ifndef LORVANE_TEMPLATE_H
#define LORVANE_TEMPLATE_H

#include <map>

/*
 * Lookups over std::map that fall back to the last entry (the greatest key)
 * on a miss instead of failing. On an empty map there is no last entry: the
 * lookups then return a value-initialised K or V (a reference to a constant
 * that lives for the whole program).
 *
 * Keys and values are taken as the map's own key_type and mapped_type, so
 * arguments convert to them (a literal for a std::string key, say).
 */

namespace template_detail {
template <class X>
const X& emptyMapFallback()
{
    static const X value{};
    return value;
}
} // namespace template_detail

/// The value stored under the key; on a miss, the value of the greatest key.
template <class K, class V>
const V& getSecondRefByFirstValue(const std::map<K, V>& m, typename std::map<K, V>::key_type key)
{
    typename std::map<K, V>::const_iterator it = m.find(key);
    if (it != m.end())
        return it->second;
    if (m.empty())
        return template_detail::emptyMapFallback<V>();
    return m.rbegin()->second;
}

/// A copy of the value stored under the key; on a miss, of the greatest key's value.
template <class K, class V>
V getSecondValueByFirstRef(const std::map<K, V>& m, const typename std::map<K, V>::key_type& key)
{
    typename std::map<K, V>::const_iterator it = m.find(key);
    if (it != m.end())
        return it->second;
    if (m.empty())
        return V();
    return m.rbegin()->second;
}

/// The first entry in key order whose value equals the given one, or end().
template <class K, class V, class C>
typename std::map<K, V, C>::const_iterator findMapBySecondValue(const std::map<K, V, C>& m,
                                                                typename std::map<K, V, C>::mapped_type value)
{
    typename std::map<K, V, C>::const_iterator it = m.begin();
    for (; it != m.end(); ++it) {
        if (it->second == value)
            break;
    }
    return it;
}

/// The key of the first entry in key order whose value equals the given one;
/// on a miss, the greatest key.
template <class K, class V>
const K& getFirstRefBySecondValue(const std::map<K, V>& m, typename std::map<K, V>::mapped_type value)
{
    typename std::map<K, V>::const_iterator it = findMapBySecondValue(m, value);
    if (it != m.end())
        return it->first;
    if (m.empty())
        return template_detail::emptyMapFallback<K>();
    return m.rbegin()->first;
}

#endif // LORVANE_TEMPLATE_H
