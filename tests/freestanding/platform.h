// What the freestanding program needs from what it runs on: a Linux process
// (linux.cpp: system calls, no C library) or the bare machine (metal.cpp
// and boot.S: a boot sector, protected or long mode, paging of its own).
#pragma once
#include <stddef.h>
#include <stdint.h>

namespace kxfree {

void write(const char *s, size_t n);
// n pages, readable and writable, page-aligned; null if there are none.
char *pages(unsigned n);
// Makes one page of them inaccessible: any access to it faults.
bool protect(char *page);
// From now on a breakpoint (int3) counts in traps and the program goes on.
bool catch_traps();

}  // namespace kxfree

extern "C" volatile int kxfree_traps;

// The program: checks every export and returns 0 when all is right, 1 when
// something is wrong, and kxfree_skipped when all is right but some variant
// of the lists needs more than the processor has.  want_level is the level
// the processor must get, or -1 for any.
inline constexpr int kxfree_skipped = 77;
int kxfree_main(int32_t want_level);
