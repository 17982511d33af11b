// A fake processor for the decisions over a CpuSource: a table of CPUID
// answers, an XCR0 value, the EFLAGS and FXSAVE answers, and a record of
// what was asked.  Asking for something a real processor of that kind would
// fault on fails the test.
#pragma once
#include <map>
#include <stdint.h>
#include <utility>

#include "dispatch/cpu_source.h"

namespace kxtest {

struct FakeCpu {
    std::map<std::pair<uint32_t, uint32_t>, kx::CpuidRegs> leaves;
    uint64_t xcr0 = 0;
    bool has_cpuid = true;
    bool saves_sse = true;

    mutable unsigned cpuid_calls = 0, xgetbv_calls = 0, probe_calls = 0;

    FakeCpu &leaf(uint32_t leaf, kx::CpuidRegs r, uint32_t subleaf = 0) {
        leaves[{leaf, subleaf}] = r;
        return *this;
    }
    kx::CpuSource source() const;
};

}  // namespace kxtest
