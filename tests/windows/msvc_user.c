/* A program as an MSVC user builds it: compiled by clang-cl in MSVC mode,
 * linked by lld-link against korvanNN.lib alone (/nodefaultlib: no C
 * runtime), so every call below goes through MSVC's import library to the
 * DLL.  Its entry point returns 0, or the number of the first check that
 * failed, as the process's exit code. */
#include "korvan.h"

int mainCRTStartup(void) {
    const int32_t level = InstructionSet();
    if (level < 0 || level > 16 || level == 7) return 1;
    if (Kx_strcmp("korvan", "korvin") != 'a' - 'i' || Kx_stricmp("KorVan", "kORvAN") != 0) return 2;
    if (Kx_strstr("find the needle", "needle") == 0 || Kx_strcspn("a,b;c", ",;") != 1) return 3;
    {
        DivisorU32 by7;
        DivisorI32 by3;
        setdivisoru32(&by7, 7);
        setdivisori32(&by3, 3);
        if (dividefixedu32(&by7, 1000) != 142 || dividefixedi32(&by3, -7) != -2) return 4;
    }
    MotherRandomInitD(0);
    if (MotherBRandomD() != 1445749771u) return 5;
    MersenneRandomInitD(5489);
    {
        int32_t i;
        for (i = 0; i < 100; ++i) {
            const int32_t die = MersenneIRandomD(1, 6);
            if (die < 1 || die > 6) return 6;
        }
    }
    return 0;
}
