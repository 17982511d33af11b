// Rolls dice with korvan's Mersenne Twister through korvan.hpp and
// <random>, seeded from the processor's random-number instructions unless a
// seed is given (the same seed rolls the same dice).
//   dice [ROLLS [SEED]]
#include <korvan.hpp>

#include <cstdio>
#include <cstdlib>
#include <random>

int main(int argc, char **argv) {
    const long rolls = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10;
    std::uint32_t seed;
    if (argc > 2) {
        seed = std::uint32_t(std::strtoul(argv[2], nullptr, 0));
    } else if (PhysicalSeedD(&seed, 1) == 0) {
        std::fprintf(stderr, "dice: no physical seed on this processor; give one\n");
        return 1;
    }
    if (rolls < 1 || rolls > 1000000) {
        std::fprintf(stderr, "usage: dice [ROLLS [SEED]]   (1 to 1000000 rolls)\n");
        return 2;
    }

    // The library has one Mersenne Twister per process: reseed it, and take
    // a handle to it.
    auto generator = korvan::mersenne::reseed(seed);
    std::uniform_int_distribution<int> die(1, 6);
    long faces[7] = {};
    std::printf("rolls:");
    for (long i = 0; i < rolls; ++i) {
        const int face = die(generator);
        ++faces[face];
        if (i < 60) std::printf(" %d", face);
    }
    std::printf("%s\n", rolls > 60 ? " ..." : "");
    for (int face = 1; face <= 6; ++face) std::printf("%d: %ld\n", face, faces[face]);
    return 0;
}
