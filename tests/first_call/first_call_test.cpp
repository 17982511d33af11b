// First calls of the dispatched exports, each scenario in a child forked from
// a process that has bound no slot yet.
#include <atomic>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "dispatch/registry.h"
#include "korvan.h"
#include "support/expected_level.h"
#include "support/expected_seed.h"

namespace {

// One call of each dispatched export, with a result that shows the call was
// right.
struct ExportCall {
    const char *name;
    std::function<bool()> call;
};

const std::vector<ExportCall> &export_calls() {
    static const std::vector<ExportCall> calls = {
        {"Kx_strcmp", [] { return Kx_strcmp("0123456789abcdef0123", "0123456789abcdef01x") == '2' - 'x'; }},
        {"Kx_strstr",
         [] {
             static const char haystack[] = "0123456789abcdef0123456789abcdefXYZ0123456789abcdefgh";
             return Kx_strstr(haystack, "0123456789abcdefg") == haystack + 35;
         }},
        {"Kx_strspn", [] { return Kx_strspn("abcabcabcabcabcabcx", "cba") == 18; }},
        {"Kx_strcspn", [] { return Kx_strcspn("xxxxxxxxxxxxxxxxxxyz", "0123456789ABCDEFz") == 19; }},
        {"strCountInSet", [] { return strCountInSet("a.b.c.d.e.f.g.h.i.j.", "jihgfedcba") == 10; }},
        {"Kx_strtolower",
         [] {
             // Room for a whole block after the text: memcheck cannot tell that
             // the SSE4.2 store never depends on bytes past the terminator.
             char s[48] = "Hello, WORLD! Hello, WORLD!\0XY";
             Kx_strtolower(s);
             return std::string(s, 31) == std::string("hello, world! hello, world!\0XY", 31);
         }},
        {"Kx_strtoupper",
         [] {
             // Room for a whole block after the text: memcheck cannot tell that
             // the SSE4.2 store never depends on bytes past the terminator.
             char s[48] = "Hello, world! Hello, world!\0xy";
             Kx_strtoupper(s);
             return std::string(s, 31) == std::string("HELLO, WORLD! HELLO, WORLD!\0xy", 31);
         }},
        {"strcount_UTF8",
         [] { return strcount_UTF8("h\xc3\xa9llo \xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xf0\x9f\x98\x80") == 10; }},
        {"PhysicalSeedD",
         [] {
             uint32_t seeds[4] = {1, 1, 1, 1};
             return PhysicalSeedD(seeds, 3) == kxtest::expected_seed_method() && seeds[3] == 1;
         }},
    };
    return calls;
}

const kx::SlotView *view(const char *name) {
    for (uint32_t i = 0; i < kx::slot_view_count; ++i)
        if (std::string(kx::slot_views[i].export_name) == name) return &kx::slot_views[i];
    return nullptr;
}

// The variant index a slot must hold on this processor.  The feature-chosen
// slot (PhysicalSeedD) lists its sources from code 4 down to 0.
int32_t expected_index(const kx::SlotView &v) {
    if (v.variant_level(0) < 0) return int32_t(v.variant_count()) - 1 - kxtest::expected_seed_method();
    const int32_t level = kxtest::expected_level();
    for (uint32_t i = 0; i < v.variant_count(); ++i)
        if (level >= v.variant_level(i)) return int32_t(i);
    return -1;
}

// Runs body in a forked child; the child's failures are reported by its exit
// status and its output.
void in_fresh_child(const std::function<void()> &body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        body();
        std::fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child failed, status " << status;
}

TEST(FirstCall, EverySlotStartsAtItsResolver) {
    for (uint32_t i = 0; i < kx::slot_view_count; ++i)
        EXPECT_EQ(kx::slot_views[i].bound_index(), -1) << kx::slot_views[i].export_name;
}

TEST(FirstCall, EachExportBindsOnlyItsOwnSlot) {
    for (const ExportCall &e : export_calls()) {
        SCOPED_TRACE(e.name);
        in_fresh_child([&] {
            const kx::SlotView *own = view(e.name);
            ASSERT_NE(own, nullptr);
            EXPECT_TRUE(e.call()) << "first call";
            for (uint32_t i = 0; i < kx::slot_view_count; ++i) {
                const kx::SlotView &v = kx::slot_views[i];
                if (&v == own)
                    EXPECT_EQ(v.bound_index(), expected_index(v)) << v.export_name;
                else
                    EXPECT_EQ(v.bound_index(), -1) << v.export_name << " bound by " << e.name;
            }
            EXPECT_TRUE(e.call()) << "second call";
        });
    }
}

TEST(FirstCall, EightThreadsRacingThroughEveryResolver) {
    in_fresh_child([] {
        std::atomic<int> ready{0};
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&] {
                ready.fetch_add(1);
                while (ready.load() < 8) {
                }
                for (const ExportCall &e : export_calls())
                    if (!e.call()) wrong.fetch_add(1);
            });
        for (auto &t : threads) t.join();
        EXPECT_EQ(wrong.load(), 0);
        for (const ExportCall &e : export_calls()) {
            const kx::SlotView *v = view(e.name);
            EXPECT_EQ(v->bound_index(), expected_index(*v)) << e.name;
        }
    });
}

// The SFMT instance is all zero at load: 352 zero words (doubles 0.0), then
// the stream of SFMTgenRandomInitD(0, 0) from its start.
TEST(FirstCall, UnseededSfmtInstance) {
    in_fresh_child([] {
        for (int n = 0; n < 100; ++n) ASSERT_EQ(SFMTgenRandomD(), 0.0);
        for (int n = 0; n < 152; ++n) ASSERT_EQ(SFMTgenBRandomD(), 0u);
        uint32_t after[8];
        for (uint32_t &v : after) v = SFMTgenBRandomD();
        SFMTgenRandomInitD(0, 0);
        for (uint32_t v : after) EXPECT_EQ(SFMTgenBRandomD(), v);
    });
}

// Read from the CPUID words by the test's own table, not the library's code.
TEST(FirstCall, LevelAndBindingsMatchThisProcessor) {
    in_fresh_child([] {
        const char *cpu = std::getenv("KORVAN_EMULATED_CPU");
        std::printf("processor: %s, level %d\n", cpu ? cpu : "native", InstructionSet());
        EXPECT_EQ(InstructionSet(), kxtest::expected_level());
        for (const ExportCall &e : export_calls()) {
            e.call();
            const kx::SlotView *v = view(e.name);
            EXPECT_EQ(v->bound_index(), expected_index(*v)) << e.name;
        }
    });
}

}  // namespace
