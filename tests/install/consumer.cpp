// A C++ program built against an installed korvan through find_package
// (cxx/CMakeLists.txt).  Makes the calls consumer.c makes and prints the same
// lines, so that install_test.sh compares both with expected.txt.
#include <korvan.h>

#include <cstdio>

int main() {
    constexpr int bits = int(sizeof(void *) * 8);
    const int32_t level = InstructionSet();
    const int32_t lowest = bits == 64 ? 4 : 0;
    std::printf("korvan%d\n", bits);
    if (level >= lowest && level <= 16 && level != 7)
        std::printf("InstructionSet() in range\n");
    else
        std::printf("InstructionSet() = %d, out of range\n", int(level));
    std::printf("Kx_strcmp(\"korvan\", \"korvin\") = %d\n", int(Kx_strcmp("korvan", "korvin")));
    std::printf("Kx_stricmp(\"KorVan\", \"kORvAN\") = %d\n", int(Kx_stricmp("KorVan", "kORvAN")));
    DivisorU32 by7;
    setdivisoru32(&by7, 7);
    std::printf("dividefixedu32(1000 / 7) = %u\n", unsigned(dividefixedu32(&by7, 1000)));
    std::printf("RoundD(2.5) = %d\n", int(RoundD(2.5)));
    MersenneRandomInitD(0);
    std::printf("MersenneBRandomD() after seed 0 = %u\n", unsigned(MersenneBRandomD()));
    std::printf("CpuType(NULL, NULL, NULL) = %d\n", int(CpuType(nullptr, nullptr, nullptr)));
    return 0;
}
