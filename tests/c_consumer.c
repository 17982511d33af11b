/* A plain C99 user of the shared library. */
#include <stdio.h>

#include "korvan.h"

/* The exit status names the first failing check, 1 to 6; 0 means all passed. */
int main(void) {
    int32_t level = InstructionSet();
    if (level < 0 || level > 16 || level == 7) return 1;
    if (Kx_strcmp("korvan", "korvan") != 0 || Kx_strcmp("a", "b") != -1) return 2;
    if (Kx_stricmp("KORVAN", "korvan") != 0) return 3;
    {
        DivisorI32 by7;
        setdivisori32(&by7, 7);
        if (dividefixedi32(&by7, -7) != -1) return 4;
    }
    /* Both inputs are ties, which go to the even neighbour: -2.5 gives -2, not -3. */
    if (RoundD(3.5) != 4 || RoundF(-2.5f) != -2) return 5;
    MotherRandomInitD(0);
    /* Holds only for the first draw after seeding with 0. */
    if (MotherBRandomD() != 1445749771u) return 6;
    printf("level %d\n", (int)level);
    return 0;
}
