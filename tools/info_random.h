// korvan-info's random-number lines: the physical seed source this
// processor gives, and a self-check of each generator's first outputs.
#pragma once
#include <stdint.h>
#include <string>

namespace korvan_info {

struct SeedSourceReport {
    int32_t code;      // PhysicalSeedD's method code, 0 to 4
    const char *name;  // "RDSEED", "RDRAND", "VIA store", "time-stamp counter", "none"
    // Whether a real draw of eight words returned the same code (false for a
    // source that fails, e.g. an RDRAND stuck at all ones).
    bool draws;
};

SeedSourceReport seed_source();

// One line: every generator's check with "ok" or what it got instead, e.g.
// "Mersenne ok, Mother ok, SFMT ok, ...".  Reseeds the library-owned
// instances.
std::string generator_self_check();

}  // namespace korvan_info
