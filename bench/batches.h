// The rows that time a batch of calls: division, rounding, the generators
// and the dispatch itself.  Each run() makes `per` calls and returns a
// checksum; setup() (when set) runs once before the timing, as a user
// prepares a divisor or seeds a generator once.
#pragma once
#include <math.h>
#include <string.h>

#include <deque>
#include <string>
#include <vector>

#include "harness.h"
#if !defined(__x86_64__)
#include "random/mersenne.h"
#include "random/mother.h"
#include "random/sfmt.h"
#endif

#if __has_include(<libdivide.h>)
#include <libdivide.h>
// Left undefined when the header is not installed. The #if tests then read it as 0 and the
// libdivide rows drop out, while the hardware and export rows still build.
#define KXB_LIBDIVIDE 1
#endif

namespace kxb {

// Builds the table of timed batches: batch_rows() fills the shared inputs, appends one row per
// routine and competitor, and returns those this build can run. A row holds labels and two plain
// function pointers, so what setup() prepares reaches run() only through the variables of
// namespace batch or the library's own generator instance. Rows share that state: the d=7 and
// d=1000 rows write the same records, and the plain and combined SFMT rows reseed the same
// instance. A row's setup() must therefore run before its run(), with no other row's setup() in
// between.
inline constexpr size_t kBatch = 1024;

// Filled by position in each push_back below, so a field added or moved here shifts the meaning of
// those initialisers; the three adjacent bools would swap without a compile error. The strings are
// not owned: they are literals, or text that batch_rows() keeps in static storage.
struct BatchRow {
    const char *function;
    const char *size;  // the input, in words ("d=7", "1 byte")
    const char *impl;
    // korvan is true for rows that run the library's code and false for competitors and the
    // reference jump. is_export is set on exactly one row of each function and size; where no
    // export works on the bench's own records, the SSE2 path carries it.
    bool korvan, is_export;
    bool present;  // false: not in this build
    // Null when there is nothing to prepare, so the caller has to test it. Being a plain function
    // pointer, it accepts only lambdas without captures.
    void (*setup)();
    uint64_t (*run)();
};

namespace batch {
#if KXB_LIBDIVIDE
using namespace libdivide;
#endif

// All zero until fill_inputs() runs. The competitors of one function read the same array, so their
// checksums cover the same inputs.
inline uint32_t dividends_u[kBatch];
inline int32_t dividends_i[kBatch];
inline double doubles[kBatch];
inline float floats[kBatch];

inline void fill_inputs() {
    // A fixed start makes the inputs the same in each run. It must not be 0: the xor-shift steps
    // map 0 to 0 and every input would be equal.
    uint64_t s = 0x243F6A8885A308D3ull;
    auto next = [&] {
        s ^= s << 13, s ^= s >> 7, s ^= s << 17;
        // Keeps bits 11 to 42 of the state; the conversion to 32 bits drops the rest.
        return uint32_t(s >> 11);
    };
    for (size_t i = 0; i < kBatch; ++i) {
        dividends_u[i] = next();
        dividends_i[i] = int32_t(next());
        // Maps a draw from [0, 2^32) to [-2^21, 2^21) in steps of 1/1024, so every rounded result
        // fits an int32_t and the out-of-range case is not what gets timed. A draw of 2147484160
        // gives 512 / 1024 = 0.5, a tie that the rounding mode decides.
        doubles[i] = (double(next()) - 2147483648.0) / 1024.0;
        // The nearest float may lose low bits, since a draw can need more than 24 significant
        // ones: between 2^20 and 2^21 floats are 1/8 apart. Fractions therefore remain over the
        // whole range.
        floats[i] = float(doubles[i]);
    }
}

// The divisor of the running row, through a volatile so that the compiler
// cannot fold the hardware division into a multiplication.
inline volatile uint32_t divisor_u = 7;
// Read once per batch into a local, so the loop divides by a register value that the compiler
// still cannot know.
inline volatile int32_t divisor_i = 7;
// One record serves the rows of both divisors; prepare_u<D> overwrites it, and a run after another
// divisor's setup would time and sum the wrong division.
inline DivisorU32 korvan_u;
inline DivisorI32 korvan_i;
#if KXB_LIBDIVIDE
inline libdivide_u32_t ld_u;
inline libdivide_u32_branchfree_t ld_ubf;
inline libdivide_s32_t ld_i;
inline libdivide_s32_branchfree_t ld_ibf;
// noipa keeps GCC from inlining the function or specialising it for its one caller, so these rows
// pay for a real call, as a call of the export does. The inline rows show the same arithmetic
// without that cost.
__attribute__((noipa)) inline uint32_t ld_u_outline(uint32_t x, const libdivide_u32_t *d) {
    return libdivide_u32_do(x, d);
}
__attribute__((noipa)) inline uint32_t ld_ubf_outline(uint32_t x, const libdivide_u32_branchfree_t *d) {
    return libdivide_u32_branchfree_do(x, d);
}
__attribute__((noipa)) inline int32_t ld_i_outline(int32_t x, const libdivide_s32_t *d) {
    return libdivide_s32_do(x, d);
}
__attribute__((noipa)) inline int32_t ld_ibf_outline(int32_t x, const libdivide_s32_branchfree_t *d) {
    return libdivide_s32_branchfree_do(x, d);
}
#endif

// The divisor is a template argument so that each prepare_u<D> is a distinct function without
// parameters, which is what BatchRow::setup can hold. It prepares the state of all competitors at
// once, whichever row it was called for.
template <uint32_t D>
void prepare_u() {
    divisor_u = D;
    // The hardware and libdivide rows use this setup too and are listed even when the export is
    // absent, so the address is tested here as well as in the row's present flag.
    if (&setdivisoru32) setdivisoru32(&korvan_u, D);
#if KXB_LIBDIVIDE
    ld_u = libdivide_u32_gen(D);
    // libdivide refuses a divisor of 0, and its unsigned branch-free form refuses 1 too; a new
    // divisor has to respect both.
    ld_ubf = libdivide_u32_branchfree_gen(D);
#endif
}

// The signed twin of prepare_u, writing its own set of variables, so preparing one signedness
// leaves the other's records untouched.
template <int32_t D>
void prepare_i() {
    divisor_i = D;
    if (&setdivisori32) setdivisori32(&korvan_i, D);
#if KXB_LIBDIVIDE
    ld_i = libdivide_s32_gen(D);
    ld_ibf = libdivide_s32_branchfree_gen(D);
#endif
}

template <typename F>
uint64_t sum_u(F f) {
    uint64_t s = 0;
    // Adding up the quotients keeps the calls from being discarded as unused. 1024 values below
    // 2^32 stay under 2^42, so the sum cannot wrap.
    for (size_t i = 0; i < kBatch; ++i) s += f(dividends_u[i]);
    return s;
}
template <typename F>
uint64_t sum_i(F f) {
    uint64_t s = 0;
    // Widening through int64_t keeps the sign: a quotient of -3 adds 2^64 - 3, which subtracts 3
    // modulo 2^64.
    for (size_t i = 0; i < kBatch; ++i) s += uint64_t(int64_t(f(dividends_i[i])));
    return s;
}

// The division rows of one divisor, unsigned and signed.
template <uint32_t D>
void division_rows(std::vector<BatchRow> &rows, const char *size) {
    // Only the two export rows depend on these flags; the competitors are listed regardless.
    const bool u = &dividefixedu32 != nullptr, i = &dividefixedi32 != nullptr;
    rows.push_back({"dividefixedu32", size, "export", true, true, u, prepare_u<D>,
                    [] { return sum_u([](uint32_t x) { return dividefixedu32(&korvan_u, x); }); }});
    rows.push_back({"dividefixedu32", size, "hardware /", false, false, true, prepare_u<D>, [] {
                        // The volatile is read outside the loop. Reading it for every dividend
                        // would add a load to each division and make the hardware look slower than
                        // it is.
                        const uint32_t d = divisor_u;
                        return sum_u([d](uint32_t x) { return x / d; });
                    }});
#if KXB_LIBDIVIDE
    rows.push_back({"dividefixedu32", size, "libdivide branching inline", false, false, true, prepare_u<D>,
                    [] { return sum_u([](uint32_t x) { return libdivide_u32_do(x, &ld_u); }); }});
    rows.push_back({"dividefixedu32", size, "libdivide branchfree inline", false, false, true, prepare_u<D>,
                    [] { return sum_u([](uint32_t x) { return libdivide_u32_branchfree_do(x, &ld_ubf); }); }});
    rows.push_back({"dividefixedu32", size, "libdivide branching out of line", false, false, true, prepare_u<D>,
                    [] { return sum_u([](uint32_t x) { return ld_u_outline(x, &ld_u); }); }});
    rows.push_back({"dividefixedu32", size, "libdivide branchfree out of line", false, false, true,
                    prepare_u<D>, [] { return sum_u([](uint32_t x) { return ld_ubf_outline(x, &ld_ubf); }); }});
#endif
    // The same divisor serves both signednesses, so D has to stay at or below 2^31 - 1; above that
    // DI would be negative and the size label would no longer describe the signed rows.
    constexpr int32_t DI = int32_t(D);
    rows.push_back({"dividefixedi32", size, "export", true, true, i, prepare_i<DI>,
                    [] { return sum_i([](int32_t x) { return dividefixedi32(&korvan_i, x); }); }});
    rows.push_back({"dividefixedi32", size, "hardware /", false, false, true, prepare_i<DI>, [] {
                        const int32_t d = divisor_i;
                        return sum_i([d](int32_t x) { return x / d; });
                    }});
#if KXB_LIBDIVIDE
    rows.push_back({"dividefixedi32", size, "libdivide branching inline", false, false, true, prepare_i<DI>,
                    [] { return sum_i([](int32_t x) { return libdivide_s32_do(x, &ld_i); }); }});
    rows.push_back({"dividefixedi32", size, "libdivide branchfree inline", false, false, true, prepare_i<DI>,
                    [] { return sum_i([](int32_t x) { return libdivide_s32_branchfree_do(x, &ld_ibf); }); }});
    rows.push_back({"dividefixedi32", size, "libdivide branching out of line", false, false, true, prepare_i<DI>,
                    [] { return sum_i([](int32_t x) { return ld_i_outline(x, &ld_i); }); }});
    rows.push_back({"dividefixedi32", size, "libdivide branchfree out of line", false, false, true,
                    prepare_i<DI>, [] { return sum_i([](int32_t x) { return ld_ibf_outline(x, &ld_ibf); }); }});
#endif
}

// For routines that take no input from the arrays: kBatch calls in a row. A floating result is
// truncated on conversion, so the callers multiply draws by 1e6 first: 0.25 then adds 250000,
// where unscaled it would add 0. The result must not be negative, as converting a negative double
// of -1 or below to uint64_t is undefined.
template <typename F>
uint64_t repeat(F f) {
    uint64_t s = 0;
    for (size_t i = 0; i < kBatch; ++i) s += uint64_t(f());
    return s;
}

#if !defined(__x86_64__)
// Records of the bench's own, apart from the library's instance, so that a path can be chosen for
// them without changing what the export rows use.
inline kx::RecordBuffer<kx::MersenneState> mt_record;
inline kx::RecordBuffer<kx::MotherState> mother_record;
// Handed over as raw bytes together with its size. The 16-byte alignment is what aligned SSE2
// loads and stores demand; the scalar and SSE2 rows share the block, each seeding it afresh.
alignas(16) inline unsigned char sfmt_block[kx::kSfmtBlockBytes];
#endif

// The 1-byte strings of the dispatch rows, and the routines they call.
inline char one_a[2] = "k", one_b[2] = "k";
using StrcmpFn = int32_t (*)(const char *, const char *);
// Set by batch_rows(); null where the slot cannot be read, which removes the rows that need it.
inline StrcmpFn so_variant;
// The pointer itself is volatile, not what it points to: the compiler must load it at run time and
// cannot turn the call through it into a direct one.
inline StrcmpFn volatile called;

// The routine the shared library's Kx_strcmp slot holds, read through the
// export's one instruction, jmp *slot(%rip) (after an endbr64, if any).
inline StrcmpFn bound_in_shared_library() {
#if defined(__x86_64__)
    const unsigned char *p = reinterpret_cast<const unsigned char *>(&Kx_strcmp);
    // Skips the four bytes of endbr64, so that p points at the jump in either case.
    if (p[0] == 0xF3 && p[1] == 0x0F && p[2] == 0x1E && p[3] == 0xFA) p += 4;
    // FF 25 is the 64-bit indirect jump through a RIP-relative address. Anything else is not
    // decoded further, and null is returned instead of a pointer made from unrelated bytes.
    if (p[0] != 0xFF || p[1] != 0x25) return nullptr;
    int32_t disp;
    // The displacement follows the two opcode bytes and need not be aligned, hence memcpy. It is
    // signed, as the slot may lie on either side of the code.
    memcpy(&disp, p + 2, 4);
    StrcmpFn fn;
    // The displacement counts from the end of the instruction, which is 2 + 4 = 6 bytes long. With
    // p at 0x1000 and a displacement of 0x2FFA the slot is at 0x1006 + 0x2FFA = 0x4000.
    memcpy(&fn, p + 6 + disp, sizeof fn);
    return fn;
#else
    // The bytes are decoded for 64-bit code only, so the 32-bit build has no rows for the bound
    // variant through its address or the reference jump.
    return nullptr;
#endif
}

#if defined(__x86_64__)
#define KXB_HAVE_THUNK 1
#else
#define KXB_HAVE_THUNK 0
#endif

}  // namespace batch

// Creates all rows first, in report order, and removes the absent ones at the end. The present
// flags are evaluated while the rows are pushed, so anything they test, such as so_variant, has to
// be set before that.
inline std::vector<BatchRow> batch_rows() {
    using namespace batch;
    fill_inputs();
    std::vector<BatchRow> rows;
    division_rows<7>(rows, "d=7");
    division_rows<1000>(rows, "d=1000");

    rows.push_back({"RoundD", "1 word", "export", true, true, &RoundD != nullptr, nullptr, [] {
                        uint64_t s = 0;
                        // Through uint32_t a result of -1 adds 4294967295. The lrint row narrows
                        // its long in the same way, so both rows sum alike whether long has 32 or
                        // 64 bits.
                        for (size_t i = 0; i < kBatch; ++i) s += uint32_t(RoundD(doubles[i]));
                        return s;
                    }});
    rows.push_back({"RoundD", "1 word", "lrint", false, false, true, nullptr, [] {
                        uint64_t s = 0;
                        for (size_t i = 0; i < kBatch; ++i) s += uint32_t(lrint(doubles[i]));
                        return s;
                    }});
    rows.push_back({"RoundF", "1 word", "export", true, true, &RoundF != nullptr, nullptr, [] {
                        uint64_t s = 0;
                        for (size_t i = 0; i < kBatch; ++i) s += uint32_t(RoundF(floats[i]));
                        return s;
                    }});
    rows.push_back({"RoundF", "1 word", "lrintf", false, false, true, nullptr, [] {
                        uint64_t s = 0;
                        for (size_t i = 0; i < kBatch; ++i) s += uint32_t(lrintf(floats[i]));
                        return s;
                    }});

    // Generators: each row draws kBatch words from the library's instance,
    // seeded once; the peers draw from std::mt19937 built at each flag set.
    const bool mt = &MersenneRandomInitD != nullptr, mo = &MotherRandomInitD != nullptr,
               sf = &SFMTgenRandomInitD != nullptr;
    // The seeds restart the library's single instance of each generator, which several rows share;
    // each row thus starts from the same state whatever ran before it.
    auto seed_mt = [] { MersenneRandomInitD(5489); };
    auto seed_mo = [] { MotherRandomInitD(5489); };
    auto seed_sf = [] { SFMTgenRandomInitD(5489, 0); };
    // Differs from seed_sf only in the second argument. As both set up the same instance, a plain
    // row run without its own seeding after a combined one would time the combined generator.
    auto seed_sfc = [] { SFMTgenRandomInitD(5489, 1); };
    // Adds the standard library's counterparts under the same function and size as the export row
    // before it. The index which picks the same entry of what, o2 and native: 0 for raw words, 1
    // for doubles, 2 for the interval 0 to 999. The three tables must keep the same order, and
    // other values would read past their ends.
    auto peers = [&rows](const char *function, int which) {
        static std::deque<std::string> names;  // the rows keep pointers into it
        static const char *const what[] = {"std::mt19937", "uniform_real_distribution<double>",
                                           "uniform_int_distribution(0, 999)"};
        static uint64_t (*const o2[])() = {[] { return mt_o2.bits(kBatch); },
                                           [] { return uint64_t(mt_o2.real(kBatch) * 1e6); },
                                           [] { return uint64_t(mt_o2.interval(kBatch)); }};
        // A deque, because push_back leaves its existing elements where they are. A vector would
        // move the strings when it grows, and a short string keeps its characters inside the
        // object, so earlier c_str() pointers would dangle. Static, because the rows outlive this
        // call.
        names.push_back(std::string(what[which]) + " " + mt_o2.flags);
        rows.push_back({function, "1 word", names.back().c_str(), false, false, true, nullptr, o2[which]});
#if defined(__x86_64__)  // the 32-bit build keeps to the flags its users build with
        static uint64_t (*const native[])() = {[] { return mt_native.bits(kBatch); },
                                               [] { return uint64_t(mt_native.real(kBatch) * 1e6); },
                                               [] { return uint64_t(mt_native.interval(kBatch)); }};
        names.push_back(std::string(what[which]) + " " + mt_native.flags);
        rows.push_back({function, "1 word", names.back().c_str(), false, false, true, nullptr, native[which]});
#endif
    };
    rows.push_back({"MersenneBRandomD", "1 word", "export", true, true, mt, seed_mt,
                    [] { return repeat([] { return MersenneBRandomD(); }); }});
    peers("MersenneBRandomD", 0);
    rows.push_back({"SFMTgenBRandomD", "1 word", "export", true, true, sf, seed_sf,
                    [] { return repeat([] { return SFMTgenBRandomD(); }); }});
    peers("SFMTgenBRandomD", 0);
    // Calls the same export as the plain row above; only the seeding differs, so the label has to
    // tell the two apart.
    rows.push_back({"SFMTgenBRandomD combined", "1 word", "export", true, true, sf, seed_sfc,
                    [] { return repeat([] { return SFMTgenBRandomD(); }); }});
    peers("SFMTgenBRandomD combined", 0);
    rows.push_back({"MotherBRandomD", "1 word", "export", true, true, mo, seed_mo,
                    [] { return repeat([] { return MotherBRandomD(); }); }});
    peers("MotherBRandomD", 0);
    rows.push_back({"MersenneRandomD", "1 word", "export", true, true, mt, seed_mt,
                    [] { return repeat([] { return MersenneRandomD() * 1e6; }); }});
    peers("MersenneRandomD", 1);
    rows.push_back({"SFMTgenRandomD", "1 word", "export", true, true, sf, seed_sf,
                    [] { return repeat([] { return SFMTgenRandomD() * 1e6; }); }});
    peers("SFMTgenRandomD", 1);
    rows.push_back({"MotherRandomD", "1 word", "export", true, true, mo, seed_mo,
                    [] { return repeat([] { return MotherRandomD() * 1e6; }); }});
    peers("MotherRandomD", 1);
    rows.push_back({"MersenneIRandomD(0, 999)", "1 word", "export", true, true, mt, seed_mt,
                    [] { return repeat([] { return MersenneIRandomD(0, 999); }); }});
    peers("MersenneIRandomD(0, 999)", 2);
    rows.push_back({"MersenneIRandomXD(0, 999)", "1 word", "export", true, true, mt, seed_mt,
                    [] { return repeat([] { return MersenneIRandomXD(0, 999); }); }});
    peers("MersenneIRandomXD(0, 999)", 2);
    rows.push_back({"SFMTgenIRandomD(0, 999)", "1 word", "export", true, true, sf, seed_sf,
                    [] { return repeat([] { return SFMTgenIRandomD(0, 999); }); }});
    peers("SFMTgenIRandomD(0, 999)", 2);
    rows.push_back({"SFMTgenIRandomXD(0, 999)", "1 word", "export", true, true, sf, seed_sf,
                    [] { return repeat([] { return SFMTgenIRandomXD(0, 999); }); }});
    peers("SFMTgenIRandomXD(0, 999)", 2);
    rows.push_back({"MotherIRandomD(0, 999)", "1 word", "export", true, true, mo, seed_mo,
                    [] { return repeat([] { return MotherIRandomD(0, 999); }); }});
    peers("MotherIRandomD(0, 999)", 2);

#if !defined(__x86_64__)
    // The 32-bit build's two generator paths, on records of the bench's own
    // whose level is set at seeding (0: scalar, 4: SSE2).
    rows.push_back({"Mersenne bits on a record", "1 word", "scalar path", true, false, true,
                    [] { kx::mersenne_init<kx::Paths::kBoth>(&mt_record, 5489, 0); },
                    [] { return repeat([] { return kx::mersenne_bits<kx::Paths::kBoth>(&mt_record); }); }});
    // Runs the same kBoth code as the scalar row; the level given to mersenne_init, 4 instead of
    // 0, is the only difference.
    rows.push_back({"Mersenne bits on a record", "1 word", "SSE2 path", true, true, true,
                    [] { kx::mersenne_init<kx::Paths::kBoth>(&mt_record, 5489, 4); },
                    [] { return repeat([] { return kx::mersenne_bits<kx::Paths::kBoth>(&mt_record); }); }});
    rows.push_back({"Mersenne double on a record", "1 word", "scalar path", true, false, true,
                    [] { kx::mersenne_init<kx::Paths::kBoth>(&mt_record, 5489, 0); },
                    [] { return repeat([] { return kx::mersenne_double<kx::Paths::kBoth>(&mt_record) * 1e6; }); }});
    rows.push_back({"Mersenne double on a record", "1 word", "SSE2 path", true, true, true,
                    [] { kx::mersenne_init<kx::Paths::kBoth>(&mt_record, 5489, 4); },
                    [] { return repeat([] { return kx::mersenne_double<kx::Paths::kBoth>(&mt_record) * 1e6; }); }});
    rows.push_back({"Mother bits on a record", "1 word", "scalar path", true, false, true,
                    [] { kx::mother_init<kx::Paths::kBoth>(&mother_record, 5489, 0); },
                    [] { return repeat([] { return kx::mother_bits<kx::Paths::kBoth>(&mother_record); }); }});
    rows.push_back({"Mother bits on a record", "1 word", "SSE2 path", true, true, true,
                    [] { kx::mother_init<kx::Paths::kBoth>(&mother_record, 5489, 4); },
                    [] { return repeat([] { return kx::mother_bits<kx::Paths::kBoth>(&mother_record); }); }});
    // Here the path is a template argument and not a level kept from seeding, so setup() and run()
    // of a row have to name the same SfmtPath.
    rows.push_back({"SFMT bits on a record", "1 word", "scalar path", true, false, true,
                    [] { kx::sfmt_seed<kx::SfmtPath::kScalar>(sfmt_block, sizeof sfmt_block, 5489, 0); },
                    [] { return repeat([] { return kx::sfmt_next<kx::SfmtPath::kScalar>(sfmt_block); }); }});
    rows.push_back({"SFMT bits on a record", "1 word", "SSE2 path", true, true, true,
                    [] { kx::sfmt_seed<kx::SfmtPath::kSse2>(sfmt_block, sizeof sfmt_block, 5489, 0); },
                    [] { return repeat([] { return kx::sfmt_next<kx::SfmtPath::kSse2>(sfmt_block); }); }});
    rows.push_back({"SFMT bits on a record, combined", "1 word", "scalar path", true, false, true,
                    [] { kx::sfmt_seed<kx::SfmtPath::kScalar>(sfmt_block, sizeof sfmt_block, 5489, 1); },
                    [] { return repeat([] { return kx::sfmt_next<kx::SfmtPath::kScalar>(sfmt_block); }); }});
    rows.push_back({"SFMT bits on a record, combined", "1 word", "SSE2 path", true, true, true,
                    [] { kx::sfmt_seed<kx::SfmtPath::kSse2>(sfmt_block, sizeof sfmt_block, 5489, 1); },
                    [] { return repeat([] { return kx::sfmt_next<kx::SfmtPath::kSse2>(sfmt_block); }); }});
    rows.push_back({"SFMT double on a record", "1 word", "scalar path", true, false, true,
                    [] { kx::sfmt_seed<kx::SfmtPath::kScalar>(sfmt_block, sizeof sfmt_block, 5489, 0); },
                    [] { return repeat([] { return kx::sfmt_double<kx::SfmtPath::kScalar>(sfmt_block) * 1e6; }); }});
    rows.push_back({"SFMT double on a record", "1 word", "SSE2 path", true, true, true,
                    [] { kx::sfmt_seed<kx::SfmtPath::kSse2>(sfmt_block, sizeof sfmt_block, 5489, 0); },
                    [] { return repeat([] { return kx::sfmt_double<kx::SfmtPath::kSse2>(sfmt_block) * 1e6; }); }});
#endif

    // The dispatch: the export (one indirect jump through its slot) against
    // a direct call of the variant the slot holds on this processor, and the
    // level after its first call.
    // The export by name goes through the executable's PLT first (as every
    // call into a shared library does); through its address, as code built
    // with -fno-plt calls it, only the export's own jump is left.  The
    // variant it lands in is the shared library's own copy, read from the
    // slot that the export's jump names, so that both calls end in the same
    // code.
    Kx_strcmp(one_a, one_b);
    // Has to follow the call above, which gets the slot bound; read earlier, it could still hold
    // the routine that does the binding.
    so_variant = bound_in_shared_library();
    rows.push_back({"dispatch: Kx_strcmp", "1 byte", "export by name", true, true, true, nullptr,
                    [] { return repeat([] { return Kx_strcmp(one_a, one_b); }); }});
    rows.push_back({"dispatch: Kx_strcmp", "1 byte", "export through its address", true, false, true,
                    [] { called = &Kx_strcmp; }, [] {
                        // Copied into a local once per batch, so each of the 1024 calls goes
                        // through a register and the volatile load is not timed with every call.
                        int32_t (*const f)(const char *, const char *) = called;
                        return repeat([f] { return f(one_a, one_b); });
                    }});
    // Same loop as the row before it, with the target taken from the slot; the difference between
    // the two is the export's own jump.
    rows.push_back({"dispatch: Kx_strcmp", "1 byte", "the bound variant through its address", true, false,
                    so_variant != nullptr, [] { called = so_variant; }, [] {
                        int32_t (*const f)(const char *, const char *) = called;
                        return repeat([f] { return f(one_a, one_b); });
                    }});
    rows.push_back({"dispatch: Kx_strcmp", "1 byte", "the bound variant called directly", true, false,
                    &kx::strcmp_sse42 && &kx::strcmp_byte, nullptr, [] {
                        // The level is asked for once per batch, outside the loop, so its cost is
                        // spread over 1024 calls. Level 9 takes strcmp_byte, level 10 and above
                        // strcmp_sse42.
                        return InstructionSet() >= 10 ? repeat([] { return kx::strcmp_sse42(one_a, one_b); })
                                                      : repeat([] { return kx::strcmp_byte(one_a, one_b); });
                    }});
    rows.push_back({"dispatch: Kx_strcmp", "1 byte", "reference: one indirect jump in front of it", false,
                    false, so_variant && KXB_HAVE_THUNK, [] {
#if KXB_HAVE_THUNK
                        // The thunk jumps to whatever this holds, so it must be set before the
                        // first call through it; present guarantees that so_variant is not null
                        // here.
                        kxb_jump_target = so_variant;
#endif
                    }, [] {
#if KXB_HAVE_THUNK
                        return repeat([] { return kxb_jump_thunk(one_a, one_b); });
#else
                        // Only there so that the initialiser compiles: without the thunk the row's
                        // present flag is false and the filter below drops it.
                        return uint64_t(0);
#endif
                    }});
    rows.push_back({"InstructionSet", "after the first call", "export", true, true, true, nullptr, [] { return repeat([] { return InstructionSet(); }); }});

    std::vector<BatchRow> kept;
    // An absent row may hold a run() that calls an export with a null address, so it must not
    // reach the caller. Copying a row copies pointers only, and the order is kept.
    for (const auto &r : rows)
        if (r.present) kept.push_back(r);
    return kept;
}

}  // namespace kxb
