/* A C99 program built against an installed korvan through pkg-config:
 *   cc -std=c99 $(pkg-config --cflags korvan64) consumer.c $(pkg-config --libs korvan64)
 * Prints one line per call; install_test.sh compares them with expected.txt,
 * as it does for consumer.cpp, which makes the same calls. */
#include <stdio.h>

#include <korvan.h>

int main(void) {
    const int bits = (int)sizeof(void *) * 8;
    const int32_t level = InstructionSet();
    const int32_t lowest = bits == 64 ? 4 : 0;
    printf("korvan%d\n", bits);
    if (level >= lowest && level <= 16 && level != 7)
        printf("InstructionSet() in range\n");
    else
        printf("InstructionSet() = %d, out of range\n", (int)level);
    printf("Kx_strcmp(\"korvan\", \"korvin\") = %d\n", (int)Kx_strcmp("korvan", "korvin"));
    printf("Kx_stricmp(\"KorVan\", \"kORvAN\") = %d\n", (int)Kx_stricmp("KorVan", "kORvAN"));
    {
        DivisorU32 by7;
        setdivisoru32(&by7, 7);
        printf("dividefixedu32(1000 / 7) = %u\n", (unsigned)dividefixedu32(&by7, 1000));
    }
    printf("RoundD(2.5) = %d\n", (int)RoundD(2.5));
    MersenneRandomInitD(0);
    printf("MersenneBRandomD() after seed 0 = %u\n", (unsigned)MersenneBRandomD());
    printf("CpuType(NULL, NULL, NULL) = %d\n", (int)CpuType(NULL, NULL, NULL));
    return 0;
}
