// The freestanding program on the bare machine, after boot.S: output
// through the first serial port, the pages from a static area with the
// page tables' present bits for their protection, the breakpoint counted
// by its exception handler, and the end through the emulator's shutdown
// port.  The run's parameters (XCR0, the level to expect) are in the boot
// sector, where the test writes them into its copy of the image.
#include <cpuid.h>

#include "freestanding/platform.h"

extern "C" {
extern const volatile uint32_t kxboot_xcr0;
extern const volatile uint16_t kxboot_level;
extern uintptr_t kxmetal_pt[];  // the page table of the low megabytes
volatile int kxfree_traps = 0;
}

namespace {

void outb(uint16_t port, uint8_t v) { __asm__ volatile("outb %0, %1" : : "a"(v), "Nd"(port)); }
uint8_t inb(uint16_t port) {
    uint8_t v;
    __asm__ volatile("inb %1, %0" : "=a"(v) : "Nd"(port));
    return v;
}

constexpr uint16_t kCom1 = 0x3F8;

// 115200 baud, 8 data bits, no parity, one stop bit, no interrupts.
void serial_init() {
    outb(kCom1 + 1, 0);
    outb(kCom1 + 3, 0x80);
    outb(kCom1 + 0, 1);
    outb(kCom1 + 1, 0);
    outb(kCom1 + 3, 0x03);
}

void serial_put(char c) {
    while (!(inb(kCom1 + 5) & 0x20)) {}
    outb(kCom1, uint8_t(c));
}

void put(const char *s) {
    while (*s) serial_put(*s++);
}

void put_hex(uint64_t v, int digits) {
    char buf[17];
    for (int i = digits - 1; i >= 0; --i, v >>= 4) buf[i] = "0123456789ABCDEF"[v & 15];
    buf[digits] = 0;
    put(buf);
}

// Once the last byte has left the serial port.
[[noreturn]] void shut_down() {
    while (!(inb(kCom1 + 5) & 0x40)) {}
    for (const char *s = "Shutdown"; *s; ++s) outb(0x8900, uint8_t(*s));
    for (;;) __asm__ volatile("cli; hlt");
}

// The AVX and AVX-512 state as the run asks, as far as the processor has
// it (the x87 and SSE state always): what XGETBV then reads, and so what
// the level decision sees.
uint32_t enable_xsave() {
    unsigned a, b, c, d;
    __cpuid(1, a, b, c, d);
    if (!(c & bit_XSAVE)) return 0;
    uintptr_t cr4;
    __asm__ volatile("mov %%cr4, %0" : "=r"(cr4));
    __asm__ volatile("mov %0, %%cr4" : : "r"(cr4 | uintptr_t(1) << 18));  // OSXSAVE
    __cpuid_count(0xD, 0, a, b, c, d);
    const uint32_t xcr0 = (kxboot_xcr0 & a) | 3;
    __asm__ volatile("xsetbv" : : "a"(xcr0), "d"(0), "c"(0));
    return xcr0;
}

alignas(4096) char area[8 * 4096];

}  // namespace

namespace kxfree {

void write(const char *s, size_t n) {
    for (size_t i = 0; i < n; ++i) serial_put(s[i]);
}

char *pages(unsigned n) { return n * 4096 <= sizeof area ? area : nullptr; }

bool protect(char *page) {
    kxmetal_pt[uintptr_t(page) / 4096] &= ~uintptr_t(1);
    __asm__ volatile("invlpg (%0)" : : "r"(page) : "memory");
    return true;
}

bool catch_traps() { return true; }

}  // namespace kxfree

extern "C" [[noreturn]] void kxmetal_main() {
    serial_init();
    put("xcr0 ");
    put_hex(enable_xsave(), 8);
    put("\n");
    // Whether every variant ran, the test reads from the program's output.
    const int status = kxfree_main(kxboot_level == 0xFFFF ? -1 : int32_t(kxboot_level));
    put(status == 0 || status == kxfree_skipped ? "exit 0\n" : "exit 1\n");
    shut_down();
}

extern "C" [[noreturn]] void kxmetal_fault(uintptr_t vector, uintptr_t error, uintptr_t address, uintptr_t cr2) {
    put("\nfault: exception ");
    put_hex(vector, 2);
    put(", error ");
    put_hex(error, 8);
    put(", at ");
    put_hex(address, 2 * sizeof address);
    put(", CR2 ");
    put_hex(cr2, 2 * sizeof cr2);
    put("\nexit 1\n");
    shut_down();
}
