// The DLL as the Windows loader handles it: every load starts from the
// built-in state and every unload really unmaps it; the entry point answers
// TRUE for each reason (stdcall in 32-bit); threads start and end while it
// is loaded.  The first call of every export keeps the calling convention
// (the callee-saved registers; in 32-bit, cdecl's arguments left to the
// caller), and in 32-bit it is made also from a stack that is only 4-byte
// aligned, all that Win32 promises, and gives what it gives from an aligned
// one.
//
// The DLL is loaded by name with LoadLibrary, never linked, so that
// FreeLibrary can unload it.
#include <windows.h>
#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "dispatch/export_list.h"
#include "korvan.h"
#include "support/breakpoint_win.h"

namespace {

class Dll {
  public:
    Dll() : module_(LoadLibraryA(KORVAN_DLL)) {}
    ~Dll() {
        if (module_) FreeLibrary(module_);
    }
    Dll(const Dll &) = delete;
    Dll &operator=(const Dll &) = delete;

    HMODULE module() const { return module_; }

    template <typename Fn>
    Fn get(const char *name) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void *>(GetProcAddress(module_, name)));
    }

    // What the loader calls: the image's AddressOfEntryPoint.
    const void *entry() const {
        const auto *base = reinterpret_cast<const char *>(module_);
        const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
        const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
        return base + nt->OptionalHeader.AddressOfEntryPoint;
    }

    // The names in the image's export directory.
    std::vector<std::string> export_names() const {
        const auto *base = reinterpret_cast<const char *>(module_);
        const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
        const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY &dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
        const auto *exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY *>(base + dir.VirtualAddress);
        const auto *names = reinterpret_cast<const DWORD *>(base + exports->AddressOfNames);
        std::vector<std::string> out;
        for (DWORD i = 0; i < exports->NumberOfNames; ++i) out.emplace_back(base + names[i]);
        return out;
    }

  private:
    HMODULE module_;
};

bool loaded() { return GetModuleHandleA(KORVAN_DLL) != nullptr; }

// An instance never seeded delivers zero words, so a zero first word shows
// a load that starts from the built-in state.
TEST(DllLoad, EveryLoadStartsFromTheBuiltInState) {
    ASSERT_FALSE(loaded()) << KORVAN_DLL << " is loaded before the test loads it";
    uint32_t first_seeded = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("load " + std::to_string(round));
        {
            Dll dll;
            ASSERT_NE(dll.module(), nullptr) << "LoadLibrary: error " << GetLastError();
            const auto next = dll.get<uint32_t (*)()>("SFMTgenBRandomD");
            const auto seed = dll.get<void (*)(uint32_t, int32_t)>("SFMTgenRandomInitD");
            ASSERT_NE(next, nullptr);
            ASSERT_NE(seed, nullptr);
            EXPECT_EQ(next(), 0u) << "an earlier load's generator state survived";
            seed(1, 0);
            const uint32_t word = next();
            if (round == 0) first_seeded = word;
            EXPECT_EQ(word, first_seeded);
        }
        EXPECT_FALSE(loaded()) << "FreeLibrary left it mapped";
    }
}

TEST(DllLoad, ExportsOnlyTheLibraryFunctionsUndecorated) {
    Dll dll;
    ASSERT_NE(dll.module(), nullptr);
    std::vector<std::string> names = dll.export_names(), listed = {
#define KX_NAME(name, ...) #name,
                                                             KX_EXPORTS(KX_NAME)
#undef KX_NAME
                                                         };
    std::sort(names.begin(), names.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(names, listed);
    for (const std::string &name : names) {
        EXPECT_EQ(name.find_first_of("@?"), std::string::npos) << name << " is decorated";
        EXPECT_NE(name[0], '_') << name << " is decorated";
    }
    EXPECT_EQ(dll.get<void *>("DllMain"), nullptr);
    EXPECT_EQ(dll.get<void *>("memcpy"), nullptr);
}

// The threads the loader tells the entry point about: one started before the
// load and ending after it, four started and ended while it is loaded.
TEST(DllLoad, ThreadsStartAndEndWhileLoaded) {
    std::atomic<int> stage{0};
    std::atomic<int> wrong{0};
    using Strcmp = int32_t (*)(const char *, const char *);
    std::atomic<Strcmp> strcmp_fn{nullptr};
    std::thread early([&] {
        while (stage.load() < 1) Sleep(1);
        if (strcmp_fn.load()("korvan", "korvam") != 'n' - 'm') wrong.fetch_add(1);
    });
    {
        Dll dll;
        ASSERT_NE(dll.module(), nullptr);
        strcmp_fn = dll.get<Strcmp>("Kx_strcmp");
        ASSERT_NE(strcmp_fn.load(), nullptr);
        stage = 1;
        early.join();
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int n = 0; n < 100; ++n)
                    if (strcmp_fn.load()("0123456789abcdef0123", "0123456789abcdef0124") != -1) wrong.fetch_add(1);
            });
        for (auto &t : threads) t.join();
    }
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_FALSE(loaded());
}

}  // namespace

#if defined(_WIN64)
extern "C" uint64_t kx_call_at(const void *fn, const uint64_t slots[4], double *xmm0, uint32_t *clobbered);
#else
extern "C" uint64_t kx_call_at(const void *fn, const uint32_t *args, uint32_t count, uint32_t offset, double *st0,
                               uint32_t *popped, uint32_t *clobbered);
#endif

extern "C" void kx_fixture_keeps_all();
#if defined(_WIN64)
extern "C" void kx_fixture_breaks_rbx();
extern "C" void kx_fixture_breaks_xmm15();
extern "C" void kx_fixture_breaks_mxcsr();
#else
extern "C" void kx_fixture_breaks_esi();
extern "C" void kx_fixture_pops_8();
extern "C" void kx_fixture_leaves_st0();
extern "C" void kx_fixture_breaks_x87_control();
#endif

namespace {

// An argument as its bits and its size in bytes (a double takes two stack
// words in 32-bit, one register in 64-bit).
struct Arg {
    uint64_t bits;
    unsigned size;
};
using Args = std::vector<Arg>;

Arg ptr(const void *p) { return {uint64_t(uintptr_t(p)), unsigned(sizeof p)}; }
Arg i32(int64_t v) { return {uint64_t(uint32_t(v)), 4}; }
Arg f64(double d) {
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return {b, 8};
}
Arg f32(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return {b, 4};
}

struct Result {
    uint64_t value = 0;   // EDX:EAX, or RAX
    double fp = 0;        // ST0, or XMM0, of a function returning a double
    uint32_t popped = 0;  // bytes of arguments the callee removed (32-bit)
    uint32_t clobbered = 0;
};

// Calls fn with ESP = offset mod 16 at the CALL (32-bit; the 64-bit
// convention allows no other offset than 0).
Result invoke(const void *fn, const Args &args, bool returns_double, uint32_t offset = 0) {
    Result r;
#if defined(_WIN64)
    (void)offset;
    uint64_t slots[4] = {};
    for (size_t i = 0; i < args.size() && i < 4; ++i) slots[i] = args[i].bits;
    r.value = kx_call_at(fn, slots, returns_double ? &r.fp : nullptr, &r.clobbered);
#else
    std::vector<uint32_t> words;
    for (const Arg &a : args) {
        words.push_back(uint32_t(a.bits));
        if (a.size == 8) words.push_back(uint32_t(a.bits >> 32));
    }
    r.value = kx_call_at(fn, words.data(), uint32_t(words.size()), offset, returns_double ? &r.fp : nullptr, &r.popped,
                         &r.clobbered);
#endif
    return r;
}

// What the bits of Result::clobbered name.
std::string clobber_names(uint32_t bits) {
    struct Name {
        uint32_t bit;
        const char *name;
    };
#if defined(_WIN64)
    static const Name names[] = {{0x1, "RBX"},       {0x2, "RSI"},       {0x4, "RDI"},      {0x8, "R12"},
                                 {0x10, "R13"},      {0x20, "R14"},      {0x40, "R15"},     {0x100, "XMM6"},
                                 {0x200, "XMM7"},    {0x400, "XMM8"},    {0x800, "XMM9"},   {0x1000, "XMM10"},
                                 {0x2000, "XMM11"},  {0x4000, "XMM12"},  {0x8000, "XMM13"}, {0x10000, "XMM14"},
                                 {0x20000, "XMM15"}, {0x100000, "MXCSR"}};
#else
    static const Name names[] = {{0x1, "EBX"},
                                 {0x2, "ESI"},
                                 {0x4, "EDI"},
                                 {0x100, "the x87 register stack (left not empty: EMMS missing?)"},
                                 {0x200, "the x87 control word"}};
#endif
    std::string out;
    for (const Name &n : names)
        if (bits & n.bit) out += std::string(out.empty() ? "" : ", ") + n.name;
    return out;
}

// The trampoline itself, on callees that each break one rule of the
// convention.
TEST(CallingConventionCheck, SeesEachBrokenRule) {
    const void *keeps_all = reinterpret_cast<const void *>(kx_fixture_keeps_all);
    EXPECT_EQ(invoke(keeps_all, {}, false).clobbered, 0u);
#if defined(_WIN64)
    EXPECT_EQ(invoke(reinterpret_cast<const void *>(kx_fixture_breaks_rbx), {}, false).clobbered, 0x1u);
    EXPECT_EQ(invoke(reinterpret_cast<const void *>(kx_fixture_breaks_xmm15), {}, false).clobbered, 0x20000u);
    const unsigned int csr = _mm_getcsr();
    const uint32_t mxcsr_bits = invoke(reinterpret_cast<const void *>(kx_fixture_breaks_mxcsr), {}, false).clobbered;
    _mm_setcsr(csr);
    EXPECT_EQ(mxcsr_bits, 0x100000u);
#else
    for (uint32_t offset : {0u, 4u, 8u, 12u}) EXPECT_EQ(invoke(keeps_all, {i32(1), i32(2)}, false, offset).popped, 0u);
    EXPECT_EQ(invoke(reinterpret_cast<const void *>(kx_fixture_breaks_esi), {}, false).clobbered, 0x2u);
    EXPECT_EQ(invoke(reinterpret_cast<const void *>(kx_fixture_pops_8), {i32(1), i32(2)}, false).popped, 8u);
    EXPECT_EQ(invoke(reinterpret_cast<const void *>(kx_fixture_leaves_st0), {}, false).clobbered, 0x100u);
    asm volatile("fstp %%st(0)" ::: "st");
    EXPECT_EQ(invoke(reinterpret_cast<const void *>(kx_fixture_leaves_st0), {}, true).clobbered, 0u);
    uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    const uint32_t control_bits =
        invoke(reinterpret_cast<const void *>(kx_fixture_breaks_x87_control), {}, false).clobbered;
    asm volatile("fldcw %0" : : "m"(cw));
    EXPECT_EQ(control_bits, 0x200u);
#endif
}

TEST(DllLoad, EntryPointAnswersTrueForEveryReason) {
    Dll dll;
    ASSERT_NE(dll.module(), nullptr);
    for (DWORD reason : {DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH, DLL_PROCESS_DETACH}) {
        const Result r = invoke(dll.entry(), {ptr(dll.module()), i32(reason), ptr(nullptr)}, false);
        EXPECT_EQ(uint32_t(r.value), 1u) << "reason " << reason;
        EXPECT_EQ(r.clobbered, 0u) << "reason " << reason << ": " << clobber_names(r.clobbered);
#if !defined(_WIN64)
        EXPECT_EQ(r.popped, 12u) << "the entry point is not stdcall";
#endif
    }
}

// Everything a call may write, recorded whole after each call.
struct Scratch {
    char text[48];
    uint32_t cpuid[4];
    int32_t type[3];
    uint32_t seeds[5];  // PhysicalSeedD fills 3; the last two must stay
    DivisorI32 set_i;
    DivisorU32 set_u;
};

Scratch fresh_scratch() {
    Scratch s;
    std::memset(&s, 0x5A, sizeof s);
    std::strcpy(s.text, "Hello, WORLD! Hello, WORLD! 0123456789 xyz");
    return s;
}

// Divisors of 7, prepared by hand: floor(2^34 / 7) + 1 with shift 2, and
// floor(2^32 / 7) + 1 with shifts 1 and 2.
const DivisorI32 kBy7 = {int32_t(0x92492493u), 2};
const DivisorU32 kBy7u = {0x24924925u, 1, 2, {0, 0}};
const uint32_t kSeedArray[3] = {1, 2, 3};
const char kHaystack[] = "0123456789abcdef0123456789abcdefXYZ0123456789abcdefgh";

enum class Returns { kNothing, kInt32, kPointer, kUint64, kDouble, kText };
enum class Compare { kAll, kResultOnly, kNothing };

struct Call {
    const char *name;
    Returns returns;
    Args (*args)(Scratch &);
    Compare compare = Compare::kAll;
};

Args none(Scratch &) { return {}; }

// One call of each export, in the header's order; strings long enough for
// the SSE4.2 variants' block loops.
const Call kCalls[] = {
    {"InstructionSet", Returns::kInt32, none},
    {"CpuType", Returns::kInt32,
     [](Scratch &s) {
         return Args{ptr(&s.type[0]), ptr(&s.type[1]), ptr(&s.type[2])};
     }},
    {"ProcessorName", Returns::kText, none},
    {"cpuid_ex", Returns::kNothing,
     [](Scratch &s) {
         return Args{ptr(s.cpuid), i32(0), i32(0)};
     }},
    {"ReadTSC", Returns::kUint64, none, Compare::kNothing},
    {"Kx_DebugBreak", Returns::kNothing, none},
    {"Kx_strcmp", Returns::kInt32,
     [](Scratch &) {
         return Args{ptr("0123456789abcdef0123"), ptr("0123456789abcdef01x")};
     }},
    {"Kx_stricmp", Returns::kInt32,
     [](Scratch &) {
         return Args{ptr("Hello, World! 0123456789 abc"), ptr("hELLO, wORLD! 0123456789 ABD")};
     }},
    {"Kx_strstr", Returns::kPointer,
     [](Scratch &) {
         return Args{ptr(kHaystack), ptr("0123456789abcdefg")};
     }},
    {"Kx_strspn", Returns::kPointer,
     [](Scratch &) {
         return Args{ptr("abcabcabcabcabcabcx"), ptr("cba")};
     }},
    {"Kx_strcspn", Returns::kPointer,
     [](Scratch &) {
         return Args{ptr("xxxxxxxxxxxxxxxxxxyz"), ptr("0123456789ABCDEFz")};
     }},
    {"strCountInSet", Returns::kPointer,
     [](Scratch &) {
         return Args{ptr("a.b.c.d.e.f.g.h.i.j."), ptr("jihgfedcba")};
     }},
    {"Kx_strtolower", Returns::kNothing, [](Scratch &s) { return Args{ptr(s.text)}; }},
    {"Kx_strtoupper", Returns::kNothing, [](Scratch &s) { return Args{ptr(s.text)}; }},
    {"strcount_UTF8", Returns::kPointer,
     [](Scratch &) { return Args{ptr("h\xc3\xa9llo \xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xf0\x9f\x98\x80")}; }},
    {"setdivisori32", Returns::kNothing,
     [](Scratch &s) {
         return Args{ptr(&s.set_i), i32(7)};
     }},
    {"dividefixedi32", Returns::kInt32,
     [](Scratch &) {
         return Args{ptr(&kBy7), i32(-100)};
     }},
    {"setdivisoru32", Returns::kNothing,
     [](Scratch &s) {
         return Args{ptr(&s.set_u), i32(7)};
     }},
    {"dividefixedu32", Returns::kInt32,
     [](Scratch &) {
         return Args{ptr(&kBy7u), i32(4000000000)};
     }},
    {"RoundD", Returns::kInt32, [](Scratch &) { return Args{f64(2.5)}; }},
    {"RoundF", Returns::kInt32, [](Scratch &) { return Args{f32(-3.5f)}; }},
    {"MersenneRandomInitD", Returns::kNothing, [](Scratch &) { return Args{i32(5)}; }},
    {"MersenneRandomInitByArrayD", Returns::kNothing,
     [](Scratch &) {
         return Args{ptr(kSeedArray), i32(3)};
     }},
    {"MersenneRandomD", Returns::kDouble, none},
    {"MersenneIRandomD", Returns::kInt32,
     [](Scratch &) {
         return Args{i32(-10), i32(10)};
     }},
    {"MersenneIRandomXD", Returns::kInt32,
     [](Scratch &) {
         return Args{i32(0), i32(1000)};
     }},
    {"MersenneBRandomD", Returns::kInt32, none},
    {"MotherRandomInitD", Returns::kNothing, [](Scratch &) { return Args{i32(4)}; }},
    {"MotherRandomD", Returns::kDouble, none},
    {"MotherIRandomD", Returns::kInt32,
     [](Scratch &) {
         return Args{i32(-10), i32(10)};
     }},
    {"MotherBRandomD", Returns::kInt32, none},
    {"SFMTgenRandomInitD", Returns::kNothing,
     [](Scratch &) {
         return Args{i32(6), i32(1)};
     }},
    {"SFMTgenRandomInitByArrayD", Returns::kNothing,
     [](Scratch &) {
         return Args{ptr(kSeedArray), i32(3), i32(0)};
     }},
    {"SFMTgenRandomD", Returns::kDouble, none},
    {"SFMTgenIRandomD", Returns::kInt32,
     [](Scratch &) {
         return Args{i32(-10), i32(10)};
     }},
    {"SFMTgenIRandomXD", Returns::kInt32,
     [](Scratch &) {
         return Args{i32(0), i32(1000)};
     }},
    {"SFMTgenBRandomD", Returns::kInt32, none},
    {"PhysicalSeedD", Returns::kInt32,
     [](Scratch &s) {
         return Args{ptr(s.seeds), i32(3)};
     },
     Compare::kResultOnly},
};
constexpr size_t kCallCount = sizeof kCalls / sizeof kCalls[0];

struct Outcome {
    uint64_t value = 0;
    std::string text;
    Scratch after;
};

// What a fault inside the DLL was doing, for the message.
const char *volatile g_call = "";
volatile uint32_t g_offset = 0;

LONG CALLBACK on_exception(EXCEPTION_POINTERS *e) {
    const DWORD code = e->ExceptionRecord->ExceptionCode;
    if (kxtest::step_over_int3(e)) return EXCEPTION_CONTINUE_EXECUTION;  // Kx_DebugBreak
    // Debug output, C++ exceptions and other notices go their usual way.
    if ((code & 0xF0000000u) != 0xC0000000u) return EXCEPTION_CONTINUE_SEARCH;
    std::fprintf(stderr, "exception %08lx at %p in %s, stack pointer %u mod 16 at the call\n", code,
                 e->ExceptionRecord->ExceptionAddress, g_call, unsigned(g_offset));
    std::fflush(stderr);
    _exit(3);
}

// One load: the leader's first call, then every other export's, in table
// order, each from the stack offset given.  Every call must keep the
// calling convention: cdecl's or the x64 one's callee-saved registers, and
// in 32-bit its arguments left on the stack.
std::vector<Outcome> run_load(uint32_t offset, size_t leader) {
    std::vector<Outcome> out(kCallCount);
    Dll dll;
    if (!dll.module()) {
        ADD_FAILURE() << "LoadLibrary: error " << GetLastError();
        return out;
    }
    Scratch s = fresh_scratch();
    std::vector<size_t> order{leader};
    for (size_t i = 0; i < kCallCount; ++i)
        if (i != leader) order.push_back(i);
    for (size_t i : order) {
        const Call &c = kCalls[i];
        const void *fn = dll.get<const void *>(c.name);
        if (!fn) {
            ADD_FAILURE() << c.name << " is not exported";
            continue;
        }
        const Args args = c.args(s);
        g_call = c.name;
        g_offset = offset;
        const Result r = invoke(fn, args, c.returns == Returns::kDouble, offset);
        EXPECT_EQ(r.popped, 0u) << c.name << " removed its arguments: not cdecl";
        EXPECT_EQ(r.clobbered, 0u) << c.name << " did not keep " << clobber_names(r.clobbered);
        Outcome &o = out[i];
        switch (c.returns) {
        case Returns::kNothing: break;
        case Returns::kInt32: o.value = uint32_t(r.value); break;
        case Returns::kPointer: o.value = uintptr_t(r.value); break;
        case Returns::kUint64: o.value = r.value; break;
        case Returns::kDouble: std::memcpy(&o.value, &r.fp, sizeof r.fp); break;
        case Returns::kText: o.text = reinterpret_cast<const char *>(uintptr_t(r.value)); break;
        }
        o.after = s;
        // The physical seeds differ from call to call: put the words back.
        if (c.compare == Compare::kResultOnly) std::memset(s.seeds, 0x5A, sizeof s.seeds);
    }
    return out;
}

TEST(FirstCalls, CallTableCoversEveryExport) {
    Dll dll;
    ASSERT_NE(dll.module(), nullptr);
    std::vector<std::string> exported = dll.export_names(), table;
    for (const Call &c : kCalls) table.emplace_back(c.name);
    std::sort(exported.begin(), exported.end());
    std::sort(table.begin(), table.end());
    EXPECT_EQ(table, exported);
}

// Each export in turn is the first call of a fresh load, so that it, or
// the resolver or generator seeding behind it, runs the level detection
// (with its FXSAVE probe in 32-bit).  In 32-bit each load is repeated from
// the three stack pointers that are 4-byte aligned only, and must give what
// the 16-byte-aligned one gave.
TEST(FirstCalls, EveryExportKeepsTheCallingConvention) {
#if defined(_WIN64)
    const std::vector<uint32_t> offsets = {0};
#else
    const std::vector<uint32_t> offsets = {0, 4, 8, 12};
#endif
    void *handler = AddVectoredExceptionHandler(1, on_exception);
    ASSERT_NE(handler, nullptr);
    for (size_t leader = 0; leader < kCallCount; ++leader) {
        SCOPED_TRACE(std::string("first call: ") + kCalls[leader].name);
        std::vector<Outcome> aligned;
        for (uint32_t offset : offsets) {
            SCOPED_TRACE("stack pointer " + std::to_string(offset) + " mod 16 at the calls");
            const std::vector<Outcome> got = run_load(offset, leader);
            if (offset == 0) {
                aligned = got;
                continue;
            }
            for (size_t i = 0; i < kCallCount; ++i) {
                const Call &c = kCalls[i];
                if (c.compare == Compare::kNothing) continue;
                EXPECT_EQ(got[i].value, aligned[i].value) << c.name;
                EXPECT_EQ(got[i].text, aligned[i].text) << c.name;
                if (c.compare == Compare::kAll)
                    EXPECT_EQ(std::memcmp(&got[i].after, &aligned[i].after, sizeof(Scratch)), 0)
                        << c.name << " wrote differently";
                else
                    EXPECT_EQ(std::memcmp(&got[i].after.seeds[3], &aligned[i].after.seeds[3], 8), 0)
                        << c.name << " wrote past its count";
            }
        }
    }
    RemoveVectoredExceptionHandler(handler);
}

}  // namespace
