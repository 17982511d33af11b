// The generator paths a test can drive on this processor, and caller-style
// buffers that hold a record at a chosen misalignment.
#pragma once
#include <gtest/gtest.h>
#include <stdint.h>
#include <ostream>
#include <string>
#include <vector>

#include "korvan.h"
#include "random/paths.h"
#include "random/record.h"

namespace kxtest {

struct GeneratorPath {
    const char *name;
    int32_t level;  // stored at seeding; picks the path
};

// The scalar path runs everywhere; the SSE2 path needs SSE2.
inline std::vector<GeneratorPath> runnable_generator_paths() {
    std::vector<GeneratorPath> paths{{"scalar", 3}};
    if (InstructionSet() >= kx::kLevelSse2) paths.push_back({"sse2", kx::kLevelSse2});
    return paths;
}

inline void PrintTo(const GeneratorPath &p, std::ostream *os) { *os << p.name << " (level " << p.level << ")"; }

inline bool is_sse2(const GeneratorPath &p) { return p.level >= kx::kLevelSse2; }

struct GeneratorPathName {
    std::string operator()(const ::testing::TestParamInfo<GeneratorPath> &info) const {
        return info.param.name;
    }
};

// Zeroed bytes enough for a Record at any of the offsets 0 to 15.
template <typename Record>
struct RecordBytes {
    alignas(16) unsigned char bytes[kx::kRecordBufferSize<Record> + 16] = {};
    void *at(size_t offset) { return bytes + offset; }
};

}  // namespace kxtest
