// Division by a prepared divisor against the hardware division: the records
// field by field, edge and random dividends through the exports, random
// divisors, exhaustive sweeps of hard divisors, and the divisor outside the
// domain.
#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "arith/divide.h"
#include "korvan.h"
#include "support/emulation.h"
#include "support/test_seed.h"

namespace {

static_assert(sizeof(DivisorI32) == 8 && alignof(DivisorI32) == 4);
static_assert(sizeof(DivisorU32) == 8 && alignof(DivisorU32) == 4);
static_assert(offsetof(DivisorU32, shift1) == 4 && offsetof(DivisorU32, shift2) == 5);

constexpr uint32_t kTwo31 = 0x80000000u;

DivisorI32 signed_record(int32_t d) {
    DivisorI32 rec;
    setdivisori32(&rec, d);
    return rec;
}

DivisorU32 unsigned_record(uint32_t d) {
    DivisorU32 rec;
    setdivisoru32(&rec, d);
    return rec;
}

// The second word of the unsigned record as one 32-bit word.
uint32_t shift_word(const DivisorU32 &rec) {
    uint32_t w;
    std::memcpy(&w, &rec.shift1, sizeof w);
    return w;
}

// Counts mismatches and reports the first few, so that a broken divisor does
// not flood the log.
class Mismatches {
  public:
    template <typename T>
    void check(uint32_t d, T x, T got, T want) {
        if (got == want) return;
        if (++count_ <= 8) ADD_FAILURE() << "d=" << d << " x=" << x << ": got " << got << ", want " << want;
    }
    ~Mismatches() { EXPECT_EQ(count_, 0u) << "mismatching quotients"; }

  private:
    unsigned count_ = 0;
};

TEST(DivideFixed, RecordsOfKnownDivisors) {
    const struct {
        uint32_t d;
        bool has_signed;
        uint32_t i_multiplier;
        int32_t i_shift;
        uint32_t u_multiplier;
        uint8_t shift1, shift2;
    } table[] = {
        {1, true, 0x00000001, 0, 0x00000001, 0, 0},
        {2, true, 0x80000001, 0, 0x00000001, 1, 0},
        {3, true, 0xAAAAAAAB, 1, 0x55555556, 1, 1},
        {7, true, 0x92492493, 2, 0x24924925, 1, 2},
        {10, true, 0xCCCCCCCD, 3, 0x9999999A, 1, 3},
        {641, true, 0xCC7B0200, 9, 0x98F603FF, 1, 9},
        {kTwo31 - 1, true, 0x80000002, 30, 0x00000003, 1, 30},
        {kTwo31, false, 0, 0, 0x00000001, 1, 30},
        {kTwo31 + 1, false, 0, 0, 0xFFFFFFFD, 1, 31},
        {0xFFFFFFFF, false, 0, 0, 0x00000002, 1, 31},
    };
    for (const auto &row : table) {
        SCOPED_TRACE("d=" + std::to_string(row.d));
        if (row.has_signed) {
            const DivisorI32 s = signed_record(int32_t(row.d));
            EXPECT_EQ(uint32_t(s.multiplier), row.i_multiplier);
            EXPECT_EQ(s.shift, row.i_shift);
        }
        const DivisorU32 u = unsigned_record(row.d);
        EXPECT_EQ(u.multiplier, row.u_multiplier);
        EXPECT_EQ(u.shift1, row.shift1);
        EXPECT_EQ(u.shift2, row.shift2);
        EXPECT_EQ(u.reserved[0], 0);
        EXPECT_EQ(u.reserved[1], 0);
        EXPECT_EQ(shift_word(u), row.shift1 + 256u * row.shift2);
    }
}

// Every byte of the record is written, whatever the memory held before.
TEST(DivideFixed, SetUpWritesTheWholeRecord) {
    for (uint32_t d : {1u, 2u, 7u, kTwo31, 0xFFFFFFFFu}) {
        DivisorU32 u;
        std::memset(&u, 0xA5, sizeof u);
        setdivisoru32(&u, d);
        EXPECT_EQ(u.reserved[0], 0);
        EXPECT_EQ(u.reserved[1], 0);
        EXPECT_EQ(shift_word(u) >> 16, 0u);
    }
}

// A record nobody prepared is not refused: zero-filled (a static one, or
// calloc's), the unsigned record divides by 1, the signed one gives the
// dividend for x >= 0 and x + 1 below (its sign correction with no
// multiplier to correct).  The README's misuse section says so.
TEST(DivideFixed, ZeroFilledRecordsAreQuietlyWrong) {
    const DivisorU32 u = {};
    const DivisorI32 s = {};
    for (int32_t x : {0, 1, 7, 1000, INT32_MAX, -1, -7, INT32_MIN}) {
        EXPECT_EQ(dividefixedu32(&u, uint32_t(x)), uint32_t(x)) << x;
        EXPECT_EQ(dividefixedi32(&s, x), x < 0 ? x + 1 : x) << x;
    }
}

TEST(DivideFixed, KnownQuotients) {
    const struct {
        int32_t d, x, q;
    } signed_cases[] = {
        {2, -7, -3},
        {2, INT32_MIN, -(1 << 30)},
        {7, -6, 0},
        {7, -7, -1},
        {7, -8, -1},
        {7, INT32_MIN, -306783378},
        {7, INT32_MAX, 306783378},
        {1, INT32_MIN, INT32_MIN},
        {1, INT32_MAX, INT32_MAX},
        {1, -1, -1},
        {2, -1, 0},
        {INT32_MAX, -1, 0},
        {INT32_MAX, INT32_MIN, -1},
        {INT32_MAX, INT32_MIN + 1, -1},
        {INT32_MAX, INT32_MAX, 1},
        {3, 0, 0},
    };
    for (const auto &c : signed_cases) {
        const DivisorI32 rec = signed_record(c.d);
        EXPECT_EQ(dividefixedi32(&rec, c.x), c.q) << c.x << " / " << c.d;
    }
    const struct {
        uint32_t d, x, q;
    } unsigned_cases[] = {
        {0xFFFFFFFF, 0xFFFFFFFF, 1}, {0xFFFFFFFF, 0xFFFFFFFE, 0},
        {7, 0xFFFFFFFF, 613566756},  {kTwo31, kTwo31, 1},
        {kTwo31, 0xFFFFFFFF, 1},     {kTwo31, kTwo31 - 1, 0},
        {kTwo31 + 1, 0xFFFFFFFF, 1}, {kTwo31 + 1, kTwo31, 0},
        {1, 0xFFFFFFFF, 0xFFFFFFFF}, {3, 0, 0},
    };
    for (const auto &c : unsigned_cases) {
        const DivisorU32 rec = unsigned_record(c.d);
        EXPECT_EQ(dividefixedu32(&rec, c.x), c.q) << c.x << " / " << c.d;
    }
}

// The table's divisors, every power of two and its neighbours, the factors
// of 2^32 + 1 and 2^32 - 1 (641, 6700417; 3, 5, 17, 257, 65537), decimal
// favourites and bit patterns.
std::vector<uint32_t> edge_divisors() {
    std::vector<uint32_t> out = {1,       2,          3,          5,          6,          7,
                                 10,      11,         13,         25,         100,        125,
                                 641,     1000,       6700417,    0x55555555, 0xAAAAAAAA, 0xFFFF,
                                 0x10001, 1000000007, 0xCCCCCCCD, kTwo31 + 1, 0xFFFFFFFE, 0xFFFFFFFF};
    for (unsigned k = 0; k < 32; ++k) {
        const uint32_t p = 1u << k;
        out.insert(out.end(), {p - 1, p, p + 1});
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    if (out.front() == 0) out.erase(out.begin());
    return out;
}

std::vector<uint32_t> edge_unsigned_dividends(uint32_t d) {
    const uint32_t top = 0xFFFFFFFFu / d * d;  // largest multiple
    std::vector<uint32_t> out = {0,           1,          2,      d - 1,      d,          d + 1,     2 * d - 1,
                                 2 * d,       2 * d + 1,  3 * d,  top - 1,    top,        top + 1,   top - d,
                                 top - d + 1, kTwo31 - 1, kTwo31, kTwo31 + 1, 0xFFFFFFFE, 0xFFFFFFFF};
    for (unsigned k = 0; k < 32; ++k) out.insert(out.end(), {(1u << k) - 1, 1u << k, (1u << k) + 1});
    return out;
}

std::vector<int32_t> edge_signed_dividends(int32_t divisor) {
    const int64_t d = divisor, m = INT32_MAX / d * d;  // largest positive multiple
    const int64_t raw[] = {0,     1, 2,     d - 1, d,         d + 1,         2 * d - 1,     2 * d,     2 * d + 1,
                           m - 1, m, m + 1, m - d, INT32_MAX, INT32_MAX - 1, INT32_MIN + 1, INT32_MIN, -m - d};
    std::vector<int32_t> out;
    for (int64_t v : raw)
        for (int64_t s : {v, -v, -v - 1, -v + 1})
            if (s >= INT32_MIN && s <= INT32_MAX) out.push_back(int32_t(s));
    for (unsigned k = 0; k < 31; ++k)
        for (int64_t p : {int64_t(1) << k, -(int64_t(1) << k)})
            out.insert(out.end(), {int32_t(p - 1), int32_t(p), int32_t(p + 1)});
    return out;
}

// Uniform dividends and dividends next to a multiple of d, in equal parts.
uint32_t random_dividend(std::mt19937 &rng, uint32_t d) {
    const uint32_t pick = rng();
    if (pick & 1) return rng();
    const uint64_t q = rng() % (uint64_t(0xFFFFFFFFu / d) + 1);
    return uint32_t(q * d + (pick >> 1) % 3 - 1);
}

int32_t random_dividend(std::mt19937 &rng, int32_t d) {
    const uint32_t pick = rng();
    if (pick & 1) return int32_t(rng());
    const int64_t qmax = INT32_MAX / d;
    const int64_t q = int64_t(rng() % uint64_t(2 * qmax + 1)) - qmax;
    const int64_t x = q * d + int64_t((pick >> 1) % 3) - 1;
    return int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX));
}

TEST(DivideFixed, EdgeAndRandomDividendsMatchHardwareDivision) {
    KXTEST_SEED(seed, 641);
    std::mt19937 rng(seed);
    const unsigned random_per_divisor = kxtest::iterations(4000);
    Mismatches bad;
    for (uint32_t d : edge_divisors()) {
        const DivisorU32 u = unsigned_record(d);
        for (uint32_t x : edge_unsigned_dividends(d)) bad.check(d, x, dividefixedu32(&u, x), x / d);
        for (unsigned i = 0; i < random_per_divisor; ++i) {
            const uint32_t x = random_dividend(rng, d);
            bad.check(d, x, dividefixedu32(&u, x), x / d);
        }
        if (d > uint32_t(INT32_MAX)) continue;
        const int32_t sd = int32_t(d);
        const DivisorI32 s = signed_record(sd);
        for (int32_t x : edge_signed_dividends(sd)) bad.check(d, x, dividefixedi32(&s, x), x / sd);
        for (unsigned i = 0; i < random_per_divisor; ++i) {
            const int32_t x = random_dividend(rng, sd);
            bad.check(d, x, dividefixedi32(&s, x), x / sd);
        }
    }
}

// Divisors of every magnitude (a random bit length, then random bits), each
// with edge and random dividends; the record fields stay in their ranges.
TEST(DivideFixed, RandomDivisorsMatchHardwareDivision) {
    KXTEST_SEED(seed, 2027);
    std::mt19937 rng(seed);
    const unsigned divisors = kxtest::iterations(20000);
    Mismatches bad;
    for (unsigned n = 0; n < divisors; ++n) {
        const unsigned bits = 1 + rng() % 32;
        const uint32_t top = 1u << (bits - 1);
        const uint32_t d = top | (rng() & (top - 1));

        const DivisorU32 u = unsigned_record(d);
        ASSERT_LE(u.shift1, 1) << d;
        ASSERT_LE(u.shift2, 31) << d;
        ASSERT_EQ(shift_word(u) >> 16, 0u) << d;
        for (uint32_t x : {0u, d - 1, d, 0xFFFFFFFFu}) bad.check(d, x, dividefixedu32(&u, x), x / d);
        for (unsigned i = 0; i < 200; ++i) {
            const uint32_t x = random_dividend(rng, d);
            bad.check(d, x, dividefixedu32(&u, x), x / d);
        }

        if (d > uint32_t(INT32_MAX)) continue;
        const int32_t sd = int32_t(d);
        const DivisorI32 s = signed_record(sd);
        ASSERT_GE(s.shift, 0) << d;
        ASSERT_LE(s.shift, 30) << d;
        if (d > 1) {
            ASSERT_GE(uint32_t(s.multiplier), kTwo31 + 1) << d;
        }
        for (int32_t x : {0, -1, 1, sd, -sd, INT32_MIN, INT32_MAX}) bad.check(d, x, dividefixedi32(&s, x), x / sd);
        for (unsigned i = 0; i < 200; ++i) {
            const int32_t x = random_dividend(rng, sd);
            bad.check(d, x, dividefixedi32(&s, x), x / sd);
        }
    }
}

// Every dividend, for divisors whose magic numbers are least exact.  The
// sweep runs the kernels that the exports are made of, inline, over runs of
// dividends that share one quotient (for truncation: [qd, qd + d - 1] above
// zero, [qd - d + 1, qd] below, [1 - d, d - 1] for 0), so that the check is
// one comparison with the run's quotient.  Dividends are held as int64_t
// values of Int; returns the first wrong one in [first, last], or last + 1.
template <typename Rec, typename Int>
int64_t first_wrong_dividend(const Rec &rec, Int d, int64_t first, int64_t last) {
    Int q = Int(first) / d;
    for (int64_t x = first; x <= last; ++q) {
        const int64_t run_last = std::min(last, q < 0 ? int64_t(q) * d : int64_t(q) * d + d - 1);
        const uint32_t base = uint32_t(x), count = uint32_t(run_last - x + 1);
        uint32_t wrong = 0;
        for (uint32_t k = 0; k < count; ++k) wrong |= uint32_t(kx::divide(rec, Int(base + k)) ^ q);
        if (wrong)
            for (uint32_t k = 0;; ++k)
                if (kx::divide(rec, Int(base + k)) != q) return x + k;
        x = run_last + 1;
    }
    return last + 1;
}

template <typename Rec, typename Int>
void sweep_all_dividends(const Rec &rec, Int d) {
    const int64_t lowest = std::numeric_limits<Int>::min(), highest = std::numeric_limits<Int>::max();
    const unsigned threads = std::max(2u, std::min(16u, std::thread::hardware_concurrency()));
    const int64_t span = (highest - lowest + 1) / threads;
    std::vector<int64_t> wrong(threads);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        const int64_t first = lowest + t * span, last = t + 1 == threads ? highest : first + span - 1;
        pool.emplace_back([&, t, first, last] {
            const int64_t found = first_wrong_dividend(rec, d, first, last);
            wrong[t] = found <= last ? found : highest + 1;
        });
    }
    for (auto &th : pool) th.join();
    for (int64_t found : wrong) {
        if (found > highest) continue;
        const Int x = Int(found);
        ADD_FAILURE() << "d=" << d << " x=" << x << ": got " << kx::divide(rec, x) << ", want " << x / d;
    }
}

TEST(DivideFixed, EveryDividendForHardDivisors) {
    if (kxtest::slow_runner()) GTEST_SKIP() << "native sweep only";
    for (uint32_t d : {7u, 641u, kTwo31 - 1, kTwo31 + 1, 0xFFFFFFFFu}) {
        SCOPED_TRACE("d=" + std::to_string(d));
        sweep_all_dividends(unsigned_record(d), d);
        if (d <= uint32_t(INT32_MAX)) sweep_all_dividends(signed_record(int32_t(d)), int32_t(d));
    }
}

// A divisor outside the domain faults like a division by zero, before the
// record is written.  In a forked child, the SIGFPE handler checks that the
// fault is an integer divide error and that the record still holds its
// pattern, then restores the default action and returns, so that the
// repeated division kills the child by SIGFPE.
const unsigned char kPattern[8] = {0x5A, 0xC3, 0x96, 0x3C, 0xA5, 0x69, 0x0F, 0xF0};
alignas(4) unsigned char g_record[8];

#if defined(_WIN32)
// Windows: the set-up runs in a death-test child, where a vectored exception
// handler checks the fault and the record and ends the child with what it saw.
enum ChildExit { kDivideError = 3, kReturned = 10, kNotDivideError = 11, kRecordWritten = 12 };

LONG CALLBACK check_on_divide_error(EXCEPTION_POINTERS *e) {
    if (e->ExceptionRecord->ExceptionCode != EXCEPTION_INT_DIVIDE_BY_ZERO) {
        std::fprintf(stderr, "exception %08lx, not an integer divide error\n", e->ExceptionRecord->ExceptionCode);
        _exit(kNotDivideError);
    }
    if (std::memcmp(g_record, kPattern, sizeof kPattern) != 0) {
        std::fprintf(stderr, "the record was written before the fault\n");
        _exit(kRecordWritten);
    }
    _exit(kDivideError);
}

template <typename SetUp>
void expect_divide_error(SetUp set_up) {
    EXPECT_EXIT(
        {
            std::memcpy(g_record, kPattern, sizeof kPattern);
            AddVectoredExceptionHandler(1, check_on_divide_error);
            set_up();
            std::fprintf(stderr, "the set-up returned\n");
            _exit(kReturned);
        },
        ::testing::ExitedWithCode(kDivideError), "");
}
#else
enum ChildExit { kReturned = 10, kNotDivideError = 11, kRecordWritten = 12 };

void check_on_divide_error(int, siginfo_t *info, void *) {
    if (info->si_code != FPE_INTDIV) _exit(kNotDivideError);
    if (std::memcmp(g_record, kPattern, sizeof kPattern) != 0) _exit(kRecordWritten);
    signal(SIGFPE, SIG_DFL);
}

template <typename SetUp>
void expect_divide_error(SetUp set_up) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::memcpy(g_record, kPattern, sizeof kPattern);
        struct sigaction sa = {};
        sa.sa_sigaction = check_on_divide_error;
        sa.sa_flags = SA_SIGINFO;
        sigaction(SIGFPE, &sa, nullptr);
        set_up();
        _exit(kReturned);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (WIFSIGNALED(status)) {
        EXPECT_EQ(WTERMSIG(status), SIGFPE) << strsignal(WTERMSIG(status));
        return;
    }
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    switch (WEXITSTATUS(status)) {
    case kReturned: ADD_FAILURE() << "the set-up returned"; break;
    case kNotDivideError: ADD_FAILURE() << "SIGFPE, but not an integer divide error"; break;
    case kRecordWritten: ADD_FAILURE() << "the record was written before the fault"; break;
    default: ADD_FAILURE() << "child exited with " << WEXITSTATUS(status);
    }
}
#endif

TEST(DivideFixed, DivisorOutsideTheDomainRaisesDivideError) {
    for (int32_t d : {0, -1, -7, INT32_MIN}) {
        SCOPED_TRACE("signed d=" + std::to_string(d));
        expect_divide_error([d] { setdivisori32(reinterpret_cast<DivisorI32 *>(g_record), d); });
    }
    SCOPED_TRACE("unsigned d=0");
    expect_divide_error([] { setdivisoru32(reinterpret_cast<DivisorU32 *>(g_record), 0); });
}

}  // namespace
