/*
 * Reports which physical seed source the library uses and whether a real draw from it works, and
 * checks the random generators against stored outputs. Each check seeds a generator with fixed
 * values and reads its first results, so seeding must come directly before reading. The generators
 * live in the library and are shared, so the checks run one after another and leave them in the
 * state of the last one.
 */
#include "tools/info_random.h"

#include <cstdio>

#include "korvan.h"

namespace korvan_info {

SeedSourceReport seed_source() {
    static const char *const kNames[5] = {"none", "time-stamp counter", "VIA store", "RDRAND", "RDSEED"};
    // Asking for no words gives the method code alone; the second call then draws eight words and
    // its return value is compared with this one.
    const int32_t code = PhysicalSeedD(nullptr, 0);
    uint32_t seeds[8];
    // RDSEED that runs dry hands the call to RDRAND (code 3): still a draw.
    const int32_t drawn = PhysicalSeedD(seeds, 8);
    const bool draws = drawn == code || (code == 4 && drawn == 3);
    // The range test keeps an unknown code from indexing past the table.
    return {code, code >= 0 && code <= 4 ? kNames[code] : "?", draws};
}

namespace {

// A check seeds one generator and compares its first outputs with the
// values it must give; it returns "" or what it got instead.
struct Check {
    const char *name;
    std::string (*run)();
};

std::string hex_mismatch(uint32_t got, uint32_t want) {
    char text[48];
    std::snprintf(text, sizeof text, "0x%08X, want 0x%08X", unsigned(got), unsigned(want));
    return text;
}

// Stops at the first wrong word and reports only that one. The words must match in order, so the
// caller seeds the generator just before.
std::string first_words(uint32_t (*next)(), const uint32_t *want, int n) {
    for (int i = 0; i < n; ++i) {
        const uint32_t got = next();
        if (got != want[i]) return hex_mismatch(got, want[i]);
    }
    return "";
}

std::string sfmt_alone() {
    // The published SFMT-11213 stream of init_gen_rand(1234).
    static const uint32_t want[] = {553293926u, 698755237u, 2442073441u, 4209880924u, 1764362329u};
    SFMTgenRandomInitD(1234, 0);
    return first_words(SFMTgenBRandomD, want, 5);
}

std::string sfmt_combined() {
    static const uint32_t want[] = {0x7E594865u, 0x04BAEA83u, 0xFCF81834u, 0x86A3B835u};
    SFMTgenRandomInitD(1, 1);
    std::string fault = first_words(SFMTgenBRandomD, want, 4);
    if (!fault.empty()) return fault;
    // Seeds again so that the double is the first output of a fresh stream, not the fifth of the
    // one above. The exact comparison is meant: the same seed must give the same bits.
    SFMTgenRandomInitD(0, 1);
    return SFMTgenRandomD() == 0.7559946626314129 ? "" : "double";
}

std::string sfmt_array() {
    static const uint32_t seeds[] = {1, 2, 3, 4};
    static const uint32_t want[] = {0x77C3DE4Eu, 0x21BEF819u, 0xA8BCDDD3u};
    SFMTgenRandomInitByArrayD(seeds, 4, 0);
    return first_words(SFMTgenBRandomD, want, 3);
}

std::string mersenne() {
    // MT19937 seeded with 0, from its output 37 on.
    static const uint32_t want[] = {602801999u, 3736673711u, 3736996288u};
    MersenneRandomInitD(0);
    return first_words(MersenneBRandomD, want, 3);
}

std::string mother() {
    static const uint32_t want[] = {1445749771u, 2509506533u, 1448685498u};
    MotherRandomInitD(0);
    return first_words(MotherBRandomD, want, 3);
}

const Check kChecks[] = {
    {"Mersenne", mersenne},         {"Mother", mother},         {"SFMT", sfmt_alone},
    {"SFMT+Mother", sfmt_combined}, {"SFMT array", sfmt_array},
};

}  // namespace

// A failed check does not stop the later ones, so the line names every generator.
std::string generator_self_check() {
    std::string line;
    for (const Check &c : kChecks) {
        const std::string fault = c.run();
        if (!line.empty()) line += ", ";
        line += c.name;
        line += fault.empty() ? " ok" : " FAILED (" + fault + ")";
    }
    return line;
}

}  // namespace korvan_info
