// RoundD and RoundF under every rounding mode, out of range, NaN and the
// infinities; the status flags they leave, the trap when invalid is
// unmasked; and which control register each build obeys.
#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cfenv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "korvan.h"
#include "support/emulation.h"
#include "support/fp_control.h"
#include "support/test_seed.h"

namespace {

using namespace kxtest;
constexpr int32_t kIndefinite = INT32_MIN;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Rounding-control field values, the same in both registers.
enum Rc : uint32_t { kNearest = 0, kDown = 1, kUp = 2, kTowardZero = 3 };
uint16_t with_x87_rc(uint16_t cw, Rc rc) { return uint16_t((cw & ~0x0C00u) | rc << 10); }
uint32_t with_sse_rc(uint32_t csr, Rc rc) { return (csr & ~0x6000u) | rc << 13; }

// Every test leaves both control registers and the flags as it found them.
class Rounding : public ::testing::Test {
  protected:
    void SetUp() override {
        cw_ = x87_control();
        if (has_mxcsr()) csr_ = mxcsr();
        ASSERT_EQ(fegetround(), FE_TONEAREST);
    }
    void TearDown() override {
        set_x87_control(cw_);
        if (has_mxcsr()) set_mxcsr(csr_);
        feclearexcept(FE_ALL_EXCEPT);
    }

  private:
    uint16_t cw_ = 0;
    uint32_t csr_ = 0;
};

constexpr int kModes[4] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};
const char *const kModeNames[4] = {"nearest", "down", "up", "toward zero"};

template <typename T>
struct Case {
    T x;
    int32_t nearest, down, up, toward_zero;
};

template <typename T, size_t N, typename Fn>
void expect_in_every_mode(const Case<T> (&table)[N], Fn round) {
    for (int m = 0; m < 4; ++m) {
        ASSERT_EQ(fesetround(kModes[m]), 0);
        for (const Case<T> &c : table) {
            const int32_t want[4] = {c.nearest, c.down, c.up, c.toward_zero};
            EXPECT_EQ(round(c.x), want[m]) << std::to_string(c.x) << " rounded " << kModeNames[m];
        }
    }
    fesetround(FE_TONEAREST);
}

TEST_F(Rounding, DoubleInEveryMode) {
    const Case<double> table[] = {
        {0.0, 0, 0, 0, 0},
        {-0.0, 0, 0, 0, 0},
        {0.5, 0, 0, 1, 0},
        {1.5, 2, 1, 2, 1},
        {2.5, 2, 2, 3, 2},
        {3.5, 4, 3, 4, 3},
        {-2.5, -2, -3, -2, -2},
        {-0.5, 0, -1, 0, 0},
        {0.49999999999999994, 0, 0, 1, 0},
        {2.7, 3, 2, 3, 2},
        {-2.7, -3, -3, -2, -2},
        {4.9406564584124654e-324, 0, 0, 1, 0},  // smallest subnormal
        {-4.9406564584124654e-324, 0, -1, 0, 0},
        {2147483647.0, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        {2147483647.4, INT32_MAX, INT32_MAX, kIndefinite, INT32_MAX},
        {2147483647.5, kIndefinite, INT32_MAX, kIndefinite, INT32_MAX},
        {2147483648.0, kIndefinite, kIndefinite, kIndefinite, kIndefinite},
        {-2147483647.5, INT32_MIN, INT32_MIN, -2147483647, -2147483647},
        {-2147483648.0, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
        // Ties to the even neighbour, which fits; below it nothing fits.
        {-2147483648.5, INT32_MIN, kIndefinite, INT32_MIN, INT32_MIN},
        {-2147483649.0, kIndefinite, kIndefinite, kIndefinite, kIndefinite},
        {1e300, kIndefinite, kIndefinite, kIndefinite, kIndefinite},
        {-1e300, kIndefinite, kIndefinite, kIndefinite, kIndefinite},
        {kNaN, kIndefinite, kIndefinite, kIndefinite, kIndefinite},
        {-kNaN, kIndefinite, kIndefinite, kIndefinite, kIndefinite},
        {kInf, kIndefinite, kIndefinite, kIndefinite, kIndefinite},
        {-kInf, kIndefinite, kIndefinite, kIndefinite, kIndefinite},
    };
    expect_in_every_mode(table, RoundD);
}

TEST_F(Rounding, FloatInEveryMode) {
    const Case<float> table[] = {
        {0.5f, 0, 0, 1, 0},
        {2.5f, 2, 2, 3, 2},
        {3.5f, 4, 3, 4, 3},
        {-2.5f, -2, -3, -2, -2},
        {-0.5f, 0, -1, 0, 0},
        {0.49999997f, 0, 0, 1, 0},  // the float just below 0.5
        {2.7f, 3, 2, 3, 2},
        {-2.7f, -3, -3, -2, -2},
        {8388607.5f, 8388608, 8388607, 8388608, 8388607},
        {1e-45f, 0, 0, 1, 0},  // smallest subnormal
        {2147483520.0f, 2147483520, 2147483520, 2147483520, 2147483520},
        {2147483648.0f, kIndefinite, kIndefinite, kIndefinite, kIndefinite},
        {-2147483648.0f, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
        {-2147483904.0f, kIndefinite, kIndefinite, kIndefinite, kIndefinite},
        {float(kNaN), kIndefinite, kIndefinite, kIndefinite, kIndefinite},
        {float(kInf), kIndefinite, kIndefinite, kIndefinite, kIndefinite},
        {float(-kInf), kIndefinite, kIndefinite, kIndefinite, kIndefinite},
    };
    expect_in_every_mode(table, RoundF);
}

// Against the C library's rounding to integer in the same mode.
TEST_F(Rounding, RandomValuesMatchNearbyint) {
    KXTEST_SEED(seed, 3);
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> wide(-2.2e9, 2.2e9), narrow(-8.0, 8.0);
    auto expected = [](double x) {
        const double r = std::nearbyint(x);
        return r >= -2147483648.0 && r <= 2147483647.0 ? int32_t(r) : kIndefinite;
    };
    for (int m = 0; m < 4; ++m) {
        ASSERT_EQ(fesetround(kModes[m]), 0);
        for (int i = 0; i < 20000; ++i) {
            // Halves and quarters hit the ties; the rest are arbitrary.
            double x = i & 1 ? wide(rng) : narrow(rng);
            if (i % 4 == 2) x = std::round(x * 4) / 4;
            const float f = float(x);
            ASSERT_EQ(RoundD(x), expected(x)) << x << " " << kModeNames[m];
            ASSERT_EQ(RoundF(f), expected(double(f))) << f << " " << kModeNames[m];
        }
    }
}

// The conversion leaves its flags set, as the hardware conversion does.
TEST_F(Rounding, StatusFlagsAreLeftSet) {
    if (kxtest::instrumented()) GTEST_SKIP() << "no floating-point status flags under valgrind";
    feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(RoundD(3.0), 3);
    EXPECT_EQ(fetestexcept(FE_INEXACT | FE_INVALID), 0);
    EXPECT_EQ(RoundD(2.5), 2);
    EXPECT_EQ(fetestexcept(FE_INEXACT | FE_INVALID), FE_INEXACT);
    feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(RoundF(float(kNaN)), kIndefinite);
    EXPECT_NE(fetestexcept(FE_INVALID), 0);
    feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(RoundD(2147483648.0), kIndefinite);
    EXPECT_NE(fetestexcept(FE_INVALID), 0);
}

// With the invalid exception unmasked the conversion traps instead of
// giving the indefinite value; the x87 unit defers the trap to the next
// waiting instruction.  QEMU does not deliver these traps.
#if defined(_WIN32)
// Windows: each conversion in a death-test child, where a vectored exception
// handler names what arrived (korvan32's x87 trap is an invalid operation,
// korvan64's SSE trap the multiple-traps status).
enum TrapExit { kTrapped = 3, kOtherException = 4 };

LONG CALLBACK on_float_trap(EXCEPTION_POINTERS *e) {
    const DWORD code = e->ExceptionRecord->ExceptionCode;
    if (code == EXCEPTION_FLT_INVALID_OPERATION || code == STATUS_FLOAT_MULTIPLE_TRAPS) _exit(kTrapped);
    std::fprintf(stderr, "exception %08lx\n", code);
    _exit(kOtherException);
}

TEST_F(Rounding, UnmaskedInvalidTraps) {
    for (bool single : {false, true}) {
        SCOPED_TRACE(single ? "RoundF" : "RoundD");
        EXPECT_EXIT(
            {
                AddVectoredExceptionHandler(1, on_float_trap);
                if (kX87Build)
                    set_x87_control(uint16_t(x87_control() & ~1u));  // IM
                else
                    set_mxcsr(mxcsr() & ~0x80u);  // IM
                volatile int32_t r = single ? RoundF(float(kNaN)) : RoundD(kNaN);
                asm volatile("fwait" ::: "memory");
                (void)r;
                _exit(0);
            },
            ::testing::ExitedWithCode(kTrapped), "");
    }
}
#else
TEST_F(Rounding, UnmaskedInvalidTraps) {
    if (kxtest::emulated_cpu() || kxtest::instrumented())
        GTEST_SKIP() << "no floating-point traps under QEMU or valgrind";
    for (bool single : {false, true}) {
        std::fflush(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            feenableexcept(FE_INVALID);
            volatile int32_t r = single ? RoundF(float(kNaN)) : RoundD(kNaN);
            asm volatile("fwait" ::: "memory");
            (void)r;
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGFPE)
            << (single ? "RoundF" : "RoundD") << ", status " << status;
    }
}
#endif

// korvan32 obeys only the x87 control word, korvan64 only MXCSR.
TEST_F(Rounding, OnlyKorvan32ObeysTheX87ControlWord) {
    set_x87_control(with_x87_rc(x87_control(), kDown));
    EXPECT_EQ(RoundD(-2.5), kX87Build ? -3 : -2);
    EXPECT_EQ(RoundF(-2.5f), kX87Build ? -3 : -2);
}

TEST_F(Rounding, OnlyKorvan64ObeysMxcsr) {
    if (!has_mxcsr()) GTEST_SKIP() << "no SSE on this processor";
    set_mxcsr(with_sse_rc(mxcsr(), kUp));
    EXPECT_EQ(RoundD(2.5), kX87Build ? 2 : 3);
    EXPECT_EQ(RoundF(2.5f), kX87Build ? 2 : 3);
}

// A double is loaded whole into the x87 unit: the precision control, which
// narrows only arithmetic results, changes nothing.  QEMU narrows the load
// as well, unlike the processors it models.
TEST_F(Rounding, X87PrecisionControlDoesNotNarrowTheValue) {
    if (kX87Build && kxtest::emulated_cpu()) GTEST_SKIP() << "QEMU applies the precision control to FLD";
    set_x87_control(uint16_t(x87_control() & ~0x0300u));  // 24-bit significands
    EXPECT_EQ(RoundD(16777217.0), 16777217);
    EXPECT_EQ(RoundD(2147483647.4), INT32_MAX);
    EXPECT_EQ(RoundD(0.49999999999999994), 0);
}

}  // namespace
