// Whether the tests run under an emulated processor (the test matrix sets
// KORVAN_EMULATED_CPU), so long sweeps can shrink there.
#pragma once
#include <cstdlib>

namespace kxtest {

inline const char *emulated_cpu() { return std::getenv("KORVAN_EMULATED_CPU"); }

// Iteration count: full natively, a tenth under emulation.
inline unsigned iterations(unsigned native) {
    return emulated_cpu() ? (native / 10 ? native / 10 : 1) : native;
}

}  // namespace kxtest
