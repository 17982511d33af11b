#include "strings/strings.h"

namespace kx {

// Only the letters are written: a string without any is never stored to.
void strtolower_byte(char *str) {
    for (; *str != 0; ++str)
        if (uint8_t(*str - 'A') <= 'Z' - 'A') *str = char(*str + 0x20);
}

void strtoupper_byte(char *str) {
    for (; *str != 0; ++str)
        if (uint8_t(*str - 'a') <= 'z' - 'a') *str = char(*str - 0x20);
}

}  // namespace kx
