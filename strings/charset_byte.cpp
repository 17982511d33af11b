/*
 * Scans a string byte by byte against a set, one template loop giving the three entry points a
 * leading length or a count.
 */
#include "strings/charset.h"
#include "strings/strings.h"

namespace kx {

namespace {

bool is_member(char c, const char *set) {
    // With an empty set nothing is a member: a span is then 0 and a complement the whole length.
    for (; *set != 0; ++set)
        if (*set == c) return true;
    return false;
}

// One pass over the set per string byte; no table is built from the set.
template <SetScan Use>
size_t scan_set_bytes(const char *str, const char *set) {
    size_t count = 0;
    for (size_t i = 0;; ++i) {
        const char c = str[i];
        if (c == 0) return Use == SetScan::count ? count : i;
        const bool member = is_member(c, set);
        if constexpr (Use == SetScan::span) {
            if (!member) return i;
        } else if constexpr (Use == SetScan::complement) {
            if (member) return i;
        } else {
            // Adds 0 or 1, so a byte repeated in the set counts once: "abca" with "aa" gives 2.
            count += member;
        }
    }
}

}  // namespace

size_t strspn_byte(const char *str, const char *set) { return scan_set_bytes<SetScan::span>(str, set); }
size_t strcspn_byte(const char *str, const char *set) { return scan_set_bytes<SetScan::complement>(str, set); }
size_t count_in_set_byte(const char *str, const char *set) { return scan_set_bytes<SetScan::count>(str, set); }

}  // namespace kx
