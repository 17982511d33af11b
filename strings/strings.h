// Every variant of every string function.  The exports, the dispatch slots
// and the lists of which variant needs which level are in dispatch/.
#pragma once
#include <stddef.h>
#include <stdint.h>

namespace kx {

using StrcmpFn = int32_t (*)(const char *a, const char *b);

int32_t strcmp_sse42(const char *a, const char *b);
int32_t strcmp_byte(const char *a, const char *b);
int32_t stricmp(const char *a, const char *b);

}  // namespace kx
