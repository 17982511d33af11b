// The results digest: every exported function run on fixed inputs, folded
// into one 64-bit hash per family of functions.  The same program runs
// natively and on every emulated processor; the digests must agree, so no
// variant, level or path gives a different answer.  Each family is one file
// that registers its part; tests/sweep/CMakeLists.txt lists the files.
// The parts draw their inputs from std::mt19937 (the strings through
// kxtest::StringMaker), whose stream the C++ standard fixes, so they are
// the same in both builds and on every processor; KORVAN_TEST_SEED changes
// their seeds (kxtest::test_seed) in every run alike.
#pragma once
#include <stddef.h>
#include <stdint.h>

namespace kxdigest {

// FNV-1a over the values fed to it, byte by byte, so that the digest does
// not depend on the build's word size.
class Sink {
  public:
    void add(uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            hash_ = (hash_ ^ ((v >> (8 * i)) & 0xFF)) * 0x100000001B3ull;
        }
        ++count_;
    }
    void add_signed(int64_t v) { add(uint64_t(v)); }
    uint64_t hash() const { return hash_; }
    uint64_t count() const { return count_; }

  private:
    uint64_t hash_ = 0xCBF29CE484222325ull;
    uint64_t count_ = 0;
};

// A family's part: feeds the results of its functions to the sink.
// Returns false (after printing why) when a result is plainly wrong, e.g.
// differs from a plain reference, so the sweep names the fault at once.
using PartFn = bool (*)(Sink &);

struct Registration {
    Registration(const char *name, PartFn fn);
};

#define KXDIGEST_PART(name, fn) static const ::kxdigest::Registration kxdigest_part_##name(#name, fn)

}  // namespace kxdigest
