// One conversion under the caller's rounding mode: the x87 store in the
// 32-bit build (which has no SSE to rely on), the SSE conversion in the
// 64-bit build.  Out of range, NaN and infinities give the integer-indefinite
// value 0x80000000 while the invalid exception is masked.
#include "korvan.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace kx {

#if defined(__x86_64__)

inline int32_t round_to_int(double x) { return _mm_cvtsd_si32(_mm_set_sd(x)); }
inline int32_t round_to_int(float x) { return _mm_cvtss_si32(_mm_set_ss(x)); }

#else

// FLD of a double or a float is exact whatever the precision control, so
// only the rounding control takes part.  FISTP pops its operand.
inline int32_t round_to_int(double x) {
    int32_t r;
    asm("fistpl %0" : "=m"(r) : "t"(x) : "st");
    return r;
}
inline int32_t round_to_int(float x) {
    int32_t r;
    asm("fistpl %0" : "=m"(r) : "t"(x) : "st");
    return r;
}

#endif

}  // namespace kx

extern "C" KORVAN_API int32_t RoundD(double x) { return kx::round_to_int(x); }
extern "C" KORVAN_API int32_t RoundF(float x) { return kx::round_to_int(x); }
