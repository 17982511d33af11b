// The generator paths a test can drive on this processor, caller-style
// buffers that hold a record at a chosen misalignment, and the check of a
// generator's published first outputs.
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
    std::string operator()(const ::testing::TestParamInfo<GeneratorPath> &info) const { return info.param.name; }
};

// Zeroed bytes enough for a Record at any of the offsets 0 to 15.
template <typename Record>
struct RecordBytes {
    alignas(16) unsigned char bytes[kx::kRecordBufferSize<Record> + 16] = {};
    void *at(size_t offset) { return bytes + offset; }
};

// A generator's record in a caller-style buffer starting offset bytes into
// RecordBytes; level is what the seeding stores.
template <typename Record>
class RecordInBuffer {
  public:
    explicit RecordInBuffer(int32_t level, size_t offset = 0) : level_(level), record_(bytes_.at(offset)) {}
    RecordInBuffer(const RecordInBuffer &) = delete;

    void *record() { return record_; }
    Record &state() { return *kx::place_record<Record>(record_); }

    // The placed record lies wholly inside the caller's buffer.
    void expect_inside_buffer() {
        const auto *start = static_cast<const unsigned char *>(record());
        const auto *rec = reinterpret_cast<const unsigned char *>(&state());
        EXPECT_GE(rec, start);
        EXPECT_LE(rec + sizeof(Record), start + kx::kRecordBufferSize<Record>);
    }

  private:
    RecordBytes<Record> bytes_;

  protected:
    int32_t level_;
    void *record_;  // into bytes_, so declared after it
};

// A generator's published first outputs: three words after seeding 0, the
// first double and the first IRandom(0, 99) each after a fresh seeding 0,
// and three words after seeding 1.
struct PublishedStart {
    uint32_t words_after_0[3];
    double real_after_0;
    int32_t irandom_after_0;
    uint32_t words_after_1[3];
};

// Gen has seed(uint32_t), bits(), real() and irandom(min, max).
template <typename Gen>
void expect_published_start(Gen &g, const PublishedStart &p) {
    g.seed(0);
    for (uint32_t w : p.words_after_0) EXPECT_EQ(g.bits(), w);
    g.seed(0);
    EXPECT_EQ(g.real(), p.real_after_0);
    g.seed(0);
    EXPECT_EQ(g.irandom(0, 99), p.irandom_after_0);
    g.seed(1);
    for (uint32_t w : p.words_after_1) EXPECT_EQ(g.bits(), w);
}

}  // namespace kxtest
