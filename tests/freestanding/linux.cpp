// The freestanding program as a Linux process, i386 or x86-64: its own
// _start and system calls, no C library.
//   freestanding_test [LEVEL] [--every]
// LEVEL: the level the processor must get; --every: exit with 77 (a ctest
// skip) when all is right but some listed variant cannot run here.
#include "freestanding/platform.h"

namespace {

#if defined(__x86_64__)
enum : long { kWrite = 1, kMmap = 9, kMprotect = 10, kSigaction = 13, kExit = 231 };
long syscall6(long n, long a, long b, long c, long d = 0, long e = 0, long f = 0) {
    register long r10 __asm__("r10") = d;
    register long r8 __asm__("r8") = e;
    register long r9 __asm__("r9") = f;
    long r;
    __asm__ volatile("syscall"
                     : "=a"(r)
                     : "a"(n), "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8), "r"(r9)
                     : "rcx", "r11", "memory");
    return r;
}
#else
// i386: INT 0x80; mmap is the old form, which takes its six arguments in
// one block.
enum : long { kWrite = 4, kMmap = 90, kMprotect = 125, kSigaction = 174, kExit = 252 };
long syscall6(long n, long a, long b, long c, long d = 0) {
    long r;
    __asm__ volatile("int $0x80" : "=a"(r) : "a"(n), "b"(a), "c"(b), "d"(c), "S"(d) : "memory");
    return r;
}
#endif

// The breakpoint: a SIGTRAP handler that counts, returning through
// rt_sigreturn (the kernel's frame for an SA_SIGINFO handler).
extern "C" void on_trap(int, void *, void *) { kxfree_traps = kxfree_traps + 1; }
extern "C" void kxfree_restorer();
#if defined(__x86_64__)
__asm__(
    ".text\n"
    "kxfree_restorer:\n\t"
    "movl $15, %eax\n\t"
    "syscall\n");
#else
__asm__(
    ".text\n"
    "kxfree_restorer:\n\t"
    "movl $173, %eax\n\t"
    "int $0x80\n");
#endif

bool same(const char *a, const char *b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

int parse_level(const char *s) {
    if (!s || !*s) return -1;
    int v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) v = 10 * v + (*s - '0');
    return v;
}

}  // namespace

volatile int kxfree_traps = 0;

namespace kxfree {

void write(const char *s, size_t n) { syscall6(kWrite, 1, long(s), long(n)); }

char *pages(unsigned n) {
#if defined(__x86_64__)
    const long base = syscall6(kMmap, 0, long(n) * 4096, 3 /* read, write */, 0x22 /* private, anonymous */, -1, 0);
#else
    const long args[6] = {0, long(n) * 4096, 3 /* read, write */, 0x22 /* private, anonymous */, -1, 0};
    const long base = syscall6(kMmap, long(args), 0, 0);
#endif
    return base < 0 && base > -4096 ? nullptr : reinterpret_cast<char *>(base);
}

bool protect(char *page) { return syscall6(kMprotect, long(page), 4096, 0) == 0; }

bool catch_traps() {
    struct {
        void (*handler)(int, void *, void *);
        unsigned long flags;
        void (*restorer)();
        uint32_t mask[2];
    } action = {on_trap, 0x4u | 0x04000000u, kxfree_restorer, {0, 0}};  // SA_SIGINFO | SA_RESTORER
    return syscall6(kSigaction, 5 /* SIGTRAP */, long(&action), 0, sizeof action.mask) == 0;
}

}  // namespace kxfree

// Called by _start with the initial stack: argc, then argv.
extern "C" [[noreturn]] void kxfree_start(long *stack) {
    const int argc = int(stack[0]);
    char **argv = reinterpret_cast<char **>(stack + 1);
    int32_t level = -1;
    bool every = false;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (same(a, "--every"))
            every = true;
        else
            level = parse_level(a);
    }
    int status = kxfree_main(level);
    if (status == kxfree_skipped && !every) status = 0;
    for (;;) syscall6(kExit, status, 0, 0);
}

#if defined(__x86_64__)
__asm__(
    ".text\n"
    ".globl _start\n"
    "_start:\n\t"
    "xorl %ebp, %ebp\n\t"
    "movq %rsp, %rdi\n\t"
    "andq $-16, %rsp\n\t"
    "call kxfree_start\n\t"
    "hlt\n");
#else
__asm__(
    ".text\n"
    ".globl _start\n"
    "_start:\n\t"
    "xorl %ebp, %ebp\n\t"
    "movl %esp, %eax\n\t"
    "andl $-16, %esp\n\t"
    "subl $12, %esp\n\t"
    "pushl %eax\n\t"
    "call kxfree_start\n\t"
    "hlt\n");
#endif
