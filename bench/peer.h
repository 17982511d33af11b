// What a peer shared object offers the bench.  Each peer is built as a user
// would build it, into a shared object of its own whose only visible symbol
// is kxb_peer; everything else in it is hidden, and the bench opens it with
// RTLD_LOCAL.  So no inline function or template instance of a peer (say
// std::mt19937's _M_gen_rand) can be merged with another peer's copy built
// at other flags: each row runs the code its own flags made.
#pragma once
#include <stddef.h>
#include <stdint.h>

extern "C" {

struct KxbPeer {
    const char *name;   // what a reader calls it ("std::mt19937")
    const char *flags;  // the flags it was built with, named in the table

    // String shapes; each takes the string first, as the exports do.
    size_t (*span)(const char *str, const char *set);
    size_t (*cspan)(const char *str, const char *set);
    size_t (*count)(const char *str, const char *set);
    void (*lower)(char *str);
    void (*upper)(char *str);
    size_t (*utf8)(const char *str);

    // Generators: n draws in one call, as code that inlines the engine makes
    // them; each returns a checksum.
    uint64_t (*bits)(size_t n);
    double (*real)(size_t n);       // uniform_real_distribution<double>(0, 1)
    int64_t (*interval)(size_t n);  // uniform_int_distribution<int32_t>(0, 999)

    // The call floor: empty functions in the shapes of the exports' calls.
    uint32_t (*floor_void)(void);
    uint32_t (*floor_u32)(const void *rec, uint32_t x);
    int32_t (*floor_i32)(const void *rec, int32_t x);
    int32_t (*floor_double)(double x);
    int32_t (*floor_float)(float x);

    // Division by a prepared divisor, called out of line (libdivide).
    void (*divisor_u32)(void *rec, uint32_t d);
    uint32_t (*divide_u32)(const void *rec, uint32_t x);
    void (*divisor_i32)(void *rec, int32_t d);
    int32_t (*divide_i32)(const void *rec, int32_t x);
};

}  // extern "C"

#define KXB_PEER_EXPORT extern "C" __attribute__((visibility("default"))) const KxbPeer kxb_peer

// KXB_FLAGS is set by the build to the flags the peer was compiled with.
#ifndef KXB_FLAGS
#define KXB_FLAGS "?"
#endif
