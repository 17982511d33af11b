// Random byte strings from small alphabets, so that matches, partial matches
// and bytes 0x80 to 0xFF are frequent.
#pragma once
#include <random>
#include <string>

namespace kxtest {

class StringMaker {
  public:
    explicit StringMaker(uint32_t seed) : rng_(seed) {}

    // One of a few alphabets, so that a string and a needle or set drawn
    // from the same one meet often.
    const std::string &alphabet() {
        static const std::string alphabets[] = {"a",
                                                "ab",
                                                "aAbB",
                                                std::string("a\x80\xff", 3),
                                                "abcdefghijklmnop",
                                                std::string("\x01 AZaz[{@`\x7f\x80\xbf\xc0\xe2\xff", 16)};
        return alphabets[rng_() % (sizeof alphabets / sizeof alphabets[0])];
    }

    // A string of up to max_len bytes over one of the alphabets.
    std::string make(size_t max_len) { return make(max_len, alphabet()); }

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

    // Well-formed UTF-8 of up to max_chars characters of 1 to 4 bytes each,
    // so that sequences cross every block boundary.  chars receives the count.
    std::string make_utf8(size_t max_chars, size_t &chars) {
        static const char *const characters[] = {"h",
                                                 "\x7f",
                                                 "\xc3\xa9",
                                                 "\xdf\xbf",
                                                 "\xe2\x82\xac",
                                                 "\xef\xbf\xbd",
                                                 "\xf0\x9f\x98\x80",
                                                 "\xf4\x8f\xbf\xbf"};
        chars = rng_() % (max_chars + 1);
        std::string s;
        for (size_t i = 0; i < chars; ++i) s += characters[rng_() % (sizeof characters / sizeof characters[0])];
        return s;
    }

    uint32_t next() { return rng_(); }

  private:
    std::mt19937 rng_;
};

}  // namespace kxtest
