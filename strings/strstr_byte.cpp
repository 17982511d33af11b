#include "strings/strings.h"
#include "strings/two_way.h"

namespace kx {

// A plain scan without skip tables: after a partial match the search goes on
// one byte further with the whole needle, until the verifying has spent its
// budget and the Two-Way search takes over.  The haystack is read up to the
// end of the occurrence or its terminator, the needle up to its terminator.
char *strstr_byte(const char *haystack, const char *needle) {
    const char first = needle[0];
    char *h = const_cast<char *>(haystack);
    if (first == 0) return h;
    if (needle[1] == 0) {
        // One character: no inner loop.
        for (;; ++h) {
            if (*h == first) return h;
            if (*h == 0) return nullptr;
        }
    }
    VerifyBudget budget(haystack);
    for (;; ++h) {
        if (*h == 0) return nullptr;
        if (*h != first) continue;
        // A haystack terminator meets a non-zero needle byte and ends the
        // comparison as a mismatch.
        size_t i = 1;
        while (needle[i] != 0 && h[i] == needle[i]) ++i;
        if (needle[i] == 0) return h;
        if (i > 16 && budget.spend(i - 16, h)) [[unlikely]]
            return two_way_search(h + 1, needle);
    }
}

}  // namespace kx
