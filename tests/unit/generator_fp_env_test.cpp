// Every double and interval integer a generator returns is the same under
// every x87 precision control and every rounding mode, x87 and MXCSR, as
// under the defaults: on each path of each generator, and through the
// exports.  The doubles are compared by their bits, so a -0.0 in place of
// 0.0 counts as a difference.
#include <gtest/gtest.h>
#include <stdint.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "korvan.h"
#include "random/mersenne.h"
#include "random/mother.h"
#include "random/sfmt.h"
#include "support/emulation.h"
#include "support/fp_control.h"
#include "unit/generator_paths.h"

namespace {

using namespace kxtest;
constexpr auto kBoth = kx::Paths::kBoth;

// A floating-point environment: x87 precision control (0: 24 bits, 2: 53,
// 3: 64) and rounding control, and MXCSR's rounding control (0 nearest,
// 1 down, 2 up, 3 toward zero in both registers).
struct FpEnv {
    uint32_t precision, x87_rounding, sse_rounding;
};

std::string describe(const FpEnv &e) {
    static const char *const kPrecision[4] = {"24-bit", "?", "53-bit", "64-bit"};
    static const char *const kRounding[4] = {"nearest", "down", "up", "toward zero"};
    return std::string("x87 ") + kPrecision[e.precision] + " " + kRounding[e.x87_rounding] + ", MXCSR " +
           kRounding[e.sse_rounding];
}

std::vector<FpEnv> environments() {
    std::vector<FpEnv> envs;
    for (uint32_t pc : {0u, 2u, 3u})
        for (uint32_t rc = 0; rc < 4; ++rc)
            for (uint32_t sse = 0; sse < (has_mxcsr() ? 4u : 1u); ++sse) envs.push_back({pc, rc, sse});
    return envs;
}

// Runs f under the environment and puts the caller's back.
template <typename F>
void under(const FpEnv &e, F &&f) {
    const uint16_t cw = x87_control();
    const uint32_t csr = has_mxcsr() ? mxcsr() : 0;
    set_x87_control(uint16_t((cw & ~0x0F00u) | e.precision << 8 | e.x87_rounding << 10));
    if (has_mxcsr()) set_mxcsr((csr & ~0x6000u) | e.sse_rounding << 13);
    f();
    set_x87_control(cw);
    if (has_mxcsr()) set_mxcsr(csr);
}

uint64_t bits(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

// What one generator delivers after its seeding, in a fixed mix of calls:
// doubles as bits, interval integers as they are.
using Draws = std::vector<uint64_t>;

struct Source {
    std::string name;
    std::function<Draws()> draw;
};

template <typename Seed, typename Real, typename Interval>
Draws mix(Seed seed, Real real, Interval interval, int n) {
    Draws d;
    d.reserve(size_t(n));
    seed();
    for (int k = 0; k < n; ++k) d.push_back(k % 3 ? bits(real()) : uint64_t(uint32_t(interval(k))));
    return d;
}

// Long enough to cross each generator's regeneration.
constexpr int kDraws = 1500;

std::vector<Source> sources() {
    std::vector<Source> s;
    for (const kxtest::GeneratorPath &p : kxtest::runnable_generator_paths()) {
        const int32_t level = p.level;
        const std::string path = p.name;
        s.push_back({"Mersenne, " + path, [level] {
                         kxtest::RecordBytes<kx::MersenneState> b;
                         void *r = b.at(5);
                         return mix([&] { kx::mersenne_init<kBoth>(r, 4357, level); },
                                    [&] { return kx::mersenne_double<kBoth>(r); },
                                    [&](int k) {
                                        return k % 2 ? kx::mersenne_irandom<kBoth>(r, -1000, 1000)
                                                     : kx::mersenne_irandomx<kBoth>(r, 1, 6);
                                    },
                                    kDraws);
                     }});
        s.push_back({"Mother, " + path, [level] {
                         kxtest::RecordBytes<kx::MotherState> b;
                         void *r = b.at(9);
                         return mix([&] { kx::mother_init<kBoth>(r, 2024, level); },
                                    [&] { return kx::mother_double<kBoth>(r); },
                                    [&](int) { return kx::mother_irandom<kBoth>(r, -7, 7); }, kDraws);
                     }});
        for (int32_t combine : {0, 1})
            s.push_back({"SFMT" + std::string(combine ? " combined, " : ", ") + path, [level, combine] {
                             std::vector<uint8_t> block(kx::kSfmtBlockBytes + 16);
                             void *r = block.data() + 3;
                             return mix([&] { kx::sfmt_seed<kBoth>(r, kx::kSfmtBlockBytes, 99, combine, level); },
                                        [&] { return kx::sfmt_double<kBoth>(r); },
                                        [&](int k) {
                                            return k % 2 ? kx::sfmt_irandom<kBoth>(r, -1000, 1000)
                                                         : kx::sfmt_irandomx<kBoth>(r, 1, 6);
                                        },
                                        kDraws);
                         }});
    }
    s.push_back({"Mersenne exports", [] {
                     return mix([] { MersenneRandomInitD(4357); }, [] { return MersenneRandomD(); },
                                [](int k) { return k % 2 ? MersenneIRandomD(-1000, 1000) : MersenneIRandomXD(1, 6); },
                                kDraws);
                 }});
    s.push_back({"Mother exports", [] {
                     return mix([] { MotherRandomInitD(2024); }, [] { return MotherRandomD(); },
                                [](int) { return MotherIRandomD(-7, 7); }, kDraws);
                 }});
    s.push_back({"SFMT exports", [] {
                     return mix([] { SFMTgenRandomInitD(99, 1); }, [] { return SFMTgenRandomD(); },
                                [](int k) { return k % 2 ? SFMTgenIRandomD(-1000, 1000) : SFMTgenIRandomXD(1, 6); },
                                kDraws);
                 }});
    return s;
}

class GeneratorFpEnv : public ::testing::Test {
  protected:
    void SetUp() override {
        if (kX87Build && kxtest::emulated_cpu())
            GTEST_SKIP() << "QEMU's FLD rounds to the precision control, which hardware does not";
    }
};

TEST_F(GeneratorFpEnv, StreamsIgnoreTheCallersSettings) {
    for (const Source &src : sources()) {
        SCOPED_TRACE(src.name);
        const Draws expected = src.draw();
        for (const FpEnv &e : environments()) {
            Draws got;
            under(e, [&] { got = src.draw(); });
            ASSERT_EQ(got, expected) << describe(e);
        }
    }
}

// The word 0 gives +0.0 (and 1 - 1 rounded toward minus infinity would be
// -0.0): planted as the next word of each generator, on each path.
TEST_F(GeneratorFpEnv, TheZeroWordIsPlusZero) {
    for (const kxtest::GeneratorPath &p : kxtest::runnable_generator_paths()) {
        SCOPED_TRACE(p.name);
        for (const FpEnv &e : environments()) {
            SCOPED_TRACE(describe(e));
            kxtest::RecordInBuffer<kx::MersenneState> mt(p.level);
            kx::mersenne_init<kBoth>(mt.record(), 1, p.level);
            kx::MersenneState &m = mt.state();
            m.out[m.buffer_index & 3] = 0;
            m.dbl[m.buffer_index & 3] = 1.0;

            kxtest::RecordInBuffer<kx::MotherState> mo(p.level);
            kx::mother_init<kBoth>(mo.record(), 1, p.level);
            mo.state().x[3] = 0;
            mo.state().newest = 1.0;

            std::vector<uint8_t> block(kx::kSfmtBlockBytes + 16);
            kx::sfmt_seed<kBoth>(block.data(), kx::kSfmtBlockBytes, 1, 0, p.level);
            kx::SfmtRecord &sf = kx::sfmt_record(block.data());
            sf.w[sf.position / 4] = 0xFFF;  // below the 52 bits the double keeps
            sf.w[sf.position / 4 + 1] = 0;

            double d[3];
            under(e, [&] {
                d[0] = kx::mersenne_double<kBoth>(mt.record());
                d[1] = kx::mother_double<kBoth>(mo.record());
                d[2] = kx::sfmt_double<kBoth>(block.data());
            });
            for (double v : d) EXPECT_EQ(bits(v), 0u);
        }
    }
}

}  // namespace
