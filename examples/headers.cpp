// Finds header fields by name, whatever their case, in a block of
// "Name: value" lines, without copying the block or writing a terminator
// into it: each name is a std::string_view into the block, compared with
// korvan::icompare_view.
//   headers NAME TEXT      (lines of TEXT separated by "\n")
#include <korvan.hpp>

#include <cstdio>
#include <string_view>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: headers NAME TEXT\n");
        return 2;
    }
    const std::string_view wanted = argv[1];
    const char *line = argv[2];
    int found = 0;
    while (*line) {
        const std::size_t length = korvan::count_leading_not_in(line, "\n");
        const std::size_t name_length = korvan::count_leading_not_in(line, ":\n");
        if (name_length < length && korvan::icompare_view(std::string_view(line, name_length), wanted) == 0) {
            const char *value = line + name_length + 1;
            value += korvan::count_leading_in(value, " \t");
            std::printf("%.*s\n", int(line + length - value), value);
            ++found;
        }
        line += length;
        if (*line == '\n') ++line;
    }
    return found ? 0 : 1;
}
