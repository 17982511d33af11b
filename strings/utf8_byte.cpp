#include "strings/strings.h"

namespace kx {

// Every byte but a continuation byte (0x80 to 0xBF) starts a character.
size_t count_utf8_byte(const char *str) {
    size_t count = 0;
    for (; *str != 0; ++str) count += uint8_t(*str - 0x80) > 0x3F;
    return count;
}

}  // namespace kx
