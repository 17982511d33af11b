/* Prints, for the C library's string functions, a gdb command that names
 * the variant its resolver bound in this process (run it against libc.so
 * with the debugging symbols: bench/run.sh does). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>

int main(void) {
    static const char *const names[] = {"strcmp", "strcasecmp", "strstr", "strspn", "strcspn"};
    for (unsigned i = 0; i < sizeof names / sizeof names[0]; ++i) {
        void *fn = dlsym(RTLD_DEFAULT, names[i]);
        Dl_info info;
        if (!fn || !dladdr(fn, &info)) return 1;
        printf("echo %s\\n\ninfo symbol 0x%lx\n", names[i],
               (unsigned long)((char *)fn - (char *)info.dli_fbase));
    }
    return 0;
}
