// What korvan sees on this processor: the first thing to run, and what a bug
// report asks for.
#include <cstdio>
#include <cstring>

#include "dispatch/registry.h"
#include "korvan.h"

namespace {

// What each level adds to the one below it.
const char *level_features(int32_t level) {
    static const char *const kAdds[17] = {
        "80386",  "x87 FPU, MMX", "CMOV", "SSE", "SSE2", "SSE3", "SSSE3", "",
        "SSE4.1", "POPCNT", "SSE4.2", "AVX", "PCLMULQDQ, AES", "AVX2",
        "FMA3, F16C, BMI1, BMI2, LZCNT", "AVX-512F", "AVX-512DQ/BW/VL"};
    return level >= 0 && level <= 16 ? kAdds[level] : "?";
}

void print_text() {
    const int32_t level = InstructionSet();
    std::printf("korvan%d\n", int(sizeof(void *) * 8));
    std::printf("instruction-set level: %d\n", level);
    for (int32_t l = 1; l <= level; ++l)
        if (*level_features(l)) std::printf("  %2d  %s\n", l, level_features(l));
}

}  // namespace

int main(int argc, char **argv) {
    (void)argc;
    (void)argv;
    print_text();
    return 0;
}
