// korvan-info --bench: every variant of every dispatched string function
// that this processor can run, timed beside the one the level binds and the
// C library's function, and the generators and the division beside an
// empty call.  It binds the slots as their first calls would and changes
// nothing else: no slot is pointed elsewhere, no thread pinned.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace korvan_info {

inline constexpr size_t kBenchLengths[] = {16, 256, 4096, 65536};
inline constexpr size_t kBenchLengthCount = sizeof(kBenchLengths) / sizeof(kBenchLengths[0]);

// One routine timed at every length.  A variant row names the variant of
// each export it calls: one, or two where the row alternates two exports
// (lower- and upper-casing take turns, so that every call converts every
// letter).
struct BenchRow {
    std::string name;  // "avx2", "C library strcmp"
    bool variant = false;
    bool bound = false;  // the variants the slots hold
    struct Call {
        std::string export_name, variant;
        int32_t level;
    };
    std::vector<Call> calls;            // empty for the C library's row
    double ns[kBenchLengthCount] = {};  // median per call
    // The median over the rounds of its time over the bound row's in the
    // same round; negative where the clock saw no time.
    double relative[kBenchLengthCount] = {};
    std::vector<double> round_ratios[kBenchLengthCount];  // that ratio in each round
};

struct BenchGroup {
    std::string name;                  // "Kx_strspn, set of 17"
    std::vector<std::string> exports;  // whose variants the rows are
    std::string input;                 // what the strings hold
    std::vector<BenchRow> rows;        // the bound row first
};

// A call of one export beside an empty function of the same shape.
struct CallRow {
    std::string name;  // "dividefixedu32(d = 7)"
    double ns = 0, floor_ns = 0;
    double relative = 0;  // as a BenchRow's, over the empty function
};

// Where a row is more than 10% faster than the bound variant (the bound
// one's time over its own above 1.1).
struct Faster {
    size_t group, row;            // indices into groups and its rows
    std::vector<size_t> lengths;  // indices into kBenchLengths
    std::vector<double> ratios;   // its time over the bound's, at each
    std::vector<int> rounds;      // in how many rounds it was more than 10% faster, at each
};

struct BenchReport {
    double seconds = 0;              // what was asked for
    double taken = 0;                // what the timing took
    int rounds = 0;                  // each row's times are one a round
    const char *emulator = nullptr;  // "QEMU" under an emulated processor
    std::vector<BenchGroup> groups;
    std::vector<std::string> untimed;  // dispatched string exports with no inputs here
    std::vector<CallRow> calls;
    std::vector<Faster> faster_variants, faster_libc;  // empty under emulation
};

// Spends about `seconds` timing (at least one call of every routine at
// every length, however small).
BenchReport run_bench(double seconds);

// The rows of the groups that beat their bound row by more than 10% at
// some length: the variants, or else the C library's functions.
std::vector<Faster> find_faster(const std::vector<BenchGroup> &groups, bool variants);

void print_bench_text(const BenchReport &r);
// The "bench" member of korvan-info's JSON object: `"bench":{...}`.
std::string bench_json(const BenchReport &r);

}  // namespace korvan_info
