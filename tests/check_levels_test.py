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
    # AVX-512 in the _avx512 routines only, and only from F, DQ, BW and VL.
    ("strlen_avx512",
     "vmovdqu64 (%eax), %zmm0\n vptestnmb %zmm0, %zmm0, %k1\n kortestq %k1, %k1\n kmovd %k1, %ecx\n"
     " vpcmpub $4, (%edx), %zmm0, %k2{%k1}\n vmovdqu8 (%eax), %zmm1{%k2}{z}\n vpternlogd $0x96, %zmm0, %zmm1, %zmm2\n"
     " vpbroadcastq %xmm0, %ymm3\n vpmullq %zmm1, %zmm2, %zmm3\n vmovdqu32 %xmm1, (%eax)\n vzeroupper\n tzcntl %ecx, %eax\n"
     " ret", None),
    ("strlen_avx2_evex", "vpcmpeqb (%eax), %ymm0, %k1\n ret", "AVX-512 instruction outside an _avx512 routine"),
    ("copy_avx2_evex", "vmovdqu32 (%eax), %xmm1\n ret", "AVX-512 instruction outside an _avx512 routine"),
    ("mask_avx2", "kmovw %k1, %eax\n ret", "AVX-512 instruction outside an _avx512 routine"),
    ("zmm_in_baseline", "vmovdqu64 (%eax), %zmm0\n ret", "AVX-512 instruction outside an _avx512 routine"),
    ("bound_in_baseline", "movl 4(%esp), %eax\n boundl %eax, (%ecx)\n ret", "not an 80386/80387 instruction"),
    ("vbmi_avx512", "vpermb %zmm1, %zmm2, %zmm0\n ret", "(VBMI)"),
    ("vbmi_ymm_avx512", "vpermi2b %ymm1, %ymm2, %ymm0\n ret", "(VBMI)"),
    ("vbmi2_avx512", "vpcompressb %zmm0, (%eax){%k1}\n ret", "(VBMI2)"),
    ("bitalg_avx512", "vpopcntb %zmm0, %zmm1\n ret", "(BITALG)"),
    ("vpopcntdq_avx512", "vpopcntd %zmm0, %zmm1\n ret", "(VPOPCNTDQ)"),
    ("ifma_avx512", "vpmadd52luq %zmm0, %zmm1, %zmm2\n ret", "(IFMA)"),
    ("vnni_avx512", "vpdpbusd %zmm0, %zmm1, %zmm2\n ret", "(VNNI)"),
    ("avx_vnni_avx2", "{vex} vpdpbusd %ymm0, %ymm1, %ymm2\n ret", "(VNNI)"),
    ("conflict_avx512", "vpconflictd %zmm0, %zmm1\n ret", "(CD)"),
    ("bf16_avx512", "vcvtne2ps2bf16 %zmm0, %zmm1, %zmm2\n ret", "(BF16)"),
    ("fp16_avx512", "vaddph %zmm0, %zmm1, %zmm2\n ret", "(FP16)"),
    ("half_avx2", "vcvtph2ps %xmm0, %ymm1\n vcvtps2ph $0, %ymm1, %xmm0\n vzeroupper\n ret", None),
    ("gfni_avx512", "vgf2p8affineqb $0, %zmm0, %zmm1, %zmm2\n ret", "(GFNI)"),
    ("vaes_avx512", "vaesenc %zmm0, %zmm1, %zmm2\n ret", "(VAES or VPCLMULQDQ)"),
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
