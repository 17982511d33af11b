// The SSE4.2 string instructions alone: load (folded into the instruction),
// compare, step 16 bytes, branch on the flags.  Nothing else an SSE4.2
// variant must do (the page check of its reads, the use of the result) is
// here, so no variant can beat these loops over the same bytes.
#include "harness.h"

namespace kxb {
namespace {

// Both operands from memory, as a comparison: on while no byte pair differs
// (CF clear) and b has not ended (ZF clear).
size_t two_operands(const char *a, const char *b) {
    size_t k = 0;
    __asm__ volatile(
        "1:\n\t"
        "movdqu (%[a],%[k]), %%xmm0\n\t"
        "pcmpistri $0x18, (%[b],%[k]), %%xmm0\n\t"
        "lea 16(%[k]), %[k]\n\t"
        "ja 1b"
        : [k] "+r"(k)
        : [a] "r"(a), [b] "r"(b)
        : "xmm0", "rcx", "cc", "memory");
    return k;
}

// The set in a register, the string from memory; on until the first result
// bit or the end (a span's shape).
template <int Imm>
size_t until_hit(const char *str, const char *set) {
    size_t k = 0;
    __asm__ volatile(
        "movdqu (%[set]), %%xmm1\n\t"
        "1:\n\t"
        "pcmpistri %[imm], (%[s],%[k]), %%xmm1\n\t"
        "lea 16(%[k]), %[k]\n\t"
        "ja 1b"
        : [k] "+r"(k)
        : [s] "r"(str), [set] "r"(set), [imm] "i"(Imm)
        : "xmm1", "rcx", "cc", "memory");
    return k;
}

// On until the string ends, whatever the result (a search's scan).
template <int Imm>
size_t index_to_end(const char *str, const char *set) {
    size_t k = 0;
    __asm__ volatile(
        "movdqu (%[set]), %%xmm1\n\t"
        "1:\n\t"
        "pcmpistri %[imm], (%[s],%[k]), %%xmm1\n\t"
        "lea 16(%[k]), %[k]\n\t"
        "jnz 1b"
        : [k] "+r"(k)
        : [s] "r"(str), [set] "r"(set), [imm] "i"(Imm)
        : "xmm1", "rcx", "cc", "memory");
    return k;
}

// The mask form to the end (a count's or a case conversion's shape).
template <int Imm>
size_t mask_to_end(const char *str, const char *set) {
    size_t k = 0;
    __asm__ volatile(
        "movdqu (%[set]), %%xmm1\n\t"
        "1:\n\t"
        "pcmpistrm %[imm], (%[s],%[k]), %%xmm1\n\t"
        "lea 16(%[k]), %[k]\n\t"
        "jnz 1b"
        : [k] "+r"(k)
        : [s] "r"(str), [set] "r"(set), [imm] "i"(Imm)
        : "xmm0", "xmm1", "cc", "memory");
    return k;
}

}  // namespace

// Controls: 0x00 equal any, 0x10 equal any negated, 0x0C equal ordered,
// 0x04 ranges, 0x44 ranges with a byte mask.
__attribute__((noinline)) size_t bound_strcmp(const char *a, const char *b) { return two_operands(a, b); }
__attribute__((noinline)) size_t bound_strspn(const char *s, const char *set) { return until_hit<0x10>(s, set); }
__attribute__((noinline)) size_t bound_strcspn(const char *s, const char *set) { return until_hit<0x00>(s, set); }
__attribute__((noinline)) size_t bound_strstr(const char *s, const char *pat) { return index_to_end<0x0C>(s, pat); }
__attribute__((noinline)) size_t bound_count(const char *s, const char *set) { return mask_to_end<0x00>(s, set); }
__attribute__((noinline)) size_t bound_case(const char *s, const char *range) { return mask_to_end<0x44>(s, range); }
__attribute__((noinline)) size_t bound_utf8(const char *s, const char *range) { return mask_to_end<0x04>(s, range); }

}  // namespace kxb

// The reference for the dispatch: one indirect jump in front of a routine,
// the cost a dispatched export may add over a direct call.
int32_t (*kxb_jump_target)(const char *, const char *) = nullptr;
__asm__(".text\n\t.p2align 4\n\t.globl kxb_jump_thunk\n\t.hidden kxb_jump_thunk\n"
        "kxb_jump_thunk:\n\tjmp *kxb_jump_target(%rip)\n");
