// Whether the tests run on a slow runner: an emulated processor (the test
// matrix sets KORVAN_EMULATED_CPU) or an instrumenting one such as valgrind
// (KORVAN_INSTRUMENTED), so long loops can shrink and sweeps stay native.
#pragma once
#include <cstdlib>
#include <string_view>

namespace kxtest {

inline const char *emulated_cpu() { return std::getenv("KORVAN_EMULATED_CPU"); }

// Valgrind keeps no floating-point status flags and delivers no
// floating-point traps.
inline bool instrumented() { return std::getenv("KORVAN_INSTRUMENTED") != nullptr; }

// The valgrind runs of the test matrix, under which the string exports bind
// their byte-at-a-time variants.
inline bool under_valgrind() {
    const char *runner = std::getenv("KORVAN_INSTRUMENTED");
    return runner && std::string_view(runner) == "valgrind";
}

inline bool slow_runner() { return emulated_cpu() || instrumented(); }

// Iteration count: full natively, a tenth on a slow runner.
inline unsigned iterations(unsigned native) { return slow_runner() ? (native / 10 ? native / 10 : 1) : native; }

}  // namespace kxtest
