// korvan32 called from a stack aligned to 4 bytes only, as cdecl and Win32
// promise: each case runs in a fresh process whose first calls into the
// library, the level probe's FXSAVE and every resolver included, come
// through a thunk that leaves the stack 4 bytes off 16 at the call.  Its
// results must equal those of the same calls from a 16-byte-aligned stack,
// also made in a fresh process.  Every export of the list of exports is
// called by some case.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dispatch/export_list.h"
#include "korvan.h"

// Calls fn with count 32-bit argument words placed so that the stack
// pointer at the call is `offset` bytes past a multiple of 16 (0: as the
// System V i386 ABI keeps it).  Returns what fn returns in EDX:EAX, or, as
// call_on_stack_double, in st(0).
extern "C" uint64_t call_on_stack(const void *fn, const uint32_t *args, uint32_t count, uint32_t offset);
extern "C" double call_on_stack_double(const void *fn, const uint32_t *args, uint32_t count, uint32_t offset);
__asm__(
    ".text\n"
    ".globl call_on_stack\n"
    ".globl call_on_stack_double\n"
    "call_on_stack:\n"
    "call_on_stack_double:\n\t"
    "pushl %ebp\n\t"
    "movl %esp, %ebp\n\t"
    "pushl %esi\n\t"
    "movl 12(%ebp), %esi\n\t"
    "movl 16(%ebp), %ecx\n\t"
    "leal 32(,%ecx,4), %eax\n\t"
    "subl %eax, %esp\n\t"
    "andl $-16, %esp\n\t"
    "addl 20(%ebp), %esp\n\t"
    "xorl %edx, %edx\n"
    "1:\n\t"
    "cmpl %ecx, %edx\n\t"
    "jae 2f\n\t"
    "movl (%esi,%edx,4), %eax\n\t"
    "movl %eax, (%esp,%edx,4)\n\t"
    "incl %edx\n\t"
    "jmp 1b\n"
    "2:\n\t"
    "call *8(%ebp)\n\t"
    "leal -4(%ebp), %esp\n\t"
    "popl %esi\n\t"
    "popl %ebp\n\t"
    "ret\n");

namespace {

template <typename T>
uint32_t word(T *p) {
    return uint32_t(reinterpret_cast<uintptr_t>(p));
}

// Makes the calls of one case, all at one stack offset, and keeps their
// results and which exports were called.
struct Calls {
    uint32_t offset;
    std::vector<uint64_t> results;
    std::vector<uint64_t> called;

    uint64_t call(const void *fn, const std::vector<uint32_t> &a) {
        called.push_back(reinterpret_cast<uintptr_t>(fn));
        return call_on_stack(fn, a.data(), uint32_t(a.size()), offset);
    }
    template <typename Fn>
    uint64_t call(Fn *fn, std::initializer_list<uint32_t> args) {
        return call(reinterpret_cast<const void *>(fn), std::vector<uint32_t>(args));
    }
    template <typename Fn>
    void keep(Fn *fn, std::initializer_list<uint32_t> args, uint64_t mask = ~0ull) {
        results.push_back(call(fn, args) & mask);
    }
    void keep_double(const void *fn, const std::vector<uint32_t> &a) {
        called.push_back(reinterpret_cast<uintptr_t>(fn));
        const double d = call_on_stack_double(fn, a.data(), uint32_t(a.size()), offset);
        uint64_t u;
        std::memcpy(&u, &d, sizeof u);
        results.push_back(u);
    }
    void keep_text(const char *s) {
        uint64_t h = 0xCBF29CE484222325ull;
        for (; *s; ++s) h = (h ^ uint8_t(*s)) * 0x100000001B3ull;
        results.push_back(h);
    }
};

const char kText[] = "The quick brown fox jumps over the lazy dog; THE QUICK BROWN FOX \xc3\xa9\xe2\x82\xac!";
const char kOther[] = "The quick brown fox jumps over the lazy dog; THE QUICK BROWN FOX \xc3\xa9\xe2\x82\xacX";
const char kNeedle[] = "BROWN FOX \xc3";
const char kSet[] = "abcdefghijklmnopqrstuvwxyz ";

// The generator draws that show a seeding was right.
void draws(Calls &c, const void *brandom, const void *random, const void *irandom) {
    for (int i = 0; i < 3; ++i) c.results.push_back(c.call(brandom, {}) & 0xFFFFFFFFu);
    c.keep_double(random, {});
    c.results.push_back(c.call(irandom, {uint32_t(-1000), 1000}) & 0xFFFFFFFFu);
}

struct Case {
    const char *name;
    std::function<void(Calls &)> run;
};

// Each case's first call is the first call into the library in its process.
const std::vector<Case> &cases() {
    static const uint32_t array[] = {0x123, 0x234, 0x345, 0x456};
    static const std::vector<Case> list = {
        {"InstructionSet", [](Calls &c) { c.keep(InstructionSet, {}, 0xFFFFFFFFu); }},
        {"Kx_strcmp",
         [](Calls &c) {
             c.keep(Kx_strcmp, {word(kText), word(kOther)}, 0xFFFFFFFFu);
         }},
        {"Kx_stricmp",
         [](Calls &c) {
             c.keep(Kx_stricmp, {word(kText), word(kOther)}, 0xFFFFFFFFu);
         }},
        {"Kx_strstr",
         [](Calls &c) {
             c.results.push_back(uint32_t(c.call(Kx_strstr, {word(kText), word(kNeedle)})) - word(kText));
         }},
        {"Kx_strspn",
         [](Calls &c) {
             c.keep(Kx_strspn, {word(kText + 1), word(kSet)}, 0xFFFFFFFFu);
         }},
        {"Kx_strcspn",
         [](Calls &c) {
             c.keep(Kx_strcspn, {word(kText), word(kNeedle)}, 0xFFFFFFFFu);
         }},
        {"strCountInSet",
         [](Calls &c) {
             c.keep(strCountInSet, {word(kText), word(kSet)}, 0xFFFFFFFFu);
         }},
        {"Kx_strtolower",
         [](Calls &c) {
             char s[sizeof kText + 16] = {};
             std::memcpy(s, kText, sizeof kText);
             c.call(Kx_strtolower, {word(s)});
             c.keep_text(s);
         }},
        {"Kx_strtoupper",
         [](Calls &c) {
             char s[sizeof kText + 16] = {};
             std::memcpy(s, kText, sizeof kText);
             c.call(Kx_strtoupper, {word(s)});
             c.keep_text(s);
         }},
        {"strcount_UTF8", [](Calls &c) { c.keep(strcount_UTF8, {word(kText)}, 0xFFFFFFFFu); }},
        {"PhysicalSeedD",
         [](Calls &c) {
             uint32_t seeds[4] = {7, 7, 7, 7};
             c.keep(PhysicalSeedD, {word(seeds), 3}, 0xFFFFFFFFu);  // the method, not the words
             c.results.push_back(seeds[3]);
         }},
        {"MersenneRandomInitD",
         [](Calls &c) {
             c.call(MersenneRandomInitD, {5489});
             draws(c, reinterpret_cast<const void *>(MersenneBRandomD), reinterpret_cast<const void *>(MersenneRandomD),
                   reinterpret_cast<const void *>(MersenneIRandomXD));
         }},
        {"MersenneRandomInitByArrayD",
         [](Calls &c) {
             c.call(MersenneRandomInitByArrayD, {word(array), 4});
             draws(c, reinterpret_cast<const void *>(MersenneBRandomD), reinterpret_cast<const void *>(MersenneRandomD),
                   reinterpret_cast<const void *>(MersenneIRandomD));
         }},
        {"MotherRandomInitD",
         [](Calls &c) {
             c.call(MotherRandomInitD, {1});
             draws(c, reinterpret_cast<const void *>(MotherBRandomD), reinterpret_cast<const void *>(MotherRandomD),
                   reinterpret_cast<const void *>(MotherIRandomD));
         }},
        {"SFMTgenRandomInitD",
         [](Calls &c) {
             c.call(SFMTgenRandomInitD, {1, 1});
             draws(c, reinterpret_cast<const void *>(SFMTgenBRandomD), reinterpret_cast<const void *>(SFMTgenRandomD),
                   reinterpret_cast<const void *>(SFMTgenIRandomXD));
         }},
        {"SFMTgenRandomInitByArrayD",
         [](Calls &c) {
             c.call(SFMTgenRandomInitByArrayD, {word(array), 4, 0});
             draws(c, reinterpret_cast<const void *>(SFMTgenBRandomD), reinterpret_cast<const void *>(SFMTgenRandomD),
                   reinterpret_cast<const void *>(SFMTgenIRandomD));
         }},
        // The unseeded instances, drawn from first.
        {"SFMTgenRandomD",
         [](Calls &c) {
             draws(c, reinterpret_cast<const void *>(SFMTgenBRandomD), reinterpret_cast<const void *>(SFMTgenRandomD),
                   reinterpret_cast<const void *>(SFMTgenIRandomD));
         }},
        {"MersenneRandomD",
         [](Calls &c) {
             draws(c, reinterpret_cast<const void *>(MersenneBRandomD), reinterpret_cast<const void *>(MersenneRandomD),
                   reinterpret_cast<const void *>(MersenneIRandomD));
         }},
        // The trap, stepped over: the handler returns past the INT3.
        {"Kx_DebugBreak",
         [](Calls &c) {
             signal(SIGTRAP, [](int) {});
             c.call(Kx_DebugBreak, {});
             c.results.push_back(1);
         }},
        // The rest of the exports, in one process.
        {"processor, division and rounding",
         [](Calls &c) {
             int32_t vendor = -1, family = -1, model = -1;
             c.keep(CpuType, {word(&vendor), word(&family), word(&model)}, 0xFFFFFFFFu);
             c.results.insert(c.results.end(), {uint32_t(vendor), uint32_t(family), uint32_t(model)});
             c.keep_text(reinterpret_cast<const char *>(uintptr_t(uint32_t(c.call(ProcessorName, {})))));
             uint32_t abcd[4] = {};
             c.call(cpuid_ex, {word(abcd), 0, 0});
             c.results.insert(c.results.end(), abcd, abcd + 4);
             c.results.push_back(c.call(ReadTSC, {}) != 0);
             DivisorI32 si;
             DivisorU32 su;
             c.call(setdivisori32, {word(&si), 7});
             c.call(setdivisoru32, {word(&su), 10});
             c.keep(dividefixedi32, {word(&si), uint32_t(-100)}, 0xFFFFFFFFu);
             c.keep(dividefixedu32, {word(&su), 12345678}, 0xFFFFFFFFu);
             const double d = 2.5e6 + 0.5;
             uint32_t dw[2];
             std::memcpy(dw, &d, sizeof dw);
             c.keep(RoundD, {dw[0], dw[1]}, 0xFFFFFFFFu);
             const float f = 1234.5f;
             uint32_t fw;
             std::memcpy(&fw, &f, sizeof fw);
             c.keep(RoundF, {fw}, 0xFFFFFFFFu);
         }},
    };
    return list;
}

// What one case gave, run in a forked child at the given stack offset:
// empty results when the child did not finish.
struct Outcome {
    std::vector<uint64_t> results;
    std::vector<uint64_t> called;  // the exports' addresses
};

Outcome in_fresh_process(const Case &k, uint32_t offset, std::string &why) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Calls c{offset, {}, {}};
        k.run(c);
        // The number of results, the results, then the addresses called.
        std::vector<uint64_t> out{c.results.size()};
        out.insert(out.end(), c.results.begin(), c.results.end());
        out.insert(out.end(), c.called.begin(), c.called.end());
        const size_t bytes = out.size() * sizeof(uint64_t);
        _exit(write(fds[1], out.data(), bytes) == ssize_t(bytes) ? 0 : 3);
    }
    close(fds[1]);
    std::vector<uint64_t> got;
    uint64_t v;
    while (read(fds[0], &v, sizeof v) == ssize_t(sizeof v)) got.push_back(v);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got.empty() || got[0] > got.size() - 1) {
        why = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                  : "exit status " + std::to_string(WEXITSTATUS(status));
        return {};
    }
    const auto results_end = got.begin() + 1 + ptrdiff_t(got[0]);
    return {{got.begin() + 1, results_end}, {results_end, got.end()}};
}

TEST(StackAlignment, FirstCallsFromAStackFourBytesOffSixteen) {
    std::set<uint64_t> called;
    for (const Case &k : cases()) {
        SCOPED_TRACE(k.name);
        std::string why_aligned, why_off;
        const Outcome aligned = in_fresh_process(k, 0, why_aligned);
        const Outcome off = in_fresh_process(k, 4, why_off);
        EXPECT_FALSE(aligned.results.empty()) << "from an aligned stack: " << why_aligned;
        EXPECT_FALSE(off.results.empty()) << "from a stack 4 bytes off 16: " << why_off;
        if (!aligned.results.empty() && !off.results.empty()) {
            EXPECT_EQ(off.results, aligned.results);
        }
        called.insert(aligned.called.begin(), aligned.called.end());
    }
    // Every export of the list is called by some case.
#define KX_CALLED(name, ...) \
    EXPECT_TRUE(called.count(reinterpret_cast<uintptr_t>(&::name))) << #name " has no case here";
    KX_EXPORTS(KX_CALLED)
#undef KX_CALLED
}

}  // namespace
