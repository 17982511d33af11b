// Random byte strings from small alphabets, so that matches, partial matches
// and bytes 0x80 to 0xFF are frequent.
#pragma once
#include <random>
#include <string>

namespace kxtest {

class StringMaker {
  public:
    explicit StringMaker(uint32_t seed) : rng_(seed) {}

    // A string of up to max_len bytes over one of a few alphabets.
    std::string make(size_t max_len) {
        static const std::string alphabets[] = {
            "a", "ab", "aAbB", std::string("a\x80\xff", 3), "abcdefghijklmnop",
            std::string("\x01 AZaz[{@`\x7f\x80\xbf\xc0\xe2\xff", 16)};
        const std::string &alpha = alphabets[rng_() % (sizeof alphabets / sizeof alphabets[0])];
        return make(max_len, alpha);
    }

    std::string make(size_t max_len, const std::string &alpha) {
        std::string s(rng_() % (max_len + 1), ' ');
        for (char &c : s) c = alpha[rng_() % alpha.size()];
        return s;
    }

    // A copy of s changed in at most one place: truncated, extended or with
    // one byte replaced.
    std::string variation(const std::string &s) {
        std::string t = s;
        switch (rng_() % 4) {
        case 0: break;
        case 1: t.resize(rng_() % (s.size() + 1)); break;
        case 2: t += make(20); break;
        default:
            if (!t.empty()) t[rng_() % t.size()] = char(1 + rng_() % 255);
        }
        return t;
    }

    uint32_t next() { return rng_(); }

  private:
    std::mt19937 rng_;
};

}  // namespace kxtest
