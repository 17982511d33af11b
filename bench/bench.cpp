// korvan's benchmarks, one driver for both builds.  Every row is a routine
// called on prepared inputs; the rows are timed in rounds, each round in a
// fresh random order and (for strings) at fresh random alignments, and the
// report takes each row's median over the rounds.  A busy neighbour on a
// shared machine then moves every row alike instead of spoiling one.
//
// Rows are grouped ("Kx_strspn, set of 17" at 4096 bytes); in a group the
// "export" row calls the shared library as a program does, "variant" rows
// call each variant of the library's list directly, "peer" rows what a user
// would use instead, and "floor" rows an empty function through a pointer
// into a shared object.  Every routine is called through a pointer read at
// run time, so no call is inlined or turned into a builtin.
//
// Output: JSON on stdout (bench/report.py reads it).
//   KORVAN_BENCH_ROUNDS     rounds (default 61)
//   KORVAN_BENCH_SAMPLE_US  the least time of one sample (default 250)
//   KORVAN_BENCH_FILTER     only the groups whose name holds this text
#include <dlfcn.h>
#include <math.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <time.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <libdivide.h>

#include "dispatch/level_scale.h"
#include "korvan.h"
#include "libc_symbols.h"
#include "listed.h"
#include "peers.h"
#include "tools/string_inputs.h"

namespace kxb {
namespace {

uint64_t now_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

// ---------------------------------------------------------------- inputs

// The strings and the loops that call the routines on them are
// tools/string_inputs.h's, which korvan-info --bench times too.
inline constexpr size_t kLengths[] = {16, 64, 256, 4096, 65536};
inline constexpr size_t kSetSizes[] = {3, 17, 32};

// ------------------------------------------------------------------ rows

struct Row {
    std::string group, size, impl, role;    // role: export, variant, peer, floor
    double bytes = 0;                       // string bytes per call
    uint32_t per = 1;                       // calls of the routine per iteration
    std::function<uint64_t(uint64_t)> run;  // n iterations; returns a checksum
    std::function<void()> before;           // before each sample, untimed
    uint64_t iterations = 0;
    std::vector<double> ns;  // per call, one per round
};

std::vector<Row> rows;
std::vector<std::unique_ptr<Pool>> pools;
std::vector<std::pair<std::string, std::string>> context;
std::string unbenched;    // exports of the list with no inputs here
const void *libc_strlen;  // the C library's default strlen, which Kind::CaseThenRead calls

struct Impl {
    std::string impl, role;
    const void *fn, *fn2 = nullptr;
};

// What each string export is, for the bench: its inputs, and, for the C
// library's functions, the name there and the variant to set beside the
// default one.
struct StringShape {
    const char *export_name;
    Kind kind;
    const char *libc;           // null: the C library has none
    const char *libc_other[3];  // its other variants to time, by symbol: each one found is a row
};
constexpr StringShape kShapes[] = {
    {"Kx_strcmp", Kind::Compare, "strcmp", {"__strcmp_avx2", "__strcmp_sse42", "__strcmp_sse4_2"}},
    {"Kx_stricmp", Kind::CompareCase, "strcasecmp", {"__strcasecmp_avx2", "__strcasecmp_sse42", "__strcasecmp_sse4_2"}},
    {"Kx_strstr", Kind::Search, "strstr", {"__strstr_sse2_unaligned", nullptr}},
    {"Kx_strstr", Kind::SearchAbsent, "strstr", {"__strstr_sse2_unaligned", nullptr}},
    {"Kx_strstr", Kind::SearchHostile, "strstr", {"__strstr_sse2_unaligned", nullptr}},
    {"Kx_strspn", Kind::Span, "strspn", {"__strspn_sse42", "__strspn_sse2"}},
    {"Kx_strcspn", Kind::Cspan, "strcspn", {"__strcspn_sse42", "__strcspn_sse2"}},
    {"strCountInSet", Kind::Count, nullptr, {nullptr, nullptr}},
    {"Kx_strtolower", Kind::Case, nullptr, {nullptr, nullptr}},
    {"Kx_strtolower", Kind::CaseThenRead, nullptr, {nullptr, nullptr}},
    {"strcount_UTF8", Kind::Utf8, nullptr, {nullptr, nullptr}},
};

const void *korvan_export(const char *name) {
    const void *fn = dlsym(RTLD_DEFAULT, name);
    Dl_info info;
    if (!fn || !dladdr(fn, &info) || !info.dli_fname || !strstr(info.dli_fname, "libkorvan"))
        fprintf(stderr, "bench: %s is not the shared library's\n", name), exit(1);
    return fn;
}

bool wanted(const std::string &group) {
    const char *f = getenv("KORVAN_BENCH_FILTER");
    return !f || group.find(f) != std::string::npos;
}

// A variant that needs a higher level than this processor's is no row.
bool runs_here(const ListedVariant &v) { return v.level <= InstructionSet(); }

void add_string_rows(const LibcSymbols &libc, const LoadedPeer *loops, const LoadedPeer *loops512,
                     const LoadedPeer *table, const LoadedPeer *nibble) {
    const auto listed = listed_exports();
    libc_strlen = dlsym(RTLD_DEFAULT, "strlen");
    if (libc.ok()) context.push_back({"case_then_read", libc.name_at(libc_strlen, "strlen")});
    auto variants_of = [&](const char *name) {
        for (const auto &e : listed)
            if (!strcmp(e.name, name)) return e.variants;
        return std::vector<ListedVariant>{};
    };
    // An export of the list that the bench has no inputs for is named in
    // the report, not silently left out.
    for (const auto &e : listed) {
        bool known = !strcmp(e.name, "Kx_strtoupper");  // timed with Kx_strtolower
        for (const StringShape &shape : kShapes) known = known || !strcmp(shape.export_name, e.name);
        if (!known) unbenched += (unbenched.empty() ? "" : ", ") + std::string(e.name);
    }
    for (const StringShape &shape : kShapes) {
        std::vector<Impl> impls;
        const bool case_kind = shape.kind == Kind::Case || shape.kind == Kind::CaseThenRead;
        if (case_kind) {
            // Lower and upper take turns on one string, so every call
            // converts every letter; a variant is the pair of one name.
            impls.push_back({"export", "export", korvan_export("Kx_strtolower"), korvan_export("Kx_strtoupper")});
            const auto upper = variants_of("Kx_strtoupper");
            for (const auto &v : variants_of("Kx_strtolower"))
                for (const auto &u : upper)
                    if (!strcmp(u.name, v.name) && runs_here(v) && runs_here(u))
                        impls.push_back({v.name, "variant", v.fn, u.fn});
        } else {
            impls.push_back({"export", "export", korvan_export(shape.export_name)});
            for (const auto &v : variants_of(shape.export_name))
                if (runs_here(v)) impls.push_back({v.name, "variant", v.fn});
        }
        if (shape.libc) {
            const void *def = dlsym(RTLD_DEFAULT, shape.libc);
            const std::string def_name = libc.ok() ? libc.name_at(def, shape.libc) : "";
            impls.push_back({"C library " + (def_name.empty() ? std::string(shape.libc) : def_name) + " (its default)",
                             "peer", def});
            // Its AVX2 variant beside an EVEX default, like for like, and
            // its SSE4.2 one.
            std::vector<const void *> timed = {def};
            for (const char *other : shape.libc_other) {
                const void *fn = other && libc.ok() ? libc.address(other) : nullptr;
                if (fn && std::find(timed.begin(), timed.end(), fn) == timed.end()) {
                    impls.push_back({std::string("C library ") + other, "peer", fn});
                    timed.push_back(fn);
                }
            }
        }
        auto label = [](const LoadedPeer *p) { return std::string(p->peer->name) + ", " + p->peer->flags; };
        auto ptr = [](auto fn) { return reinterpret_cast<const void *>(fn); };
        for (const LoadedPeer *l : {loops, loops512}) {
            if (case_kind && l) impls.push_back({label(l), "peer", ptr(l->peer->lower), ptr(l->peer->upper)});
            if (shape.kind == Kind::Utf8 && l) impls.push_back({label(l), "peer", ptr(l->peer->utf8)});
        }
        if (shape.kind == Kind::Count && table) impls.push_back({label(table), "peer", ptr(table->peer->count)});
        if (nibble) {
            const void *fn = shape.kind == Kind::Span    ? ptr(nibble->peer->span)
                             : shape.kind == Kind::Cspan ? ptr(nibble->peer->cspan)
                             : shape.kind == Kind::Count ? ptr(nibble->peer->count)
                                                         : nullptr;
            if (fn) impls.push_back({label(nibble), "peer", fn});
        }

        const bool sets = shape.kind == Kind::Span || shape.kind == Kind::Cspan || shape.kind == Kind::Count;
        for (size_t set_size :
             sets ? std::vector<size_t>(std::begin(kSetSizes), std::end(kSetSizes)) : std::vector<size_t>{0}) {
            std::string group = case_kind ? "Kx_strtolower+upper" : shape.export_name;
            if (shape.kind == Kind::CaseThenRead) group += ", then strlen";
            if (set_size) group += ", set of " + std::to_string(set_size);
            if (shape.kind == Kind::SearchAbsent) group += ", needle absent";
            if (shape.kind == Kind::SearchHostile) group += ", hostile needle";
            if (!wanted(group)) continue;
            for (size_t len : kLengths) {
                pools.push_back(std::make_unique<Pool>(shape.kind, len, set_size));
                const Pool *pool = pools.back().get();
                const uint32_t per = case_kind ? 2 : 1;
                for (const Impl &i : impls) {
                    Row r;
                    r.group = group;
                    r.size = std::to_string(len);
                    r.impl = i.impl;
                    r.role = i.role;
                    r.bytes = double(len);
                    r.per = per;
                    r.run = string_runner(pool, i.fn, i.fn2);
                    rows.push_back(std::move(r));
                }
            }
        }
    }
}

// ------------------------------------------------------------ batch rows

constexpr size_t kInputs = 1024;  // a power of two
uint32_t dividends_u[kInputs];
int32_t dividends_i[kInputs];
double doubles[kInputs];
float floats[kInputs];

void fill_inputs() {
    uint64_t s = 0x243F6A8885A308D3ull;
    for (size_t i = 0; i < kInputs; ++i) {
        dividends_u[i] = next_random(s) ^ (next_random(s) << 21);
        dividends_i[i] = int32_t(dividends_u[i] ^ (next_random(s) << 11));
        doubles[i] = (double(next_random(s)) - 1048576.0) / 1024.0;
        floats[i] = float(doubles[i]);
    }
}

void add(const std::string &group, const std::string &size, const std::string &impl, const std::string &role,
         std::function<uint64_t(uint64_t)> run, std::function<void()> before = nullptr) {
    if (!wanted(group)) return;
    Row r;
    r.group = group;
    r.size = size;
    r.impl = impl;
    r.role = role;
    r.run = std::move(run);
    r.before = std::move(before);
    rows.push_back(std::move(r));
}

// One call per iteration through a pointer: f(rec, x) over the dividends.
template <typename R, typename X>
std::function<uint64_t(uint64_t)> per_call(R (*f)(const void *, X), const void *rec, const X *xs) {
    return [=](uint64_t n) {
        auto *const g = opaque(f);
        uint64_t sum = 0;
        for (uint64_t i = 0; i < n; ++i) sum += uint64_t(int64_t(g(rec, xs[i & (kInputs - 1)])));
        return sum;
    };
}

template <typename X, typename F>
std::function<uint64_t(uint64_t)> inline_loop(const X *xs, F op) {
    return [=](uint64_t n) {
        uint64_t sum = 0;
        for (uint64_t i = 0; i < n; ++i) sum += uint64_t(int64_t(op(xs[i & (kInputs - 1)])));
        return sum;
    };
}

template <typename R>
std::function<uint64_t(uint64_t)> draws(R (*f)()) {
    return [=](uint64_t n) {
        auto *const g = opaque(f);
        uint64_t sum = 0;
        for (uint64_t i = 0; i < n; ++i) {
            if constexpr (sizeof(R) == 8)
                sum += uint64_t(g() * 4294967296.0);
            else
                sum += uint64_t(g());
        }
        return sum;
    };
}

alignas(16) unsigned char peer_rec_u[16], peer_rec_i[16];
volatile uint64_t sink;
DivisorU32 korvan_u;
DivisorI32 korvan_i;
volatile uint32_t hardware_d;

void add_division_rows(uint32_t d, const LoadedPeer &floor, const LoadedPeer *divide) {
    const std::string size = "d=" + std::to_string(d);
    // The records are set up before each sample: rows of other divisors
    // run between.
    auto setup_u = [d, divide] {
        setdivisoru32(&korvan_u, d);
        hardware_d = d;
        if (divide) divide->peer->divisor_u32(peer_rec_u, d);
    };
    static libdivide::libdivide_u32_t ld_u;
    static libdivide::libdivide_u32_branchfree_t ld_ubf;
    auto setup_ul = [d, setup_u] {
        setup_u();
        ld_u = libdivide::libdivide_u32_gen(d);
        ld_ubf = libdivide::libdivide_u32_branchfree_gen(d);
    };
    using DivU = uint32_t (*)(const void *, uint32_t);
    add("dividefixedu32", size, "export", "export",
        per_call(reinterpret_cast<DivU>(korvan_export("dividefixedu32")), &korvan_u, dividends_u), setup_ul);
    add("dividefixedu32", size, "empty function", "floor", per_call(floor.peer->floor_u32, &korvan_u, dividends_u),
        setup_ul);
    add("dividefixedu32", size, "hardware /", "peer",
        inline_loop(dividends_u, [](uint32_t x) { return x / hardware_d; }), setup_ul);
    add("dividefixedu32", size, "libdivide branching, inline", "peer",
        inline_loop(dividends_u, [](uint32_t x) { return libdivide::libdivide_u32_do(x, &ld_u); }), setup_ul);
    add("dividefixedu32", size, "libdivide branch-free, inline", "peer",
        inline_loop(dividends_u, [](uint32_t x) { return libdivide::libdivide_u32_branchfree_do(x, &ld_ubf); }),
        setup_ul);
    if (divide)
        add("dividefixedu32", size, std::string("libdivide branch-free, called in a shared object"), "peer",
            per_call(divide->peer->divide_u32, peer_rec_u, dividends_u), setup_ul);

    const int32_t di = int32_t(d);
    static libdivide::libdivide_s32_t ld_i;
    static libdivide::libdivide_s32_branchfree_t ld_ibf;
    auto setup_il = [di, divide] {
        setdivisori32(&korvan_i, di);
        hardware_d = uint32_t(di);
        if (divide) divide->peer->divisor_i32(peer_rec_i, di);
        ld_i = libdivide::libdivide_s32_gen(di);
        ld_ibf = libdivide::libdivide_s32_branchfree_gen(di);
    };
    using DivI = int32_t (*)(const void *, int32_t);
    add("dividefixedi32", size, "export", "export",
        per_call(reinterpret_cast<DivI>(korvan_export("dividefixedi32")), &korvan_i, dividends_i), setup_il);
    add("dividefixedi32", size, "empty function", "floor", per_call(floor.peer->floor_i32, &korvan_i, dividends_i),
        setup_il);
    add("dividefixedi32", size, "hardware /", "peer",
        inline_loop(dividends_i, [](int32_t x) { return x / int32_t(hardware_d); }), setup_il);
    add("dividefixedi32", size, "libdivide branching, inline", "peer",
        inline_loop(dividends_i, [](int32_t x) { return libdivide::libdivide_s32_do(x, &ld_i); }), setup_il);
    add("dividefixedi32", size, "libdivide branch-free, inline", "peer",
        inline_loop(dividends_i, [](int32_t x) { return libdivide::libdivide_s32_branchfree_do(x, &ld_ibf); }),
        setup_il);
    if (divide)
        add("dividefixedi32", size, "libdivide branch-free, called in a shared object", "peer",
            per_call(divide->peer->divide_i32, peer_rec_i, dividends_i), setup_il);
}

template <typename X>
std::function<uint64_t(uint64_t)> round_calls(int32_t (*f)(X), const X *xs) {
    return [=](uint64_t n) {
        auto *const g = opaque(f);
        uint64_t sum = 0;
        for (uint64_t i = 0; i < n; ++i) sum += uint32_t(g(xs[i & (kInputs - 1)]));
        return sum;
    };
}

void add_batch_rows(const LoadedPeer &floor, const LoadedPeer *divide, const LoadedPeer &mt_o2,
                    const LoadedPeer *mt_native) {
    fill_inputs();
    add("call floor", "1 call", "empty function", "floor", draws(floor.peer->floor_void));
    add_division_rows(7, floor, divide);
    add_division_rows(1000, floor, divide);

    add("RoundD", "1 value", "export", "export",
        round_calls(reinterpret_cast<int32_t (*)(double)>(korvan_export("RoundD")), doubles));
    add("RoundD", "1 value", "empty function", "floor", round_calls(floor.peer->floor_double, doubles));
    add("RoundD", "1 value", "lrint", "peer", inline_loop(doubles, [](double x) { return int32_t(lrint(x)); }));
    add("RoundF", "1 value", "export", "export",
        round_calls(reinterpret_cast<int32_t (*)(float)>(korvan_export("RoundF")), floats));
    add("RoundF", "1 value", "empty function", "floor", round_calls(floor.peer->floor_float, floats));
    add("RoundF", "1 value", "lrintf", "peer", inline_loop(floats, [](float x) { return int32_t(lrintf(x)); }));

    // Generators: each row draws from the library's instance, seeded before
    // every sample (rows of one instance at other settings run between);
    // the peers draw from a std::mt19937 that their own loop owns.
    using Bits = uint32_t (*)();
    using Real = double (*)();
    auto mt_seed = [] { MersenneRandomInitD(5489); };
    auto mo_seed = [] { MotherRandomInitD(5489); };
    auto sf_seed = [] { SFMTgenRandomInitD(5489, 0); };
    auto sfc_seed = [] { SFMTgenRandomInitD(5489, 1); };
    std::vector<const LoadedPeer *> mts = {&mt_o2};
    if (mt_native) mts.push_back(mt_native);
    auto peers = [&](const std::string &group, int which) {
        for (const LoadedPeer *p : mts) {
            const KxbPeer *peer = p->peer;
            const std::string impl = std::string(which == 0   ? "std::mt19937"
                                                 : which == 1 ? "uniform_real_distribution<double>"
                                                              : "uniform_int_distribution(0, 999)") +
                                     ", " + peer->flags;
            if (which == 0) add(group, "1 word", impl, "peer", [peer](uint64_t n) { return peer->bits(n); });
            if (which == 1)
                add(group, "1 word", impl, "peer", [peer](uint64_t n) { return uint64_t(peer->real(n) * 65536.0); });
            if (which == 2)
                add(group, "1 word", impl, "peer", [peer](uint64_t n) { return uint64_t(peer->interval(n)); });
        }
        add(group, "1 word", "empty function", "floor", draws(floor.peer->floor_void));
    };
    struct Gen {
        const char *group, *fn;
        std::function<void()> seed;
        bool real;
    };
    const Gen gens[] = {
        {"MersenneBRandomD", "MersenneBRandomD", mt_seed, false},
        {"SFMTgenBRandomD", "SFMTgenBRandomD", sf_seed, false},
        {"SFMTgenBRandomD, combined with Mother", "SFMTgenBRandomD", sfc_seed, false},
        {"MotherBRandomD", "MotherBRandomD", mo_seed, false},
        {"MersenneRandomD", "MersenneRandomD", mt_seed, true},
        {"SFMTgenRandomD", "SFMTgenRandomD", sf_seed, true},
        {"MotherRandomD", "MotherRandomD", mo_seed, true},
    };
    for (const Gen &g : gens) {
        const void *fn = korvan_export(g.fn);
        add(g.group, "1 word", "export", "export",
            g.real ? draws(reinterpret_cast<Real>(fn)) : draws(reinterpret_cast<Bits>(fn)), g.seed);
        peers(g.group, g.real ? 1 : 0);
    }
    {
        auto *const f = reinterpret_cast<int32_t (*)(int32_t, int32_t)>(korvan_export("MersenneIRandomD"));
        add(
            "MersenneIRandomD(0, 999)", "1 word", "export", "export",
            [f](uint64_t n) {
                auto *const g = opaque(f);
                uint64_t sum = 0;
                for (uint64_t i = 0; i < n; ++i) sum += uint32_t(g(0, 999));
                return sum;
            },
            mt_seed);
        peers("MersenneIRandomD(0, 999)", 2);
    }
    add("InstructionSet", "after the first call", "export", "export",
        draws(reinterpret_cast<int32_t (*)()>(korvan_export("InstructionSet"))));
    add("InstructionSet", "after the first call", "empty function", "floor", draws(floor.peer->floor_void));
}

// ---------------------------------------------------------------- timing

double sample(Row &r) {
    if (r.before) r.before();
    const uint64_t t0 = now_ns();
    sink = r.run(r.iterations);
    return double(now_ns() - t0) / double(r.iterations * r.per);
}

void calibrate(Row &r, uint64_t target_ns) {
    uint64_t n = 1;
    for (;;) {
        if (r.before) r.before();
        const uint64_t t0 = now_ns();
        sink = r.run(n);
        const uint64_t t = now_ns() - t0;
        if (t >= target_ns || n >= (uint64_t(1) << 32)) break;
        n = t < target_ns / 64 ? n * 8 : n * 2;
    }
    r.iterations = n;
}

std::string json_string(const std::string &s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace
}  // namespace kxb

int main() {
    using namespace kxb;
    const char *env_rounds = getenv("KORVAN_BENCH_ROUNDS");
    const char *env_sample = getenv("KORVAN_BENCH_SAMPLE_US");
    const int rounds = env_rounds ? atoi(env_rounds) : 61;
    const uint64_t target_ns = uint64_t(env_sample ? atoi(env_sample) : 250) * 1000;

    // The slots bind on the calibration's first calls, which are not timed.
    const bool avx2 = InstructionSet() >= kx::kLevelAvx2;
    const bool avx512 = InstructionSet() >= kx::kLevelAvx512;
    const LoadedPeer floor = load_peer("floor", Holds::Baseline);
    const LoadedPeer divide = load_peer("divide", Holds::Baseline);
    const LoadedPeer mt_o2 = load_peer("mt_o2", Holds::Baseline);
    LoadedPeer mt_native, loops, loops512, table, nibble;
    if (avx2) {
        mt_native = load_peer("mt_native", Holds::Any);
        loops = load_peer("loops_avx2", Holds::Avx2);
        table = load_peer("table_native", Holds::Any);
        nibble = load_peer("nibble_avx2", Holds::Avx2);
    }
    if (avx512) loops512 = load_peer("loops_avx512", Holds::Avx512);
    const LibcSymbols libc(dlsym(RTLD_DEFAULT, "memchr"));

    add_string_rows(libc, avx2 ? &loops : nullptr, avx512 ? &loops512 : nullptr, avx2 ? &table : nullptr,
                    avx2 ? &nibble : nullptr);
    add_batch_rows(floor, &divide, mt_o2, avx2 ? &mt_native : nullptr);

    int32_t vendor = 0, family = 0, model = 0;
    CpuType(&vendor, &family, &model);
    char fm[64];
    snprintf(fm, sizeof fm, "family %Xh model %Xh", unsigned(family), unsigned(model));
    context.push_back({"processor", ProcessorName()});
    context.push_back({"family_model", fm});
    context.push_back({"level", std::to_string(InstructionSet())});
    uint32_t abcd[4];
    cpuid_ex(abcd, 1, 0);
    context.push_back({"virtual_machine", abcd[2] >> 31 ? "yes" : "no"});  // CPUID.1:ECX bit 31
    cpu_set_t allowed;
    const bool pinned = sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) == 1;
    context.push_back({"pinned", pinned ? "yes" : "no"});
    context.push_back({"bits", std::to_string(sizeof(void *) * 8)});
    context.push_back({"compiler", "GCC " __VERSION__});
    context.push_back({"bench_flags", KXB_BENCH_FLAGS});
    context.push_back({"rounds", std::to_string(rounds)});
    context.push_back({"sample_us", std::to_string(target_ns / 1000)});
    context.push_back({"unbenched", unbenched});
    context.push_back({"libc_symbols", libc.ok() ? "found" : libc.why()});
    std::string checks;
    for (const LoadedPeer *p :
         std::vector<const LoadedPeer *>{&floor, &divide, &mt_o2, &mt_native, &loops, &loops512, &table, &nibble})
        if (p->peer) checks += (checks.empty() ? "" : "\n") + p->check;
    context.push_back({"peer_checks", checks});

    std::mt19937_64 rng(0x6B6F7276616EULL);
    for (auto &p : pools) p->scatter(rng);
    // Every string routine must give the export's results on every input
    // it is timed on: a peer that does other work is no peer.
    for (size_t i = 0, first = 0; i < rows.size(); ++i) {
        if (rows[i].role == "export") first = i;
        if (!rows[i].bytes || rows[i].role == "export") continue;
        const uint64_t n = 2 * 16;  // every place, twice (case conversion leaves the string as it found it)
        if (rows[i].run(n) != rows[first].run(n))
            fprintf(stderr, "bench: %s gives other results than the export (%s, %s bytes)\n", rows[i].impl.c_str(),
                    rows[i].group.c_str(), rows[i].size.c_str()),
                exit(1);
    }
    for (auto &r : rows) calibrate(r, target_ns);
    std::vector<size_t> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    for (int round = 0; round < rounds; ++round) {
        for (auto &p : pools) p->scatter(rng);
        std::shuffle(order.begin(), order.end(), rng);
        for (size_t i : order) rows[i].ns.push_back(sample(rows[i]));
    }

    printf("{\n  \"context\": {");
    for (size_t i = 0; i < context.size(); ++i)
        printf("%s\n    %s: %s", i ? "," : "", json_string(context[i].first).c_str(),
               json_string(context[i].second).c_str());
    printf("\n  },\n  \"rows\": [");
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        printf("%s\n    {\"group\": %s, \"size\": %s, \"impl\": %s, \"role\": %s, \"bytes\": %.0f, \"ns\": [",
               i ? "," : "", json_string(r.group).c_str(), json_string(r.size).c_str(), json_string(r.impl).c_str(),
               json_string(r.role).c_str(), r.bytes);
        for (size_t k = 0; k < r.ns.size(); ++k) printf("%s%.4g", k ? ", " : "", r.ns[k]);
        printf("]}");
    }
    printf("\n  ]\n}\n");
    return 0;
}
