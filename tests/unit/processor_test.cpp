// The processor-query exports on the processor the tests run on (real or
// emulated), checked against CPUID words the test reads for itself.
#include <algorithm>
#include <cpuid.h>
#include <csignal>
#if defined(_WIN32)
#include <windows.h>
#endif
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <x86intrin.h>

#include "korvan.h"
#if defined(_WIN32)
#include "support/breakpoint_win.h"
#endif

namespace {

struct Regs {
    unsigned eax, ebx, ecx, edx;
};

// The subleaf goes into ECX explicitly, because leaves such as 7 and 0xD choose their answer by it
// and would otherwise depend on whatever the register held.
Regs cpuid(unsigned leaf, unsigned subleaf = 0) {
    Regs r;
    __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
}

// The EFLAGS ID-bit test, done here without the library's help.
bool have_cpuid() {
#if defined(__x86_64__)
    return true;
#else
    // Bit 21 (0x200000) can be flipped only on a processor that has CPUID. The original flags are
    // written back before the comparison, so the probe leaves EFLAGS as it was.
    const unsigned flags = __builtin_ia32_readeflags_u32();
    __builtin_ia32_writeeflags_u32(flags ^ 0x200000);
    const unsigned toggled = __builtin_ia32_readeflags_u32();
    __builtin_ia32_writeeflags_u32(flags);
    return ((flags ^ toggled) & 0x200000) != 0;
#endif
}

// Takes all 4 * n bytes, zero bytes included, so a caller that wants C-string text must cut it.
std::string text_of(const unsigned *words, size_t n) {
    return std::string(reinterpret_cast<const char *>(words), 4 * n);
}

// What the test itself reads from CPUID.
struct Expected {
    // The zeros stand as the expected answer when there is no CPUID, and vendor stays 0 for an
    // unrecognised id.
    int32_t vendor = 0, family = 0, model = 0;
    std::string name, brand;
};

Expected expected() {
    Expected e;
    if (!have_cpuid()) {
        e.name = "80386 or 80486";
        return e;
    }
    const Regs l0 = cpuid(0);
    // The id string is spelled in the order EBX, EDX, ECX: "Genu", "ineI", "ntel". The comparisons
    // at offset 8 below therefore look at the ECX word.
    const unsigned id_words[3] = {l0.ebx, l0.edx, l0.ecx};
    const std::string id = text_of(id_words, 3);
    if (id.compare(8, 4, "ntel") == 0)
        e.vendor = 1;
    else if (id.compare(8, 4, "cAMD") == 0)
        e.vendor = 2;
    else if (id.compare(0, 4, "Cent") == 0 || id.compare(0, 4, "VIA ") == 0)
        e.vendor = 3;
    else if (id.compare(0, 4, "Cyri") == 0)
        e.vendor = 4;
    else if (id.compare(0, 4, "NexG") == 0)
        e.vendor = 5;
#if !defined(__x86_64__)
    // Without leaf 1 there is no signature to read, so family and model stay 0, but the vendor
    // found above is kept.
    if (l0.eax == 0) {
        e.name = "80386 or 80486";
        return e;
    }
#endif
    const unsigned sig = cpuid(1).eax;
    // The extended fields are added whatever the base family is. Signature 0x906EA gives family 6
    // + 0 = 6 and model 0xE + 0x90 = 0x9E; shifting by 12 rather than 16 leaves the extended model
    // already multiplied by 16.
    e.family = int32_t(((sig >> 8) & 0xF) + ((sig >> 20) & 0xFF));
    e.model = int32_t(((sig >> 4) & 0xF) + ((sig >> 12) & 0xF0));
    // Leaf 0x80000000 reports the highest extended leaf, and the brand text needs all three of
    // 0x80000002 to 0x80000004, 16 bytes each.
    if (cpuid(0x80000000).eax >= 0x80000004) {
        unsigned b[12];
        for (unsigned i = 0; i < 3; ++i) {
            const Regs r = cpuid(0x80000002 + i);
            b[4 * i] = r.eax, b[4 * i + 1] = r.ebx, b[4 * i + 2] = r.ecx, b[4 * i + 3] = r.edx;
        }
        e.brand = text_of(b, 12);
    } else {
        e.brand = id;
    }
    // With no zero byte, find returns npos and the minimum falls back to 47 characters.
    e.brand = e.brand.substr(0, std::min(e.brand.find('\0'), size_t(47)));
    char suffix[32];
    // The masks hold each number to two hex digits; family can reach 15 + 255 = 270. The suffix is
    // thus 21 characters, and 47 + 21 gives the limit of 68 checked in NameAgreesWithCpuid.
    std::snprintf(suffix, sizeof suffix, " Family %02XH Model %02XH", unsigned(e.family) & 0xFF,
                  unsigned(e.model) & 0xFF);
    e.name = e.brand + suffix;
    return e;
}

TEST(Processor, CpuTypeAgreesWithCpuid) {
    const Expected e = expected();
    int32_t vendor = -1, family = -1, model = -1;
    EXPECT_EQ(CpuType(&vendor, &family, &model), 0);
    EXPECT_EQ(vendor, e.vendor);
    EXPECT_EQ(family, e.family);
    EXPECT_EQ(model, e.model);

    EXPECT_EQ(CpuType(nullptr, nullptr, nullptr), 0);
    // The -1 values show that a null argument skips only its own output and the variables not
    // passed stay untouched.
    vendor = family = model = -1;
    EXPECT_EQ(CpuType(nullptr, nullptr, &model), 0);
    EXPECT_EQ(model, e.model);
    EXPECT_EQ(vendor, -1);
    EXPECT_EQ(family, -1);
}

TEST(Processor, NameAgreesWithCpuid) {
    const Expected e = expected();
    const char *name = ProcessorName();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name), e.name);
    EXPECT_EQ(std::string(name).compare(0, e.brand.size(), e.brand), 0) << "the brand text is used unchanged";
    EXPECT_LE(std::strlen(name), 68u);

    // Copied before the second call, since that call must return the same pointer and a changed
    // buffer would otherwise be compared with itself.
    const std::string first = name;
    const char *again = ProcessorName();
    EXPECT_EQ(again, name);
    EXPECT_EQ(std::string(again), first);
    std::printf("  %s\n", name);
}

TEST(Processor, CpuidExPassesLeafAndSubleaf) {
    if (!have_cpuid()) GTEST_SKIP() << "no CPUID";
    // Leaves whose answer is the same on every core, so the thread may move.
    const unsigned queries[][2] = {{0, 0}, {7, 0}, {0xD, 0}, {0xD, 1}, {0x80000000, 0}, {0x80000002, 0}};
    for (const auto &q : queries) {
        SCOPED_TRACE(testing::Message() << std::hex << "leaf 0x" << q[0] << " subleaf " << q[1]);
        // The last two words are guards: a write past the four registers would change them.
        uint32_t abcd[6] = {0, 0, 0, 0, 0xDEADBEEF, 0xDEADBEEF};
        cpuid_ex(abcd, q[0], q[1]);
        const Regs r = cpuid(q[0], q[1]);
        EXPECT_EQ(abcd[0], r.eax);
        EXPECT_EQ(abcd[1], r.ebx);
        EXPECT_EQ(abcd[2], r.ecx);
        EXPECT_EQ(abcd[3], r.edx);
        EXPECT_EQ(abcd[4], 0xDEADBEEFu);
        EXPECT_EQ(abcd[5], 0xDEADBEEFu);
    }
}

// Each ReadTSC lies between plain counter reads taken just before and just
// after it, so its upper half is the counter's upper half in both builds.
TEST(Processor, ReadTscIsTheWholeCounter) {
    uint64_t last = 0;
    bool high_seen = false;
    for (int i = 0; i < 1000; ++i) {
        const uint64_t before = __rdtsc();
        const uint64_t t = ReadTSC();
        const uint64_t after = __rdtsc();
        ASSERT_LE(before, t);
        ASSERT_LE(t, after);
        ASSERT_GT(t, last) << "call " << i;
        // If the low half wraps between the two plain reads, t may belong to either side, so the
        // upper halves are compared only when both reads agree.
        if (before >> 32 == after >> 32) {
            EXPECT_EQ(t >> 32, before >> 32);
        }
        high_seen |= (t >> 32) != 0;
        last = t;
    }
    // Below 2^32 the true upper half is zero, so a result cut to 32 bits would look the same; the
    // message records that.
    if (!high_seen) std::printf("  the counter has not yet passed 2^32\n");
}

volatile sig_atomic_t traps = 0;

// The breakpoint handler, counting traps: on Windows a vectored handler that
// steps over the INT3, elsewhere a SIGTRAP handler (the trap already
// returns past it).
#if defined(_WIN32)
LONG CALLBACK on_breakpoint(EXCEPTION_POINTERS *e) {
    if (!kxtest::step_over_int3(e)) return EXCEPTION_CONTINUE_SEARCH;
    traps = traps + 1;
    return EXCEPTION_CONTINUE_EXECUTION;
}
struct TrapCounter {
    // The 1 puts this handler ahead of those already registered.
    void *handler = AddVectoredExceptionHandler(1, on_breakpoint);
    bool installed() const { return handler != nullptr; }
    ~TrapCounter() {
        if (handler) RemoveVectoredExceptionHandler(handler);
    }
};
#else
void on_trap(int) { traps = traps + 1; }
struct TrapCounter {
    struct sigaction old = {};
    bool ok;
    TrapCounter() {
        struct sigaction sa = {};
        sa.sa_handler = on_trap;
        // With no flags set, the handler stays installed after the first trap, so the second break
        // is counted too.
        sigemptyset(&sa.sa_mask);
        ok = sigaction(SIGTRAP, &sa, &old) == 0;
    }
    bool installed() const { return ok; }
    ~TrapCounter() {
        if (ok) sigaction(SIGTRAP, &old, nullptr);
    }
};
#endif

TEST(Processor, DebugBreakReturnsToItsCaller) {
    traps = 0;
    {
        TrapCounter counter;
        ASSERT_TRUE(counter.installed());
        // Volatile keeps each store in place around the breaks, so a value of 2 shows that
        // execution resumed after both.
        volatile int after = 0;
        Kx_DebugBreak();
        after = 1;
        Kx_DebugBreak();
        after = after + 1;
        EXPECT_EQ(after, 2);
    }
    EXPECT_EQ(traps, 2);
}

}  // namespace
