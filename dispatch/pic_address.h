// korvan32's position-independent code finds its static data from the GOT
// address, which the compiler gets by calling a thunk that returns its own
// return address.  That second call and return cost about as much as the
// caller's call of the export (docs/bench/tuning.md).  Where this header
// says so, the exports get their data's address instead from a call to the
// next instruction and a pop, with the distance to the data added (the
// linker resolves it, so no relocation touches the code).  Processors that
// know that call is no call keep it off their return-address stack, and it
// then costs next to nothing.  A processor that does push it mispredicts
// the export's own return once per call; the result is the same.  A shadow
// stack would take that return for a forged one, so a build with return
// protection (-fcf-protection, which marks the library as fit for one)
// keeps the thunk.
//
// The data must be hidden, with external linkage and the assembler name the
// macro is given: the compiler then takes the pointer it cannot trace as
// one that may point into it.
#pragma once

#if defined(__i386__) && defined(__PIC__) && defined(__ELF__) && !(defined(__CET__) && (__CET__ & 2))
#define KX_PIC_ADDRESS_BY_CALL 1
// out = the address of the object named label (a string literal), plus
// offset (a constant).
#define KX_PIC_ADDRESS(label, offset, out) \
    __asm__("call 1f\n1:\tpopl %0\n\taddl $" label "+%c1-1b, %0" : "=r"(out) : "i"(offset))
#else
#define KX_PIC_ADDRESS_BY_CALL 0
#endif
