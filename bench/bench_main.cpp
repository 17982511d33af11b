// The 64-bit benchmarks on Google Benchmark: every string row at every
// length and alignment, every batch row, and the clocks the report turns
// nanoseconds into cycles with.
#include <dlfcn.h>

#include <benchmark/benchmark.h>

#include <string>

#include "batches.h"
#include "cases.h"

namespace {

// Turns the table from string_functions() and the rows from batch_rows() into registered
// benchmarks, which main then runs in one go. Registration only builds names and inputs; the timed
// loops sit in lambdas that run later, inside RunSpecifiedBenchmarks, so they capture by value
// what the loop variables held. Counters set after each timed loop and the context entries set in
// main carry the figures needed to interpret the times.
void register_strings() {
    for (const auto &f : kxb::string_functions())
        for (const auto &impl : f.impls)
            for (size_t len : kxb::kLengths)
                for (size_t align : kxb::kAligns) {
                    // For example, glibc's strcmp at length 16 with align 1 becomes
                    // "Kx_strcmp/glibc/16/odd", the same name bench32.cpp builds.
                    const std::string name = std::string(f.name) + "/" + impl.impl + "/" + std::to_string(len) +
                                             "/" + (align ? "odd" : "0");
                    // The buffers are never freed, so the pointers copied into the lambda stay
                    // valid until it runs.
                    const kxb::StrInput in = kxb::make_input(f.kind, len, align);
                    const kxb::Kind kind = f.kind;
                    const bool bound = std::string(impl.impl) == "bound";
                    // A case row makes two passes per iteration, so length 64 reports 128 bytes
                    // and per = 2.
                    const int calls = kind == kxb::Kind::Case ? 2 : 1;
                    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State &state) {
                        for (auto _ : state) {
                            // Bound loops need both pointers, and bound_case has no fn2, which
                            // call_impl would call through null for Kind::Case.
                            if (bound) {
                                benchmark::DoNotOptimize(
                                    reinterpret_cast<kxb::BoundFn>(impl.fn)(in.a, in.b));
                                if (calls == 2)
                                    benchmark::DoNotOptimize(
                                        reinterpret_cast<kxb::BoundFn>(impl.fn)(in.a, in.b));
                            } else {
                                benchmark::DoNotOptimize(kxb::call_impl(kind, impl.fn, impl.fn2, in.a, in.b));
                            }
                            // Makes the compiler assume memory changed, so in-place writes are
                            // kept and loads are not carried across iterations.
                            benchmark::ClobberMemory();
                        }
                        state.counters["bytes"] = double(len * calls);
                        state.counters["per"] = calls;
                        state.counters["korvan"] = impl.korvan;
                        state.counters["export"] = impl.is_export;
                    });
                }
}

void register_batches() {
    for (const auto &row : kxb::batch_rows()) {
        const std::string name = std::string(row.function) + "/" + row.impl + "/" + row.size + "/-";
        benchmark::RegisterBenchmark(name.c_str(), [row](benchmark::State &state) {
            // Runs before the timed loop, so its cost stays out of the result.
            if (row.setup) row.setup();
            for (auto _ : state) benchmark::DoNotOptimize(row.run());
            state.counters["per"] = double(kxb::kBatch);
            state.counters["korvan"] = row.korvan;
            state.counters["export"] = row.is_export;
        });
    }
}

// Where an export's code comes from: the shared library, or the run is void.
std::string export_home() {
    Dl_info info;
    // A null address or a failed lookup yields "?" instead of a path.
    if (!&Kx_strcmp || !dladdr(reinterpret_cast<void *>(&Kx_strcmp), &info) || !info.dli_fname) return "?";
    return info.dli_fname;
}

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("bench_flags", KX_BENCH_FLAGS);
    benchmark::AddCustomContext("compiler", __VERSION__);
    benchmark::AddCustomContext("core_ghz", std::to_string(kxb::core_ghz()));
    benchmark::AddCustomContext("tsc_ghz", std::to_string(kxb::tsc_ghz()));
    benchmark::AddCustomContext("exports_from", export_home());
    benchmark::AddCustomContext("level", std::to_string(InstructionSet()));
    register_strings();
    register_batches();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
