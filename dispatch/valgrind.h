// Whether the program runs under valgrind, asked through valgrind's client
// request: a sequence of rotations of EDI (RDI) by 64 (128) bits in all and
// an exchange of EBX (RBX) with itself, which the processor runs as a no-op
// and valgrind recognises as a request.  EAX (RAX) points to the request
// and its five arguments; EDX (RDX) holds the answer, left at its default
// 0 when no valgrind runs.  Nothing is linked; a few cycles natively.
#pragma once
#include <stdint.h>

namespace kx {

inline bool running_on_valgrind() {
    constexpr uintptr_t kRunningOnValgrind = 0x1001;
    volatile uintptr_t request[6] = {kRunningOnValgrind, 0, 0, 0, 0, 0};
    uintptr_t answer = 0;
#if defined(__x86_64__)
    __asm__ volatile(
        "rolq $3, %%rdi; rolq $13, %%rdi\n\t"
        "rolq $61, %%rdi; rolq $51, %%rdi\n\t"
        "xchgq %%rbx, %%rbx"
        : "+d"(answer)
        : "a"(&request[0])
        : "cc", "memory");
#else
    __asm__ volatile(
        "roll $3, %%edi; roll $13, %%edi\n\t"
        "roll $29, %%edi; roll $19, %%edi\n\t"
        "xchgl %%ebx, %%ebx"
        : "+d"(answer)
        : "a"(&request[0])
        : "cc", "memory");
#endif
    return answer != 0;
}

}  // namespace kx
