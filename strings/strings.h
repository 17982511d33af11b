// Every variant of every string function.  The exports, the dispatch slots
// and the lists of which variant needs which level are in dispatch/.
#pragma once
#include <stddef.h>
#include <stdint.h>

namespace kx {

using StrcmpFn = int32_t (*)(const char *a, const char *b);
using StrstrFn = char *(*)(const char *haystack, const char *needle);
using SetScanFn = size_t (*)(const char *str, const char *set);
using CaseFn = void (*)(char *str);
using Utf8CountFn = size_t (*)(const char *str);

int32_t strcmp_sse42(const char *a, const char *b);
int32_t strcmp_byte(const char *a, const char *b);
int32_t stricmp(const char *a, const char *b);

char *strstr_sse42(const char *haystack, const char *needle);
char *strstr_byte(const char *haystack, const char *needle);

size_t strspn_sse42(const char *str, const char *set);
size_t strcspn_sse42(const char *str, const char *set);
size_t count_in_set_sse42(const char *str, const char *set);
size_t strspn_byte(const char *str, const char *set);
size_t strcspn_byte(const char *str, const char *set);
size_t count_in_set_byte(const char *str, const char *set);

void strtolower_sse42(char *str);
void strtoupper_sse42(char *str);
void strtolower_byte(char *str);
void strtoupper_byte(char *str);

size_t count_utf8_sse42(const char *str);
size_t count_utf8_byte(const char *str);

}  // namespace kx
