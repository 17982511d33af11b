#!/usr/bin/env python3
"""check_levels.py LIBRARY BITS: fails if a function of the library holds an
instruction that a processor it may run on lacks.

Which level a function may run at is read from its name.  A function whose
own name (template arguments and parameters left out) ends in an
instruction-set tag, as strcmp_sse42, mersenne_refill_sse2, strcmp_avx2,
rdrand or a lambda inside one of them do, is compiled under that target
attribute and is reached only through a choice that has seen the feature;
every other function is baseline code, which runs on every processor the
build supports.  A helper given a target attribute must therefore carry its tag in
its name: one without it fails here rather than slipping through.

Baseline code of korvan32 runs from the 80386 up (level 0): it may hold the
80386 integer instructions and the 80387 ones (the cdecl convention returns
doubles in st(0); a processor without a floating-point unit relies on the
operating system's emulation) and nothing else, so no CMOV, FCOMI, BSWAP,
CMPXCHG, multi-byte NOP, MMX, SSE or later.  The instructions that the
library executes only after testing for them (CPUID after the ID-flag test,
RDTSC, FXSAVE, XGETBV, the VIA store) are allowed in the few functions
named below.  Baseline code of korvan64 runs on every x86-64 processor
(level 4): nothing beyond SSE2.  Tagged code holds nothing above its tag:
no 256-bit registers in an SSE4.2 routine.  AVX-512 (an EVEX-encoded
instruction, a mask or zmm register) stands only in the _avx512 routines,
which level 16 reaches, and only from the sets that level guarantees:
Foundation, DQ, BW and VL.  An instruction of a later set (VBMI, VBMI2,
BITALG, VPOPCNTDQ, IFMA, VNNI, CD, BF16, FP16, GFNI, ...) fails wherever it
stands: a processor of level 16 may lack it.  And in
korvan32, which a caller may enter with a stack aligned to 4 bytes only, no
function makes an aligned access to the stack unless it realigns the stack
pointer itself.
"""
import re
import subprocess
import sys

# Tags, most specific first, and the level each one stands for.  rdrand and
# rdseed are features outside the level scale; a processor that has them
# has CMOV too (GCC uses it with them).
TAGS = [("avx512", 16), ("avx2", 13), ("avx", 11), ("sse4_2", 10), ("sse42", 10), ("popcnt", 9),
        ("sse4_1", 8), ("sse41", 8), ("ssse3", 6), ("sse3", 5), ("sse2", 4), ("sse", 3),
        ("rdrand", 2), ("rdrnd", 2), ("rdseed", 2)]
# A tag is the whole of a name or its last part after an underscore.
TAG_RE = re.compile(r"(?:^|_)(" + "|".join(t for t, _ in TAGS) + r")$", re.I)

# The 80386 and 80387 instructions, as objdump spells them (AT&T, with or
# without a size suffix).  tzcnt is how objdump shows REP BSF, which GCC
# emits for a count of trailing zeros of a non-zero word: a processor
# without BMI1 runs it as BSF, with the same result.  pause is how objdump
# shows REP NOP, a plain NOP to processors before the Pentium 4.  UD2 (GCC's trap for
# the unreachable) is meant to fault, and does so on every processor.
I386 = re.compile(r"""^(
    mov[bwl]?|movs[bw][wl]|movz[bw][wl]|movs[bwl]?|push[lw]?|pop[lw]?|pusha[lw]?|popa[lw]?|pushf[lw]?|popf[lw]?|
    lea[lw]?|add[bwl]?|adc[bwl]?|sub[bwl]?|sbb[bwl]?|i?mul[bwl]?|i?div[bwl]?|inc[bwl]?|dec[bwl]?|neg[bwl]?|
    not[bwl]?|and[bwl]?|or[bwl]?|xor[bwl]?|test[bwl]?|cmp[bwl]?|s[ah][lr][bwl]?|ro[lr][bwl]?|rc[lr][bwl]?|
    sh[lr]d[wl]?|bt[src]?[wl]?|bs[fr][wl]?|tzcnt[wl]?|set[a-z]+|j[a-z]+|call[lw]?|ret[lw]?|leave[lw]?|enter[lw]?|
    nop|xchg[bwl]?|cbtw|cwtl|cwtd|cltd|lods[bwl]?|stos[bwl]?|scas[bwl]?|cmps[bwl]?|[sl]ahf|cl[cdi]|st[cdi]|cmc|
    int3?|hlt|loop[a-z]*|xlat[b]?|ud2|pause|
    f(ld|st|stp|ild|ist|istp|add|addp|iadd|sub|subp|subr|subrp|isub|isubr|mul|mulp|imul|div|divp|divr|divrp|
      idiv|idivr|com|comp|compp|ucom|ucomp|ucompp|icom|icomp)[slt]?l?|
    fchs|fabs|fsqrt|frndint|fxch|ftst|fxam|fld(z|1|pi|l2e|l2t|lg2|ln2)|fn?stsw|fn?stcw|fldcw|fn?clex|fn?init|
    fwait|wait|fn?stenv|fldenv|fn?save|frstor|fprem1?|fscale|fxtract|f2xm1|fyl2xp?1?|fptan|fpatan|fsin|fcos|
    fsincos|ffree|fincstp|fdecstp|fbld|fbstp
)$""", re.X)

# Instructions that baseline code executes only after testing for them,
# and the functions that do so (a regular expression over the demangled
# name): CPUID after the ID-flag test (cpuid_ex and ReadTSC promise no
# test), FXSAVE and FXRSTOR after FXSR, XGETBV after OSXSAVE, RDTSC after
# the TSC bit (ReadTSC promises no test), the VIA store after its enabled bit.
GATED = {
    "cpuid": r"^(kx::hw_cpuid|kx::\(anonymous namespace\)::cpuid|ReadTSC|cpuid_ex)\b",
    "rdtsc": r"^(ReadTSC|kx::seed_tsc)\b",
    "fxsave": r"^kx::\(anonymous namespace\)::sse_state_saved\b",
    "fxrstor": r"^kx::\(anonymous namespace\)::sse_state_saved\b",
    "xgetbv": r"^kx::\(anonymous namespace\)::xgetbv\b",
    "xstore-rng": r"^kx::seed_via\b",
}

VECTOR_REG = re.compile(r"%(xmm|ymm|zmm|mm|k)[0-9]")

# AVX-512 by its operands where the encoding does not show it: the mask
# instructions are VEX-encoded.
AVX512_OPERAND = re.compile(r"%(zmm[0-9]+|k[0-7])\b")

# Instructions of the AVX-512 sets after Foundation, DQ, BW and VL, and of
# the other sets no level includes, by set.  Matched against the whole
# mnemonic in any encoding (AVX-VNNI and GFNI have VEX and SSE forms too);
# VAES and VPCLMULQDQ only in their EVEX form.
LATER_SETS = [
    ("VBMI", r"vpermb|vpermi2b|vpermt2b|vpmultishiftqb"),
    ("VBMI2", r"vpcompress[bw]|vpexpand[bw]|vpsh[lr]dv?[wdq]"),
    ("BITALG", r"vpopcnt[bw]|vpshufbitqmb"),
    ("VPOPCNTDQ", r"vpopcnt[dq]"),
    ("IFMA", r"vpmadd52[lh]uq"),
    ("VNNI", r"vpdp(bus|wss)ds?"),
    ("CD", r"vpconflict[dq]|vplzcnt[dq]|vpbroadcastm(b2q|w2d)"),
    ("BF16", r"vcvtne2?ps2bf16|vdpbf16ps"),
    # Half-precision arithmetic; vcvtph2ps and vcvtps2ph are F16C's.
    ("FP16", r"(?!vcvtph2ps$|vcvtps2ph$)v(\w+[ps]h|cvt\w*ph\w*)"),
    ("VP2INTERSECT", r"vp2intersect[dq]"),
    ("ER, PF, 4FMAPS or 4VNNIW",
     r"vexp2p[sd]|vrcp28\w+|vrsqrt28\w+|v(gather|scatter)pf[01]\w+|v4fn?madd[ps]s|vp4dpwssds?"),
    ("GFNI", r"v?gf2p8\w+"),
]
LATER_EVEX_SETS = [("VAES or VPCLMULQDQ", r"vaes\w+|vpclmul\w+")]


def later_set(mnemonic, evex):
    """The set after AVX-512 F, DQ, BW and VL that the instruction is of, or None."""
    for name, pattern in LATER_SETS + (LATER_EVEX_SETS if evex else []):
        if re.fullmatch(pattern, mnemonic):
            return name
    return None


# Prefixes that may stand before an EVEX instruction: segment overrides and
# the address size.
EVEX_PREFIXES = {"26", "2e", "36", "3e", "64", "65", "67"}


def is_evex(raw, mnemonic):
    """Whether the instruction's bytes are EVEX-encoded (0x62 first, which
    in 32-bit code is BOUND when its operand is in memory)."""
    for byte in raw.split():
        if byte not in EVEX_PREFIXES:
            return byte == "62" and not mnemonic.startswith("bound")
    return False


def level_of(mnemonic, operands):
    """The lowest level whose processors have this instruction, roughly:
    enough to tell SSE from SSE4.2 from AVX (AVX-512 is told apart before)."""
    if "%ymm" in operands or (mnemonic.startswith("v") and "%xmm" in operands) or mnemonic == "vzeroupper":
        return 11
    if mnemonic in ("lzcnt", "andn", "bextr", "blsi", "blsr", "blsmsk", "bzhi", "mulx", "pdep", "pext", "rorx",
                    "sarx", "shlx", "shrx"):
        return 14
    if re.match(r"^(pcmp[ei]str[im]|crc32[bwlq]?)$", mnemonic):
        return 10
    if mnemonic.startswith("popcnt"):
        return 9
    if re.match(r"^(ptest|pblendvb|pblendw|blendv?p[sd]|pmin(sb|sd|uw|ud)|pmax(sb|sd|uw|ud)|pextr[bdq]|pinsr[bdq]|"
                r"pmov[sz]x\w+|pmuldq|pmulld|pcmpeqq|packusdw|round[ps][sd]|dpp[sd]|insertps|extractps|"
                r"movntdqa|mpsadbw|phminposuw)$", mnemonic):
        return 8
    if re.match(r"^(pshufb|palignr|pabs[bwd]|ph(add|sub)s?[wd]|pmaddubsw|pmulhrsw|psign[bwd])$", mnemonic):
        return 6
    if re.match(r"^(lddqu|movddup|movs[hl]dup|h(add|sub)p[sd]|addsubp[sd]|fisttp\w*|monitor|mwait)$", mnemonic):
        return 5
    if "%xmm" in operands or mnemonic in ("ldmxcsr", "stmxcsr", "sfence", "lfence", "mfence", "movnti",
                                          "clflush") or mnemonic.startswith("prefetch"):
        return 3
    if re.search(r"%mm[0-7]", operands) or mnemonic == "emms":
        return 1
    return 0


# korvan32 may be entered from a stack aligned to 4 bytes only.  An access
# to the stack that needs 16-byte alignment (an aligned vector move, a
# legacy-SSE operand from memory, FXSAVE) is safe only in a function that
# realigns its own stack pointer first.
STACK_OPERAND = re.compile(r"\(%e[sb]p[,)]")
STACK_POINTER_OPERAND = re.compile(r"\(%esp[,)]")
REALIGN = re.compile(r"^and[l]?$")
UNALIGNED_OK = re.compile(r"""^(
    movups|movupd|movdqu|lddqu|movd|movq|movlps|movhps|movlpd|movhpd|movss|movsd|
    pinsr[bwdq]|pextr[bwdq]|pcmp[ei]str[im]|cvt\w+|u?comis[sd]|
    (add|sub|mul|div|sqrt|min|max|cmp\w*|rcp|rsqrt|round)s[sd]|
    v(?!movap|movdqa|movnt)\w+
)$""", re.X)


def needs_aligned_stack(mnemonic, operands, ebp_is_frame):
    if not (STACK_OPERAND if ebp_is_frame else STACK_POINTER_OPERAND).search(operands):
        return False
    if mnemonic.startswith(("fxsave", "fxrstor", "xsave", "xrstor")):
        return True
    if not re.search(r"%[xy]mm", operands):
        return False
    return not UNALIGNED_OK.match(mnemonic)


def functions(library):
    out = subprocess.run(["objdump", "-d", "-C", "-w", library], check=True,
                         capture_output=True, text=True).stdout
    name = None
    for line in out.splitlines():
        head = re.match(r"^[0-9a-f]+ <(.*)>:$", line)
        if head:
            name = head.group(1)
            continue
        # "address:<tab>bytes<tab>instruction"
        parts = line.split("\t")
        if name is None or len(parts) < 3 or not parts[0].strip().endswith(":"):
            continue
        raw = parts[1]
        words = parts[2].split(None, 1)
        if not words:
            continue
        mnemonic, operands = words[0], (words[1] if len(words) > 1 else "")
        # Prefixes stand before the instruction they modify.
        while mnemonic in ("rep", "repz", "repnz", "repe", "repne", "lock", "data16", "cs", "ds", "ss", "es",
                           "notrack", "bnd", "{vex}", "{vex3}", "{evex}") and operands:
            words = operands.split(None, 1)
            mnemonic, operands = words[0], (words[1] if len(words) > 1 else "")
        yield name, mnemonic, operands, is_evex(raw, mnemonic)


def own_name(name):
    """The function's own name: template arguments, parameter lists, ABI
    tags and clone suffixes left out (a lambda keeps its enclosing function's name)."""
    name = re.sub(r"\s*\[clone [^\]]*\]|\[abi:[^\]]*\]", "", name)
    for open_, close in (("<", ">"), ("(", ")")):
        while True:
            stripped = re.sub(re.escape(open_) + r"[^" + re.escape(open_ + close) + r"]*" + re.escape(close), "",
                              name)
            if stripped == name:
                break
            name = stripped
    return name


def tag_level(name):
    parts = re.split(r"::|\s+", own_name(name))
    found = [m.group(1).lower() for m in map(TAG_RE.search, parts) if m]
    levels = dict(TAGS)
    return max((levels[t] for t in found), default=None), found


def main():
    library, bits = sys.argv[1], int(sys.argv[2])
    baseline = 0 if bits == 32 else 4
    faults, counts = [], {"baseline": set(), "tagged": set()}
    realigns, frame_pointer, aligned_access = set(), set(), {}
    listing = list(functions(library))
    for name, mnemonic, operands, _ in listing:
        if REALIGN.match(mnemonic) and re.match(r"^\$0xffffff[ecf]0,%esp$", operands):
            realigns.add(name)
        if mnemonic.startswith("mov") and operands == "%esp,%ebp":
            frame_pointer.add(name)
    for name, mnemonic, operands, _ in listing:
        # EBP addresses the stack only where it is the frame pointer.
        if bits == 32 and needs_aligned_stack(mnemonic, operands, name in frame_pointer):
            aligned_access.setdefault(name, f"{mnemonic} {operands}")
    for name, mnemonic, operands, evex in listing:
        tag, tags = tag_level(name)
        where = f"{name}: {mnemonic} {operands}".rstrip()
        later = later_set(mnemonic, evex)
        if later:
            faults.append(f"beyond AVX-512 F, DQ, BW and VL ({later}): {where}")
            continue
        if evex or AVX512_OPERAND.search(operands):
            if "avx512" not in tags:
                faults.append(f"AVX-512 instruction outside an _avx512 routine: {where}")
            counts["tagged"].add(name)
            continue
        level = level_of(mnemonic, operands)
        if tag is not None:
            counts["tagged"].add(name)
            if any(t.startswith("rd") for t in tags) and tag == 2:
                # Baseline code plus the instruction itself (and CMOV).
                plain = I386.match(mnemonic) and not VECTOR_REG.search(operands) if bits == 32 else level <= 4
                if not (plain or mnemonic.startswith("cmov") or mnemonic.startswith("rd")):
                    faults.append(f"beyond its tag {'/'.join(tags)}: {where}")
            elif level > tag:
                faults.append(f"beyond its tag {'/'.join(tags)} (needs level {level}): {where}")
            continue
        counts["baseline"].add(name)
        gate = GATED.get(mnemonic)
        if gate and re.search(gate, name):
            continue
        if bits == 32:
            if not I386.match(mnemonic) or VECTOR_REG.search(operands):
                faults.append(f"not an 80386/80387 instruction in level-0 code: {where}")
        elif level > baseline or (gate is not None):
            faults.append(f"beyond level {baseline} in baseline code: {where}")
    for name, where in sorted(aligned_access.items()):
        if name not in realigns:
            faults.append(f"aligned access to a stack it does not realign: {name}: {where} "
                          "(realign it: __attribute__((force_align_arg_pointer)))")
    for f in faults:
        print("FAIL:", f)
    if any("level-0 code" in f or "baseline code" in f for f in faults):
        print("(a routine under a target attribute carries its tag at the end of its name: name_sse42, name_avx2)")
    print(f"{len(counts['baseline'])} baseline functions (level {baseline}), "
          f"{len(counts['tagged'])} tagged functions, {len(realigns)} realigning their stack, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
