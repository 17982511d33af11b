/* Splits lines into fields at any of a set of delimiter bytes with
 * Kx_strcspn, and prints each field with its number.  Empty fields (two
 * delimiters in a row) are kept, as in CSV.
 *   fields DELIMITERS [LINE...]     (the lines from standard input if none) */
#include <stdio.h>
#include <string.h>

#include <korvan.h>

static void split(const char *line, const char *delimiters) {
    int number = 1;
    for (;;) {
        const size_t length = Kx_strcspn(line, delimiters);
        printf("%d: %.*s\n", number++, (int)length, line);
        if (line[length] == '\0') break;
        line += length + 1; /* past the delimiter */
    }
}

int main(int argc, char **argv) {
    char buffer[4096];
    int i;
    if (argc < 2) {
        fprintf(stderr, "usage: fields DELIMITERS [LINE...]\n");
        return 2;
    }
    for (i = 2; i < argc; ++i) split(argv[i], argv[1]);
    if (argc == 2)
        while (fgets(buffer, sizeof buffer, stdin)) {
            buffer[strcspn(buffer, "\r\n")] = '\0';
            split(buffer, argv[1]);
        }
    return 0;
}
