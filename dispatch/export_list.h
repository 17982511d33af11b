// Every export of the library, once, in the order of include/korvan.h:
//
//   X(name, family, result, parameters)
//
// The build makes the version script and the .def files from the names
// (cmake/exports.cmake), and dispatch/export_check.cpp holds korvan.h's
// declarations to these signatures.  An export is its code, its declaration
// in korvan.h and its line here; the tests that must call every export
// (calls from a 4-byte-aligned stack, the freestanding program, the DLL's
// first calls, the C++ layer) read the list and fail for one they miss
// (HACKING.md, "Adding an export").
//
// family: processor, strings, division, rounding, generator (the seedings
// and draws of the three generators) or seed (the physical seed source).
// cmake/exports.cmake reads the name from each line that starts with X(:
// one line per export.
#pragma once

// clang-format off
#define KX_EXPORTS(X)                                                                                               \
    X(InstructionSet,             processor, int32_t,      (void))                                                  \
    X(CpuType,                    processor, int32_t,      (int32_t *vendor, int32_t *family, int32_t *model))      \
    X(ProcessorName,              processor, const char *, (void))                                                  \
    X(cpuid_ex,                   processor, void,         (uint32_t abcd[4], uint32_t leaf, uint32_t subleaf))     \
    X(ReadTSC,                    processor, uint64_t,     (void))                                                  \
    X(Kx_DebugBreak,              processor, void,         (void))                                                  \
    X(Kx_strcmp,                  strings,   int32_t,      (const char *a, const char *b))                          \
    X(Kx_stricmp,                 strings,   int32_t,      (const char *a, const char *b))                          \
    X(Kx_strstr,                  strings,   char *,       (const char *haystack, const char *needle))              \
    X(Kx_strspn,                  strings,   size_t,       (const char *str, const char *set))                      \
    X(Kx_strcspn,                 strings,   size_t,       (const char *str, const char *set))                      \
    X(strCountInSet,              strings,   size_t,       (const char *str, const char *set))                      \
    X(Kx_strtolower,              strings,   void,         (char *str))                                             \
    X(Kx_strtoupper,              strings,   void,         (char *str))                                             \
    X(strcount_UTF8,              strings,   size_t,       (const char *str))                                       \
    X(setdivisori32,              division,  void,         (DivisorI32 *rec, int32_t d))                            \
    X(dividefixedi32,             division,  int32_t,      (const DivisorI32 *rec, int32_t x))                      \
    X(setdivisoru32,              division,  void,         (DivisorU32 *rec, uint32_t d))                           \
    X(dividefixedu32,             division,  uint32_t,     (const DivisorU32 *rec, uint32_t x))                     \
    X(RoundD,                     rounding,  int32_t,      (double x))                                              \
    X(RoundF,                     rounding,  int32_t,      (float x))                                               \
    X(MersenneRandomInitD,        generator, void,         (uint32_t seed))                                         \
    X(MersenneRandomInitByArrayD, generator, void,         (const uint32_t *seeds, int32_t count))                  \
    X(MersenneRandomD,            generator, double,       (void))                                                  \
    X(MersenneIRandomD,           generator, int32_t,      (int32_t min, int32_t max))                              \
    X(MersenneIRandomXD,          generator, int32_t,      (int32_t min, int32_t max))                              \
    X(MersenneBRandomD,           generator, uint32_t,     (void))                                                  \
    X(MotherRandomInitD,          generator, void,         (uint32_t seed))                                         \
    X(MotherRandomD,              generator, double,       (void))                                                  \
    X(MotherIRandomD,             generator, int32_t,      (int32_t min, int32_t max))                              \
    X(MotherBRandomD,             generator, uint32_t,     (void))                                                  \
    X(SFMTgenRandomInitD,         generator, void,         (uint32_t seed, int32_t combine))                        \
    X(SFMTgenRandomInitByArrayD,  generator, void,         (const uint32_t *seeds, int32_t count, int32_t combine)) \
    X(SFMTgenRandomD,             generator, double,       (void))                                                  \
    X(SFMTgenIRandomD,            generator, int32_t,      (int32_t min, int32_t max))                              \
    X(SFMTgenIRandomXD,           generator, int32_t,      (int32_t min, int32_t max))                              \
    X(SFMTgenBRandomD,            generator, uint32_t,     (void))                                                  \
    X(PhysicalSeedD,              seed,      int32_t,      (uint32_t seeds[], int32_t count))
// clang-format on
