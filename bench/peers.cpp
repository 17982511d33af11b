// The loops a user writes when the C library has no such function.
#include <string.h>

#include "harness.h"

namespace kxb {

__attribute__((noinline)) size_t count_in_set_loop(const char *str, const char *set) {
    bool in[256] = {};
    for (const unsigned char *s = reinterpret_cast<const unsigned char *>(set); *s; ++s) in[*s] = true;
    size_t n = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(str); *p; ++p) n += in[*p];
    return n;
}

__attribute__((noinline)) void tolower_loop(char *str) {
    for (unsigned char *p = reinterpret_cast<unsigned char *>(str); *p; ++p)
        if (unsigned(*p - 'A') < 26u) *p |= 0x20;
}

__attribute__((noinline)) void toupper_loop(char *str) {
    for (unsigned char *p = reinterpret_cast<unsigned char *>(str); *p; ++p)
        if (unsigned(*p - 'a') < 26u) *p &= 0xDF;
}

__attribute__((noinline)) size_t utf8_loop(const char *str) {
    size_t n = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(str); *p; ++p)
        n += (*p & 0xC0) != 0x80;
    return n;
}

}  // namespace kxb
