/* Divides every number below a bound by a divisor known only at run time:
 * setdivisoru32 prepares it once (one hardware division), then each
 * dividefixedu32 is a multiplication and shifts.  Prints the sum of the
 * quotients, and the hardware division's sum to compare.
 *   divide DIVISOR [BOUND]     (BOUND 10000000 if not given) */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <korvan.h>

int main(int argc, char **argv) {
    unsigned long long d, bound = 10000000;
    uint64_t korvan_sum = 0, hardware_sum = 0;
    uint32_t x;
    DivisorU32 divisor;
    if (argc < 2 || (d = strtoull(argv[1], NULL, 0)) == 0 || d > UINT32_MAX ||
        (argc > 2 && (bound = strtoull(argv[2], NULL, 0)) > UINT32_MAX)) {
        fprintf(stderr, "usage: divide DIVISOR [BOUND]   (1 <= DIVISOR, BOUND <= 4294967295)\n");
        return 2;
    }
    setdivisoru32(&divisor, (uint32_t)d);
    for (x = 0; x < bound; ++x) korvan_sum += dividefixedu32(&divisor, x);
    for (x = 0; x < bound; ++x) hardware_sum += x / (uint32_t)d;
    printf("sum of x / %llu for x < %llu: %llu (hardware division: %llu)\n", d, bound, (unsigned long long)korvan_sum,
           (unsigned long long)hardware_sum);
    return korvan_sum == hardware_sum ? 0 : 1;
}
