#!/usr/bin/env python3
"""check_levels_test.py CC: check_levels.py on small 32-bit libraries made
of one function each, written in assembly: it must name every fault and
pass every sound function."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# (function name, body, the fault check_levels.py must report or None)
CASES = [
    ("plain", "movl 4(%esp), %eax\n addl $1, %eax\n ret", None),
    ("x87_double", "fldl 4(%esp)\n fld1\n faddp\n fucomp %st(1)\n fnstsw %ax\n sahf\n ret", None),
    ("trailing_zeros", "rep bsfl 4(%esp), %eax\n ret", None),
    ("cmov_in_baseline", "xorl %eax, %eax\n cmpl $0, 4(%esp)\n cmovne 4(%esp), %eax\n ret",
     "not an 80386/80387 instruction"),
    ("fcomi_in_baseline", "fldl 4(%esp)\n fldz\n fcomip %st(1), %st\n fstp %st(0)\n ret",
     "not an 80386/80387 instruction"),
    ("bswap_in_baseline", "movl 4(%esp), %eax\n bswap %eax\n ret", "not an 80386/80387 instruction"),
    ("xadd_in_baseline", "movl 4(%esp), %ecx\n movl $1, %eax\n lock xaddl %eax, (%ecx)\n ret",
     "not an 80386/80387 instruction"),
    ("cmpxchg_in_baseline", "movl 4(%esp), %ecx\n lock cmpxchgl %edx, (%ecx)\n ret", "not an 80386/80387 instruction"),
    ("long_nop_in_baseline", "nopl 0(%eax)\n ret", "not an 80386/80387 instruction"),
    ("mmx_in_baseline", "movd 4(%esp), %mm0\n emms\n ret", "not an 80386/80387 instruction"),
    ("sse2_in_baseline", "movdqu (%eax), %xmm0\n ret", "not an 80386/80387 instruction"),
    ("rdtsc_in_baseline", "rdtsc\n ret", "not an 80386/80387 instruction"),
    ("strcmp_sse42", "movdqu (%eax), %xmm0\n pcmpistri $0x18, (%edx), %xmm0\n cmovne %ecx, %eax\n ret", None),
    ("strcmp_sse2", "pcmpistri $0x18, (%edx), %xmm0\n ret", "beyond its tag sse2"),
    ("min_sse2", "pminub %xmm1, %xmm0\n pmaxsw %xmm1, %xmm0\n pextrw $1, %xmm0, %eax\n pinsrw $1, %eax, %xmm0\n ret",
     None),
    ("min_sse4_2", "pminud %xmm1, %xmm0\n ret", None),
    ("min_sse3", "pminud %xmm1, %xmm0\n ret", "beyond its tag sse3"),
    ("strlen_sse42", "vmovdqu (%eax), %ymm0\n vzeroupper\n ret", "beyond its tag sse42"),
    ("strlen_avx2", "vmovdqu (%eax), %ymm0\n vpcmpeqb %ymm1, %ymm0, %ymm0\n vzeroupper\n ret", None),
    ("strlen_avx512", "vmovdqu64 (%eax), %zmm0\n ret", "AVX-512"),
    ("spill_sse2", "movaps %xmm0, 16(%esp)\n ret", "aligned access to a stack it does not realign"),
    ("spill_realigned_sse2",
     "pushl %ebp\n movl %esp, %ebp\n andl $-16, %esp\n subl $32, %esp\n movaps %xmm0, (%esp)\n leave\n ret", None),
    ("unaligned_spill_sse2", "movups %xmm0, 16(%esp)\n movq %xmm0, 8(%esp)\n ret", None),
    ("operand_from_stack_sse2", "pxor 16(%esp), %xmm0\n ret", "aligned access to a stack it does not realign"),
    ("ebp_as_data_sse2", "movdqa 16(%ebp), %xmm0\n ret", None),
]


def main():
    cc = sys.argv[1]
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name, body, fault in CASES:
            src = os.path.join(tmp, name + ".s")
            lib = os.path.join(tmp, name + ".so")
            with open(src, "w") as f:
                f.write(f".text\n.globl {name}\n.type {name}, @function\n{name}:\n {body}\n.size {name}, .-{name}\n")
            subprocess.run([cc, "-m32", "-shared", "-nostdlib", "-o", lib, src], check=True)
            run = subprocess.run([sys.executable, os.path.join(HERE, "check_levels.py"), lib, "32"],
                                 capture_output=True, text=True)
            if fault is None:
                ok = run.returncode == 0
            else:
                ok = run.returncode != 0 and fault in run.stdout and name in run.stdout
            print(("ok     " if ok else "WRONG  ") + name + ("" if fault is None else f" ({fault})"))
            if not ok:
                print(run.stdout)
                failed += 1
    print(f"check_levels: {len(CASES) - failed} cases right, {failed} wrong")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
