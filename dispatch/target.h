// The instruction sets each tier's code is compiled for, and the target
// regions kernel files open with them.  A tier's set is what its level on
// the scale (dispatch/level_scale.h) guarantees and its code uses; nothing
// of a higher level, since the variant runs on every processor of its level.
#pragma once

// kLevelSse2.
#define KX_TARGET_SSE2 "sse2"
// kLevelSse42, which implies POPCNT.
#define KX_TARGET_SSE42 "sse4.2,popcnt"
// kLevelAvx2: AVX2 and everything below it, but not the BMI, LZCNT and FMA
// of the level above.
#define KX_TARGET_AVX2 "avx2,popcnt"
// kLevelAvx512: AVX-512 F, BW for byte elements and 64-bit mask registers,
// VL for them on 32-byte registers, DQ besides, and nothing later (no VBMI,
// VBMI2, BITALG or VPOPCNTDQ); and the BMI1, BMI2 and LZCNT of kLevelBmi
// below it: without ANDN, GCC does the AND NOT of scalar masks in mask
// registers (KANDN), moving each mask there and back.  korvan64 only.
#define KX_TARGET_AVX512 "avx512f,avx512bw,avx512dq,avx512vl,popcnt,bmi,bmi2,lzcnt"

// A region of a source file compiled for the instruction sets t (a target
// attribute string): every function defined in it, lambdas included, gets
// that target.  Kernel files open one through their tier's begin header
// (strings/<tier>_begin.h) and close it with strings/target_end.h.
#define KX_PRAGMA(x) _Pragma(#x)
#if defined(__clang__)
#define KX_TARGET_BEGIN(t) KX_PRAGMA(clang attribute push(__attribute__((target(t))), apply_to = function))
#define KX_TARGET_END KX_PRAGMA(clang attribute pop)
#else
#define KX_TARGET_BEGIN(t) KX_PRAGMA(GCC push_options) KX_PRAGMA(GCC target(t))
#define KX_TARGET_END KX_PRAGMA(GCC pop_options)
#endif
