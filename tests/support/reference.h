// Plain references for the string functions: the obvious byte loop for
// each, on zero-terminated strings, written for being plainly right rather
// than fast.  The unit tests, the fuzz cases and the results digest all
// check against these.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string>
#include <utility>

namespace kxtest {

// What plain_strstr gives when the needle does not occur.
constexpr size_t kNotFound = ~size_t(0);

// The difference of the first differing bytes, as unsigned values.
inline int32_t plain_strcmp(const char *a, const char *b) {
    size_t i = 0;
    while (a[i] && a[i] == b[i]) ++i;
    return int32_t(uint8_t(a[i])) - int32_t(uint8_t(b[i]));
}

// As plain_strcmp with A to Z folded to a to z; no other byte folds.
inline int32_t plain_stricmp(const char *a, const char *b) {
    auto fold = [](char c) { return int32_t(c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : uint8_t(c)); };
    size_t i = 0;
    while (a[i] && fold(a[i]) == fold(b[i])) ++i;
    return fold(a[i]) - fold(b[i]);
}

// Index of the first occurrence of needle in haystack, kNotFound for none;
// the empty needle occurs at 0.
inline size_t plain_strstr(const char *haystack, const char *needle) {
    for (size_t at = 0;; ++at) {
        size_t i = 0;
        while (needle[i] && haystack[at + i] == needle[i]) ++i;
        if (!needle[i]) return at;
        if (!haystack[at]) return kNotFound;
    }
}

// The terminator is never a member of the set.
inline bool plain_in_set(char c, const char *set) {
    for (; *set; ++set)
        if (*set == c) return true;
    return false;
}

// Length of the leading run of s whose bytes are in set.
inline size_t plain_strspn(const char *s, const char *set) {
    size_t n = 0;
    while (s[n] && plain_in_set(s[n], set)) ++n;
    return n;
}

// Length of the leading run of s whose bytes are not in set.
inline size_t plain_strcspn(const char *s, const char *set) {
    size_t n = 0;
    while (s[n] && !plain_in_set(s[n], set)) ++n;
    return n;
}

// How many bytes of s are in set.
inline size_t plain_count_in_set(const char *s, const char *set) {
    size_t n = 0;
    for (; *s; ++s) n += plain_in_set(*s, set);
    return n;
}

// s with A to Z made a to z; every other byte as it is.
inline std::string plain_lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s;
}

// s with a to z made A to Z; every other byte as it is.
inline std::string plain_upper(std::string s) {
    for (char &c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
}

inline std::string plain_case(std::string s, bool upper) {
    return upper ? plain_upper(std::move(s)) : plain_lower(std::move(s));
}

// The bytes that are not continuation bytes (0x80 to 0xBF): the number of
// characters in well-formed UTF-8.
inline size_t plain_utf8_count(const char *s) {
    size_t n = 0;
    for (; *s; ++s) n += (uint8_t(*s) & 0xC0) != 0x80;
    return n;
}

}  // namespace kxtest
