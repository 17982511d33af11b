// Prints one line per family, "<family> <hash> <values>", in a fixed order.
// With KORVAN_EXPECTED_LEVEL set it first checks that the processor is the
// one the sweep asked for: that InstructionSet and the test's own reading of
// CPUID both give that level (the level itself is not in the digest, which
// must equal the native one).
#include "sweep/digest.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "korvan.h"
#include "support/expected_level.h"
#include "support/test_seed.h"

namespace kxdigest {

namespace {

struct Part {
    const char *name;
    PartFn fn;
};

std::vector<Part> &parts() {
    static std::vector<Part> list;
    return list;
}

}  // namespace

Registration::Registration(const char *name, PartFn fn) { parts().push_back({name, fn}); }

}  // namespace kxdigest

int main() {
    if (const char *want = std::getenv("KORVAN_EXPECTED_LEVEL")) {
        const int32_t level = std::atoi(want);
        if (InstructionSet() != level || kxtest::expected_level() != level) {
            std::fprintf(stderr, "wrong processor: level %d wanted, InstructionSet %d, CPUID reads %d\n", int(level),
                         int(InstructionSet()), int(kxtest::expected_level()));
            return 2;
        }
    }
    auto &parts = kxdigest::parts();
    std::sort(parts.begin(), parts.end(), [](const auto &a, const auto &b) { return std::strcmp(a.name, b.name) < 0; });
    bool ok = true;
    for (const auto &part : parts) {
        kxdigest::Sink sink;
        if (!part.fn(sink)) ok = false;
        std::printf("%-10s %016" PRIx64 " %" PRIu64 "\n", part.name, sink.hash(), sink.count());
    }
    // The inputs came from KORVAN_TEST_SEED's seeds when it is set.
    bool seeded = false;
    const uint32_t run = kxtest::run_seed(&seeded);
    if (seeded) std::printf("KORVAN_TEST_SEED=%u\n", unsigned(run));
    return ok ? 0 : 1;
}
