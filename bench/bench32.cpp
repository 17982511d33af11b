// The 32-bit benchmarks.  Debian's Google Benchmark is 64-bit only, so this
// driver times the same rows (cases.h, batches.h) with a small loop of its
// own: the iteration count grows until one repetition takes 5 ms, the best
// of five repetitions counts.  It writes the JSON shape Google Benchmark
// writes, so one report reads both builds.
#include <dlfcn.h>
#include <stdio.h>

#include <string>

#include "batches.h"
#include "cases.h"

namespace {

template <typename F>
double best_ns_per_iteration(F f) {
    uint64_t n = 1;
    for (;;) {
        const uint64_t t0 = kxb::now_ns();
        for (uint64_t i = 0; i < n; ++i) f();
        if (kxb::now_ns() - t0 >= 5000000 || n >= (1u << 30)) break;
        n *= 2;
    }
    double best = 1e300;
    for (int rep = 0; rep < 5; ++rep) {
        const uint64_t t0 = kxb::now_ns();
        for (uint64_t i = 0; i < n; ++i) f();
        const double ns = double(kxb::now_ns() - t0) / double(n);
        if (ns < best) best = ns;
    }
    return best;
}

// JSON strings here hold names made of printable ASCII without quotes.
bool first_row = true;
void row(const std::string &name, double ns, double bytes, double per, bool korvan, bool is_export) {
    printf("%s    {\"name\": \"%s\", \"run_type\": \"iteration\", \"real_time\": %.4f, \"time_unit\": \"ns\", "
           "\"bytes\": %.0f, \"per\": %.0f, \"korvan\": %d, \"export\": %d}",
           first_row ? "" : ",\n", name.c_str(), ns, bytes, per, int(korvan), int(is_export));
    first_row = false;
    fflush(stdout);
}

volatile size_t sink;

std::string export_home() {
    Dl_info info;
    if (!&Kx_strcmp || !dladdr(reinterpret_cast<void *>(&Kx_strcmp), &info) || !info.dli_fname) return "?";
    return info.dli_fname;
}

// KORVAN_BENCH_FILTER=text keeps the rows whose name holds text.
bool wanted(const std::string &name) {
    const char *f = getenv("KORVAN_BENCH_FILTER");
    return !f || name.find(f) != std::string::npos;
}

}  // namespace

int main() {
    printf("{\n  \"context\": {\"bench_flags\": \"%s\", \"compiler\": \"%s\", \"core_ghz\": \"%f\", "
           "\"tsc_ghz\": \"%f\", \"exports_from\": \"%s\", \"level\": \"%d\", \"driver\": \"bench32\"},\n"
           "  \"benchmarks\": [\n",
           KX_BENCH_FLAGS, __VERSION__, kxb::core_ghz(), kxb::tsc_ghz(), export_home().c_str(),
           int(InstructionSet()));
    for (const auto &f : kxb::string_functions())
        for (const auto &impl : f.impls)
            for (size_t len : kxb::kLengths)
                for (size_t align : kxb::kAligns) {
                    const std::string name = std::string(f.name) + "/" + impl.impl + "/" +
                                             std::to_string(len) + "/" + (align ? "odd" : "0");
                    if (!wanted(name)) continue;
                    const kxb::StrInput in = kxb::make_input(f.kind, len, align);
                    const kxb::Kind kind = f.kind;
                    const int calls = kind == kxb::Kind::Case ? 2 : 1;
                    const double ns = best_ns_per_iteration(
                        [&] { sink = kxb::call_impl(kind, impl.fn, impl.fn2, in.a, in.b); });
                    row(name, ns, double(len * calls), calls, impl.korvan, impl.is_export);
                }
    for (const auto &r : kxb::batch_rows()) {
        const std::string name = std::string(r.function) + "/" + r.impl + "/" + r.size + "/-";
        if (!wanted(name)) continue;
        if (r.setup) r.setup();
        const double ns = best_ns_per_iteration([&] { sink = size_t(r.run()); });
        row(name, ns, 0, double(kxb::kBatch), r.korvan, r.is_export);
    }
    printf("\n  ]\n}\n");
    return 0;
}
