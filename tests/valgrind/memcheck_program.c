/* A user's program under memcheck, with korvan's suppression file.
 *
 *   memcheck_program correct             every string export on heap strings
 *                                        of each length up to 40, each in a
 *                                        block of its exact size: no report
 *   memcheck_program unterminated LIB    each function on a 40-byte heap
 *                                        buffer with no terminator
 *   memcheck_program unset LIB           each function on a heap string
 *                                        whose 40 bytes before the
 *                                        terminator were never written
 *
 * LIB is korvan (the string exports) or libc (the C library's functions
 * that do the same).  Each call sits in a function of its own, call_<name>,
 * so that its report can be told by that frame; every result is tested by
 * the caller, where memcheck reports a result it takes as undefined. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "korvan.h"

#define NOINLINE __attribute__((noinline))

/* Where the faulty runs send the results, so no call is left out. */
static volatile size_t sink;

static NOINLINE void call_Kx_strcmp(const char *s, const char *t) {
    if (Kx_strcmp(s, t) == 0) sink++;
}
static NOINLINE void call_Kx_stricmp(const char *s, const char *t) {
    if (Kx_stricmp(s, t) == 0) sink++;
}
static NOINLINE void call_Kx_strstr(const char *s) {
    if (Kx_strstr(s, "ab") != NULL) sink++;
}
static NOINLINE void call_Kx_strspn(const char *s) {
    if (Kx_strspn(s, "a") == 3) sink++;
}
static NOINLINE void call_Kx_strcspn(const char *s) {
    if (Kx_strcspn(s, "b") == 3) sink++;
}
static NOINLINE void call_strCountInSet(const char *s) {
    if (strCountInSet(s, "a") == 3) sink++;
}
static NOINLINE void call_strcount_UTF8(const char *s) {
    if (strcount_UTF8(s) == 3) sink++;
}
static NOINLINE void call_Kx_strtolower(char *s) {
    Kx_strtolower(s);
    if (s[0] == 'a') sink++;
}
static NOINLINE void call_Kx_strtoupper(char *s) {
    Kx_strtoupper(s);
    if (s[0] == 'A') sink++;
}

static NOINLINE void call_strcmp(const char *s, const char *t) {
    if (strcmp(s, t) == 0) sink++;
}
static NOINLINE void call_strcasecmp(const char *s, const char *t) {
    if (strcasecmp(s, t) == 0) sink++;
}
static NOINLINE void call_strstr(const char *s) {
    if (strstr(s, "ab") != NULL) sink++;
}
static NOINLINE void call_strspn(const char *s) {
    if (strspn(s, "a") == 3) sink++;
}
static NOINLINE void call_strcspn(const char *s) {
    if (strcspn(s, "b") == 3) sink++;
}

/* Each function on a fresh buffer from make(), whose fault it shows. */
static void faulty(char *(*make)(void), int korvan) {
    /* Longer than any buffer here and equal to it as far as it goes, so a
     * comparison reads on to the buffer's end. */
    static const char longer[] = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
    char *s;
#define RUN(call) (s = make(), call, free(s))
    if (korvan) {
        RUN(call_Kx_strcmp(s, longer));
        RUN(call_Kx_stricmp(s, longer));
        RUN(call_Kx_strstr(s));
        RUN(call_Kx_strspn(s));
        RUN(call_Kx_strcspn(s));
        RUN(call_strCountInSet(s));
        RUN(call_strcount_UTF8(s));
        RUN(call_Kx_strtolower(s));
        RUN(call_Kx_strtoupper(s));
    } else {
        RUN(call_strcmp(s, longer));
        RUN(call_strcasecmp(s, longer));
        RUN(call_strstr(s));
        RUN(call_strspn(s));
        RUN(call_strcspn(s));
    }
#undef RUN
}

static char *unterminated(void) {
    char *s = malloc(40);
    memset(s, 'a', 40);
    return s;
}

static char *unset(void) {
    char *s = malloc(41);
    s[40] = '\0';
    return s;
}

/* The correct program: results checked against the C library's. */
static int correct(void) {
    static const char text[] = "aab Hello, WORLD! \xc3\xa9\xe2\x82\xac abba cab aab ab xyz";
    int wrong = 0;
    for (size_t n = 0; n <= 40 && n < sizeof text; ++n) {
        char *s = malloc(n + 1), *t = malloc(n + 1);
        memcpy(s, text, n);
        s[n] = '\0';
        memcpy(t, s, n + 1);
        if (Kx_strcmp(s, t) != 0 || Kx_stricmp(s, t) != 0) wrong = 1;
        if (Kx_strstr(s, "ab") != strstr(s, "ab")) wrong = 1;
        if (Kx_strspn(s, "a") != strspn(s, "a") || Kx_strcspn(s, "b") != strcspn(s, "b")) wrong = 1;
        size_t members = 0, characters = 0;
        for (size_t i = 0; i < n; ++i) {
            members += s[i] == 'a';
            characters += (s[i] & 0xC0) != 0x80;
        }
        if (strCountInSet(s, "a") != members || strcount_UTF8(s) != characters) wrong = 1;
        Kx_strtoupper(t);
        for (size_t i = 0; i < n; ++i)
            if (t[i] != (s[i] >= 'a' && s[i] <= 'z' ? s[i] - 32 : s[i])) wrong = 1;
        Kx_strtolower(t);
        if (Kx_stricmp(s, t) != 0) wrong = 1;
        free(s);
        free(t);
    }
    return wrong;
}

int main(int argc, char **argv) {
    if (argc == 2 && strcmp(argv[1], "correct") == 0) return correct();
    if (argc == 3) {
        const int korvan = strcmp(argv[2], "korvan") == 0;
        if (strcmp(argv[1], "unterminated") == 0) return faulty(unterminated, korvan), 0;
        if (strcmp(argv[1], "unset") == 0) return faulty(unset, korvan), 0;
    }
    fprintf(stderr, "usage: %s correct | unterminated korvan|libc | unset korvan|libc\n", argv[0]);
    return 2;
}
