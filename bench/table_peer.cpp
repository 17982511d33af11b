// A set count as a user writes it: a 256-entry table of the set, then one
// lookup per byte.
#include "peer.h"

namespace {

size_t count(const char *str, const char *set) {
    bool in[256] = {};
    for (const unsigned char *s = reinterpret_cast<const unsigned char *>(set); *s; ++s) in[*s] = true;
    size_t n = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(str); *p; ++p) n += in[*p];
    return n;
}

}  // namespace

KXB_PEER_EXPORT = {.name = "256-entry table loop", .flags = KXB_FLAGS, .count = count};
