/*
 * Grades the processor on the level scale and keeps the answer for the whole library. The steps
 * are walked upwards, each need tested in table order against the CpuSource, and the walk ends at
 * the first one missing. InstructionSet and the level-chosen slots share one cache, so the walk
 * normally runs once.
 */
#include "dispatch/level.h"

#include "dispatch/level_scale.h"

#include "korvan.h"

namespace kx {

namespace {

// The leaves the steps ask for, each asked of the processor once.
class Leaves {
  public:
    explicit Leaves(const CpuSource &src) : src_(src) {}
    const CpuidRegs &get(uint32_t leaf, uint32_t subleaf) {
        for (uint32_t i = 0; i < count_; ++i)
            if (known_[i].leaf == leaf && known_[i].subleaf == subleaf) return known_[i].regs;
        // Once the table is full, a new leaf overwrites the last entry: the answer stays right, at
        // the cost of asking again. The returned reference therefore holds only until the next
        // get.
        Known &k = known_[count_ < kMax ? count_++ : kMax - 1];
        k = {leaf, subleaf, src_.cpuid(src_.ctx, leaf, subleaf)};
        return k.regs;
    }

  private:
    struct Known {
        uint32_t leaf, subleaf;
        CpuidRegs regs;
    };
    static constexpr uint32_t kMax = 4;
    const CpuSource &src_;
    Known known_[kMax];
    uint32_t count_ = 0;
};

bool met(const LevelNeed &need, const CpuSource &src, Leaves &leaves, Mode mode) {
    switch (need.kind) {
    case LevelNeed::kEnd: return true;
    case LevelNeed::kCpuid: return src.has_cpuid(src.ctx);
    case LevelNeed::kLeaves: return leaves.get(0, 0).eax != 0;
    case LevelNeed::kBit: return has_bit(leaves.get(need.bit.leaf, need.bit.subleaf), need.bit);
    case LevelNeed::kSseSaved: return src.sse_state_saved(src.ctx);
    case LevelNeed::kStateSaved: {
        const uint64_t state = need.state | (mode == Mode::k64 ? need.state64 : 0);
        // Every wanted bit must be set; a partly saved state counts as missing.
        return (src.xgetbv(src.ctx, 0) & state) == state;
    }
    }
    return false;
}

}  // namespace

int32_t decide_level(const CpuSource &src, Mode mode) {
    Leaves leaves(src);
    int32_t level = kLevel386;
    for (const LevelStep &step : kLevelSteps) {
        if (mode == Mode::k64 && step.level <= kLevelSse2) {
            level = step.level;
            continue;
        }
        for (const LevelNeed &need : step.needs) {
            if (need.kind == LevelNeed::kEnd) break;
            // Features above a gap don't count: SSE4.1 without POPCNT gives 8, even if AVX is
            // present.
            if (!met(need, src, leaves, mode)) return level;
        }
        level = step.level;
    }
    return level;
}

__attribute__((noinline, cold)) int32_t decide_and_store(std::atomic<int32_t> &cache, const CpuSource &src) {
    const int32_t level = decide_level(src);
    cache.store(level, std::memory_order_relaxed);
    return level;
}

namespace {
// The unset mark must be negative, since 0 is a valid level.
constinit std::atomic<int32_t> level_cache{-1};
}

int32_t instruction_set() { return cached_level(level_cache, hardware_cpu); }

}  // namespace kx

extern "C" KORVAN_API int32_t InstructionSet(void) { return kx::instruction_set(); }
