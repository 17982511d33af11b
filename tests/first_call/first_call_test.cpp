// First calls of the dispatched exports, each scenario in a child forked from
// a process that has bound no slot yet (on Windows, a death-test child: a new
// process that runs the test up to that scenario, binding nothing on its way).
#include <atomic>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <vector>

#include "dispatch/registry.h"
#include "korvan.h"
#include "support/expected_level.h"
#include "support/emulation.h"
#include "support/expected_seed.h"

namespace {

// One call of each dispatched export, with a result that shows the call was
// right.  The tests walk the registry, which comes from the list of
// dispatched exports, and fail for an export that has no call here.
struct ExportCall {
    const char *name;
    std::function<bool()> call;
};

const std::vector<ExportCall> &export_calls() {
    static const std::vector<ExportCall> calls = {
        {"Kx_strcmp", [] { return Kx_strcmp("0123456789abcdef0123", "0123456789abcdef01x") == '2' - 'x'; }},
        {"Kx_stricmp",
         [] {
             return Kx_stricmp("Hello, World! 0123456789 abcdefghij KLM", "hELLO, wORLD! 0123456789 ABCDEFGHIJ klmz") ==
                    -'z';
         }},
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
             return kxtest::seed_code_fits(PhysicalSeedD(seeds, 3), kxtest::expected_seed_method()) && seeds[3] == 1;
         }},
    };
    return calls;
}

// The call of an export in the list, or nullptr.
const ExportCall *call_of(const kx::SlotView &v) {
    for (const ExportCall &e : export_calls())
        if (std::string(e.name) == v.export_name) return &e;
    return nullptr;
}

// The registry's rows with their calls.  Every row must have one, and every
// call must name a row.
struct Row {
    const kx::SlotView *view;
    const ExportCall *call;
};

std::vector<Row> rows() {
    std::vector<Row> out;
    for (uint32_t i = 0; i < kx::slot_view_count; ++i) {
        const kx::SlotView &v = kx::slot_views[i];
        const ExportCall *call = call_of(v);
        if (call)
            out.push_back({&v, call});
        else
            ADD_FAILURE() << v.export_name << " is dispatched but has no call in export_calls()";
    }
    return out;
}

// The variant index a slot must hold on this processor.  The feature-chosen
// slot (PhysicalSeedD) lists its sources from code 4 down to 0; under
// valgrind the level-chosen ones hold their last, byte-at-a-time variant.
int32_t expected_index(const kx::SlotView &v) {
    if (v.variant_level(0) < 0) return int32_t(v.variant_count()) - 1 - kxtest::expected_seed_method();
    if (kxtest::under_valgrind()) return int32_t(v.variant_count()) - 1;
    const int32_t level = kxtest::expected_level();
    for (uint32_t i = 0; i < v.variant_count(); ++i)
        if (level >= v.variant_level(i)) return int32_t(i);
    return -1;
}

// Runs body in a forked child; the child's failures are reported by its exit
// status and its output.
#if defined(_WIN32)
// A death-test child's own failure messages would be lost: it repeats them
// on stderr, which the parent shows.
[[noreturn]] void leave_child() {
    const ::testing::TestResult *result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result->total_part_count(); ++i) {
        const ::testing::TestPartResult &part = result->GetTestPartResult(i);
        if (part.failed())
            std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?", part.line_number(),
                         part.message());
    }
    std::fflush(nullptr);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
}
#endif

void in_fresh_child(const std::function<void()> &body) {
#if defined(_WIN32)
    EXPECT_EXIT(
        {
            body();
            leave_child();
        },
        ::testing::ExitedWithCode(0), "");
#else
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
#endif
}

TEST(FirstCall, EverySlotStartsAtItsResolver) {
    for (uint32_t i = 0; i < kx::slot_view_count; ++i)
        EXPECT_EQ(kx::slot_views[i].bound_index(), -1) << kx::slot_views[i].export_name;
}

TEST(FirstCall, EveryDispatchedExportHasACall) {
    EXPECT_EQ(rows().size(), kx::slot_view_count);
    for (const ExportCall &e : export_calls()) {
        bool listed = false;
        for (uint32_t i = 0; i < kx::slot_view_count; ++i)
            listed = listed || std::string(kx::slot_views[i].export_name) == e.name;
        EXPECT_TRUE(listed) << e.name << " has a call but is not in the list of dispatched exports";
    }
}

TEST(FirstCall, EachExportBindsOnlyItsOwnSlot) {
    for (const Row &r : rows()) {
        SCOPED_TRACE(r.view->export_name);
        in_fresh_child([&] {
            EXPECT_TRUE(r.call->call()) << "first call";
            for (uint32_t i = 0; i < kx::slot_view_count; ++i) {
                const kx::SlotView &v = kx::slot_views[i];
                if (&v == r.view)
                    EXPECT_EQ(v.bound_index(), expected_index(v)) << v.export_name;
                else
                    EXPECT_EQ(v.bound_index(), -1) << v.export_name << " bound by " << r.view->export_name;
            }
            EXPECT_TRUE(r.call->call()) << "second call";
        });
    }
}

TEST(FirstCall, EightThreadsRacingThroughEveryResolver) {
    const std::vector<Row> all = rows();
    in_fresh_child([&] {
        std::atomic<int> ready{0};
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&] {
                ready.fetch_add(1);
                while (ready.load() < 8) {}
                for (const Row &r : all)
                    if (!r.call->call()) wrong.fetch_add(1);
            });
        for (auto &t : threads) t.join();
        EXPECT_EQ(wrong.load(), 0);
        for (const Row &r : all) EXPECT_EQ(r.view->bound_index(), expected_index(*r.view)) << r.view->export_name;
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
    const std::vector<Row> all = rows();
    in_fresh_child([&] {
        const char *cpu = std::getenv("KORVAN_EMULATED_CPU");
        std::printf("processor: %s, level %d\n", cpu ? cpu : "native", InstructionSet());
        EXPECT_EQ(InstructionSet(), kxtest::expected_level());
        for (const Row &r : all) {
            EXPECT_TRUE(r.call->call()) << r.view->export_name;
            EXPECT_EQ(r.view->bound_index(), expected_index(*r.view)) << r.view->export_name;
        }
    });
}

}  // namespace
