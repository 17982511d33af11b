/*
 * Answers processor queries from a FakeCpu's fields, so that code taking a CpuSource can be tested
 * without depending on the host. The callbacks get the FakeCpu back through an untyped context
 * pointer, count the calls that execute an instruction, and record a test failure when the
 * described processor lacks that instruction.
 */
#include "support/fake_cpu.h"

#include <gtest/gtest.h>

namespace kxtest {

namespace {

const FakeCpu &self(const void *ctx) { return *static_cast<const FakeCpu *>(ctx); }

bool cpuid_present(const void *ctx) { return self(ctx).has_cpuid; }

kx::CpuidRegs cpuid(const void *ctx, uint32_t leaf, uint32_t subleaf) {
    const FakeCpu &cpu = self(ctx);
    ++cpu.cpuid_calls;
    EXPECT_TRUE(cpu.has_cpuid) << "CPUID executed on a processor without it";
    auto it = cpu.leaves.find({leaf, subleaf});
    // An unlisted leaf answers zeros, as an unsupported leaf often does.
    return it == cpu.leaves.end() ? kx::CpuidRegs{0, 0, 0, 0} : it->second;
}

// A table without leaf 1 reads as every feature bit clear, so the checks below fail for it.
bool bit_of_leaf1(const FakeCpu &cpu, bool ecx, unsigned n) {
    auto it = cpu.leaves.find({1, 0});
    if (it == cpu.leaves.end()) return false;
    return (((ecx ? it->second.ecx : it->second.edx) >> n) & 1) != 0;
}

uint64_t xgetbv(const void *ctx, uint32_t) {
    const FakeCpu &cpu = self(ctx);
    ++cpu.xgetbv_calls;
    EXPECT_TRUE(bit_of_leaf1(cpu, true, 27)) << "XGETBV executed without OSXSAVE";
    return cpu.xcr0;
}

bool sse_state_saved(const void *ctx) {
    const FakeCpu &cpu = self(ctx);
    ++cpu.probe_calls;
    EXPECT_TRUE(bit_of_leaf1(cpu, false, 24)) << "FXSAVE executed without FXSR";
    return cpu.saves_sse;
}

}  // namespace

// The source points at this object and copies nothing, so the FakeCpu must outlive it, and later
// changes to its fields show in later answers.
kx::CpuSource FakeCpu::source() const { return {this, cpuid_present, cpuid, xgetbv, sse_state_saved}; }

}  // namespace kxtest
