// The linear-time finish of the substring searches.  Every variant of
// Kx_strstr is a plain scan that verifies each candidate position against
// the needle; on a needle whose beginning recurs all over the haystack
// (half a million 'a' before a 'b', searched for in a million 'a') that is
// quadratic.  Each scan therefore keeps a budget of verifying work and,
// once it is spent, hands the rest of the haystack to the Two-Way search,
// which takes time linear in both lengths whatever the strings hold.
#pragma once
#include <stddef.h>
#include <stdint.h>

namespace kx {

// The first occurrence of needle in the haystack that starts at h, or null:
// Crochemore and Perrin's Two-Way search, with no allocation and a few
// words of state.  The needle is read up to its terminator; the haystack
// byte by byte, never past the end of the occurrence it returns or past its
// terminator, so any variant may call it whatever it may read itself.
char *two_way_search(const char *h, const char *needle);

// What a scan may spend on verifying candidates before it hands over: twice
// the haystack it has scanned, plus a slack that keeps short haystacks and
// a few long near misses on the plain scan.  A scan counts the bytes it
// compares at a candidate beyond the first block (16 bytes for the byte
// variant) and only at candidates that failed; what it pays per candidate
// besides is bounded, and candidates are at most one per haystack byte.  So
// the verifying before the hand-over is at most a few times the haystack,
// and the whole search is linear.  The count is 64 bits wide in both builds:
// it may exceed twice a 32-bit haystack offset.
class VerifyBudget {
  public:
    explicit VerifyBudget(const char *haystack) : haystack_(haystack) {}
    // Counts bytes verified at the failed candidate q; true when the work
    // has passed the budget, and the search should go on by two_way_search
    // from q + 1.
    bool spend(size_t bytes, const char *q) {
        spent_ += bytes;
        return spent_ > 2 * uint64_t(size_t(q - haystack_)) + kSlack;
    }

  private:
    static constexpr uint64_t kSlack = 1024;
    const char *haystack_;
    uint64_t spent_ = 0;
};

}  // namespace kx
