// The timing of korvan-info --bench.  The string rows are those of the
// variant lists (through the registry, which reads the slots' own lists),
// so a variant added to a list is a row here with no change to this file;
// an export of a list that has no inputs here is named in the report.
//
// Every routine is called through a pointer the compiler cannot see
// through.  Each sample runs one routine n times; each round copies the
// strings to fresh random offsets and samples every routine once (see
// Timed for the order); a row's time is its median over the rounds and its
// ratio the median of its rounds' ratios, so a busy neighbour moves the
// rows alike instead of spoiling one.
#include "tools/info_bench.h"

#include <string.h>
#ifndef _WIN32
#include <strings.h>
#endif

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <type_traits>

#include "dispatch/cpu_source.h"
#include "dispatch/exports.h"
#include "dispatch/registry.h"
#include "korvan.h"
#include "tools/string_inputs.h"

namespace korvan_info {
namespace {

using kxb::Kind;
using kxb::next_random;
using kxb::opaque;
using kxb::Pool;
using kxb::Runner;
using kxb::string_runner;

// The call floor: an empty function of the shape of the call it stands
// beside, reached through a pointer as the export is.
template <typename R, typename... A>
__attribute__((noinline)) R empty_function(A...) {
    __asm__ volatile("");
    return R();
}
template <typename R, typename... A>
constexpr auto floor_of(R (*)(A...)) {
    return &empty_function<R, A...>;
}

// ---------------------------------------------------------------- inputs

// What each dispatched string export is timed on, and the C library's
// function of the same contract, where it has one.  A case conversion takes
// turns with its partner on one string.
struct Shape {
    const char *export_name;
    Kind kind;
    const char *input;
    const char *libc_name;
    const void *libc;
    const char *partner;
};
template <typename F>
const void *address(F *f) {
    return reinterpret_cast<const void *>(f);
}
// The C++ library declares strstr for const and for non-const haystacks;
// the C library of Windows, once.
template <typename R>
const void *search_address(R (*f)(const char *, const char *)) {
    return reinterpret_cast<const void *>(f);
}
const Shape kShapes[] = {
    {"Kx_strcmp", Kind::Compare, "equal strings", "strcmp", address(&strcmp), nullptr},
    {"Kx_stricmp", Kind::CompareCase, "strings equal but for the case of every letter", "strcasecmp",
     address(&strcasecmp), nullptr},
    {"Kx_strstr", Kind::Search, "a needle of 8 bytes first found at the end", "strstr", search_address(&strstr),
     nullptr},
    {"Kx_strspn", Kind::Span, "every byte in the set", "strspn", address(&strspn), nullptr},
    {"Kx_strcspn", Kind::Cspan, "no byte in the set", "strcspn", address(&strcspn), nullptr},
    {"strCountInSet", Kind::Count, "letters and digits, a part of them in the set", nullptr, nullptr, nullptr},
    {"Kx_strtolower", Kind::Case, "letters of both cases, digits and punctuation; each call converts every letter",
     nullptr, nullptr, "Kx_strtoupper"},
    {"strcount_UTF8", Kind::Utf8, "characters of one, two and three bytes", nullptr, nullptr, nullptr},
};
constexpr size_t kSetSizes[] = {3, 17};
bool has_sets(Kind k) { return k == Kind::Span || k == Kind::Cspan || k == Kind::Count; }

// ----------------------------------------------------------------- lists

struct Listed {
    const char *name;
    const void *fn;
    int32_t level;
};

// The variants of a level-chosen export that this processor runs, after
// binding its slot as its first call would; bound is its slot's variant.
struct ListedExport {
    const char *name;
    std::vector<Listed> runnable;
    int32_t bound = -1;  // index into runnable
};

std::vector<ListedExport> listed_exports() {
    std::vector<ListedExport> all;
    const int32_t level = InstructionSet();
    for (uint32_t s = 0; s < kx::slot_view_count; ++s) {
        const kx::SlotView &v = kx::slot_views[s];
        bool by_level = true;
        for (uint32_t i = 0; i < v.variant_count(); ++i) by_level = by_level && v.variant_level(i) >= 0;
        if (!by_level) continue;
        v.bind();
        ListedExport e{v.export_name, {}};
        for (uint32_t i = 0; i < v.variant_count(); ++i) {
            if (v.variant_level(i) > level) continue;
            if (int32_t(i) == v.bound_index()) e.bound = int32_t(e.runnable.size());
            e.runnable.push_back({v.variant_name(i), v.variant_address(i), v.variant_level(i)});
        }
        all.push_back(e);
    }
    return all;
}

// --------------------------------------------------------------- timing

// A routine of a block: the rows timed against one another (a group at one
// length, a call and its empty function).  A round times the blocks in a
// fresh order and the routines of each in a fresh order, one after the
// other, so that a row and the one it is compared with are timed moments
// apart, under the same load.
struct Timed {
    Timed(size_t block_index, Runner r, unsigned calls_per_iteration, double *median_to, double *ratio_to = nullptr,
          std::vector<double> *ratios_to = nullptr)
        : block(block_index),
          run(std::move(r)),
          per(calls_per_iteration),
          out(median_to),
          ratio(ratio_to),
          ratios(ratios_to) {}
    size_t block;
    Runner run;
    unsigned per;                 // calls of a routine per iteration
    double *out;                  // where its median goes
    double *ratio;                // where its median time over its block's first routine's goes
    std::vector<double> *ratios;  // and where that ratio of each round goes
    uint64_t n = 1;               // iterations per sample
    std::vector<double> ns;
};

volatile uint64_t sink;

double now_ns() {
    using namespace std::chrono;
    return double(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

double sample(Timed &t) {
    const double t0 = now_ns();
    sink = t.run(t.n);
    return (now_ns() - t0) / double(t.n * t.per);
}

void calibrate(Timed &t, double target_ns) {
    for (;;) {
        const double t0 = now_ns();
        sink = t.run(t.n);
        const double took = now_ns() - t0;
        if (took >= target_ns || t.n >= (uint64_t(1) << 32)) break;
        t.n = took < target_ns / 64 ? t.n * 8 : t.n * 2;
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// An emulator that says so: QEMU's translating mode fills the hypervisor
// leaf with "TCGTCGTCGTCG".  A hypervisor that runs the code on the
// processor (KVM, Hyper-V) times it truly and is not one.
const char *emulator_of(const kx::CpuSource &cpu) {
    if (!cpu.has_cpuid(cpu.ctx) || !kx::cpuid_bit(cpu.cpuid(cpu.ctx, 1, 0).ecx, 31)) return nullptr;
    const kx::CpuidRegs h = cpu.cpuid(cpu.ctx, 0x40000000, 0);
    char id[12];
    memcpy(id, &h.ebx, 4), memcpy(id + 4, &h.ecx, 4), memcpy(id + 8, &h.edx, 4);
    return memcmp(id, "TCGTCGTCGTCG", 12) == 0 ? "QEMU" : nullptr;
}

// ---------------------------------------------------------------- rows

struct Bench {
    BenchReport report;
    std::vector<std::unique_ptr<Pool>> pools;
    std::vector<Timed> timed;

    void add_strings();
    void add_calls();
    void verify();
    void time(double seconds);
};

const ListedExport *find(const std::vector<ListedExport> &all, const char *name) {
    for (const auto &e : all)
        if (strcmp(e.name, name) == 0) return &e;
    return nullptr;
}

// The routines of one row of a group: fn, and fn2 for a pair.
struct RowCalls {
    BenchRow row;
    const void *fn, *fn2;
};

std::vector<RowCalls> rows_of(const Shape &shape, const ListedExport &e, const ListedExport *partner) {
    std::vector<RowCalls> rows;
    auto call = [](const ListedExport &x, size_t i) {
        return BenchRow::Call{x.name, x.runnable[i].name, x.runnable[i].level};
    };
    auto index_of = [](const ListedExport &x, const std::string &name) {
        for (size_t i = 0; i < x.runnable.size(); ++i)
            if (name == x.runnable[i].name) return int32_t(i);
        return int32_t(-1);
    };
    for (size_t i = 0; i < e.runnable.size(); ++i) {
        RowCalls r{{}, e.runnable[i].fn, nullptr};
        r.row.name = e.runnable[i].name;
        r.row.variant = true;
        r.row.bound = int32_t(i) == e.bound;
        r.row.calls.push_back(call(e, i));
        if (partner) {
            // The partner's variant of the same name, else its bound one.
            const int32_t j = index_of(*partner, r.row.name);
            const size_t p = size_t(j >= 0 ? j : partner->bound);
            r.fn2 = partner->runnable[p].fn;
            r.row.calls.push_back(call(*partner, p));
            r.row.bound = r.row.bound && int32_t(p) == partner->bound;
            if (j < 0) r.row.name += " + bound " + std::string(partner->runnable[p].name);
        }
        rows.push_back(r);
    }
    if (partner)
        for (size_t p = 0; p < partner->runnable.size(); ++p) {
            if (index_of(e, partner->runnable[p].name) >= 0) continue;
            RowCalls r{{}, e.runnable[size_t(e.bound)].fn, partner->runnable[p].fn};
            r.row.name = std::string("bound ") + e.runnable[size_t(e.bound)].name + " + " + partner->runnable[p].name;
            r.row.variant = true;
            r.row.bound = int32_t(p) == partner->bound;
            r.row.calls = {call(e, size_t(e.bound)), call(*partner, p)};
            rows.push_back(r);
        }
    if (shape.libc) {
        RowCalls r{{}, shape.libc, nullptr};
        r.row.name = std::string("C library ") + shape.libc_name;
        rows.push_back(r);
    }
    std::stable_partition(rows.begin(), rows.end(), [](const RowCalls &r) { return r.row.bound; });
    return rows;
}

void Bench::add_strings() {
    const auto listed = listed_exports();
    for (const auto &e : listed) {
        bool known = false;
        for (const Shape &shape : kShapes)
            known = known || strcmp(shape.export_name, e.name) == 0 ||
                    (shape.partner && strcmp(shape.partner, e.name) == 0);
        if (!known) report.untimed.push_back(e.name);
    }
    // The groups first, then the timed routines that point into them.
    struct Pending {
        Kind kind;
        size_t set_size;
        std::vector<RowCalls> rows;
        unsigned per;
    };
    std::vector<Pending> pending;
    for (const Shape &shape : kShapes) {
        const ListedExport *e = find(listed, shape.export_name);
        const ListedExport *partner = shape.partner ? find(listed, shape.partner) : nullptr;
        if (!e) continue;  // no longer dispatched
        const auto rows = rows_of(shape, *e, partner);
        for (size_t set_size : has_sets(shape.kind) ? std::vector<size_t>(std::begin(kSetSizes), std::end(kSetSizes))
                                                    : std::vector<size_t>{0}) {
            BenchGroup g;
            g.name = shape.export_name;
            g.exports = {shape.export_name};
            if (partner) g.name += std::string(" + ") + shape.partner, g.exports.push_back(shape.partner);
            if (set_size) g.name += ", set of " + std::to_string(set_size);
            g.input = shape.input;
            for (const RowCalls &r : rows) g.rows.push_back(r.row);
            report.groups.push_back(g);
            pending.push_back({shape.kind, set_size, rows, partner ? 2u : 1u});
        }
    }
    for (size_t i = 0; i < pending.size(); ++i)
        for (size_t l = 0; l < kBenchLengthCount; ++l) {
            const Pending &p = pending[i];
            pools.push_back(std::make_unique<Pool>(p.kind, kBenchLengths[l], p.set_size));
            for (size_t r = 0; r < p.rows.size(); ++r) {
                BenchRow &row = report.groups[i].rows[r];
                timed.push_back({pools.size() - 1, string_runner(pools.back().get(), p.rows[r].fn, p.rows[r].fn2),
                                 p.per, &row.ns[l], &row.relative[l], &row.round_ratios[l]});
            }
        }
}

// ------------------------------------------------------------- calls

constexpr size_t kInputs = 1024;  // a power of two
uint32_t dividends_u[kInputs];
int32_t dividends_i[kInputs];
DivisorU32 divisor_u;
DivisorI32 divisor_i;

template <typename R>
Runner draws(R (*f)()) {
    return [=](uint64_t n) {
        auto *const g = opaque(f);
        if constexpr (std::is_floating_point_v<R>) {
            // Each double is stored, neither converted (on x87 that costs
            // more than the call) nor summed (x87 registers do not live
            // across a call, and a sum through memory would chain the calls).
            volatile R last = 0;
            for (uint64_t i = 0; i < n; ++i) last = g();
            return uint64_t(last * 4294967296.0);
        } else {
            uint64_t sum = 0;
            for (uint64_t i = 0; i < n; ++i) sum += g();
            return sum;
        }
    };
}

Runner interval_draws(int32_t (*f)(int32_t, int32_t)) {
    return [=](uint64_t n) {
        auto *const g = opaque(f);
        uint64_t sum = 0;
        for (uint64_t i = 0; i < n; ++i) sum += uint32_t(g(0, 999));
        return sum;
    };
}

template <typename R, typename D, typename X>
Runner divisions(R (*f)(const D *, X), const D *rec, const X *xs) {
    return [=](uint64_t n) {
        auto *const g = opaque(f);
        uint64_t sum = 0;
        for (uint64_t i = 0; i < n; ++i) sum += uint64_t(int64_t(g(rec, xs[i & (kInputs - 1)])));
        return sum;
    };
}

void Bench::add_calls() {
    uint64_t s = 0x243F6A8885A308D3ull;
    for (size_t i = 0; i < kInputs; ++i) {
        dividends_u[i] = next_random(s) ^ (next_random(s) << 21);
        dividends_i[i] = int32_t(dividends_u[i] ^ (next_random(s) << 11));
    }
    setdivisoru32(&divisor_u, 7);
    setdivisori32(&divisor_i, 7);
    MersenneRandomInitD(5489);
    MotherRandomInitD(5489);
    SFMTgenRandomInitD(5489, 0);

    struct Call {
        const char *name;
        Runner run, floor;
    };
    const Call calls[] = {
        {"MersenneBRandomD", draws(MersenneBRandomD), draws(floor_of(MersenneBRandomD))},
        {"MersenneRandomD", draws(MersenneRandomD), draws(floor_of(MersenneRandomD))},
        {"MersenneIRandomD(0, 999)", interval_draws(MersenneIRandomD), interval_draws(floor_of(MersenneIRandomD))},
        {"SFMTgenBRandomD", draws(SFMTgenBRandomD), draws(floor_of(SFMTgenBRandomD))},
        {"SFMTgenRandomD", draws(SFMTgenRandomD), draws(floor_of(SFMTgenRandomD))},
        {"SFMTgenIRandomD(0, 999)", interval_draws(SFMTgenIRandomD), interval_draws(floor_of(SFMTgenIRandomD))},
        {"MotherBRandomD", draws(MotherBRandomD), draws(floor_of(MotherBRandomD))},
        {"MotherRandomD", draws(MotherRandomD), draws(floor_of(MotherRandomD))},
        {"MotherIRandomD(0, 999)", interval_draws(MotherIRandomD), interval_draws(floor_of(MotherIRandomD))},
        {"dividefixedu32(d = 7)", divisions(dividefixedu32, &divisor_u, dividends_u),
         divisions(floor_of(dividefixedu32), &divisor_u, dividends_u)},
        {"dividefixedi32(d = 7)", divisions(dividefixedi32, &divisor_i, dividends_i),
         divisions(floor_of(dividefixedi32), &divisor_i, dividends_i)},
    };
    report.calls.resize(std::size(calls));
    for (size_t i = 0; i < std::size(calls); ++i) {
        report.calls[i].name = calls[i].name;
        // The empty function first: the call is timed over it.
        const size_t block = pools.size() + i;
        timed.push_back({block, calls[i].floor, 1, &report.calls[i].floor_ns});
        timed.push_back({block, calls[i].run, 1, &report.calls[i].ns, &report.calls[i].relative});
    }
}

// Every row of a group must give the bound row's results on every input it
// is timed on: a row that does other work times nothing worth showing.
void Bench::verify() {
    size_t t = 0, pool = 0;
    for (const BenchGroup &g : report.groups)
        for (size_t l = 0; l < kBenchLengthCount; ++l) {
            const size_t first = t;
            const uint64_t n = 2 * pools[pool++]->places.size();  // every place, twice
            for (const BenchRow &row : g.rows) {
                if (timed[t].run(n) != timed[first].run(n)) {
                    fprintf(stderr, "korvan-info: %s gives other results than %s (%s, %zu bytes)\n", row.name.c_str(),
                            g.rows[0].name.c_str(), g.name.c_str(), kBenchLengths[l]);
                    exit(1);
                }
                ++t;
            }
        }
}

void Bench::time(double seconds) {
    // Fifteen rounds; three for a run of under half a second, which can
    // show that every row runs but times nothing worth reading.
    report.rounds = seconds < 0.5 ? 3 : 15;
    const double target = seconds * 1e9 / double(timed.size()) / double(report.rounds + 2);
    std::mt19937_64 rng(0x6B6F7276616EULL);
    for (auto &p : pools) p->scatter(rng);
    verify();
    const double t0 = now_ns();
    for (auto &t : timed) calibrate(t, target);
    // The routines of each block are adjacent in timed, its first routine
    // first.
    std::vector<std::vector<size_t>> blocks;
    for (size_t i = 0; i < timed.size(); ++i) {
        if (i == 0 || timed[i].block != timed[i - 1].block) blocks.emplace_back();
        blocks.back().push_back(i);
    }
    for (int round = 0; round < report.rounds; ++round) {
        for (auto &p : pools) p->scatter(rng);
        std::shuffle(blocks.begin(), blocks.end(), rng);
        for (auto &block : blocks) {
            std::vector<size_t> order = block;
            std::shuffle(order.begin(), order.end(), rng);
            for (size_t i : order) timed[i].ns.push_back(sample(timed[i]));
        }
    }
    for (const auto &block : blocks) {
        const Timed &base = timed[block[0]];
        for (size_t i : block) {
            Timed &t = timed[i];
            *t.out = median(t.ns);
            if (!t.ratio) continue;
            std::vector<double> ratios;
            for (size_t k = 0; k < t.ns.size(); ++k)
                if (base.ns[k] > 0 && t.ns[k] > 0) ratios.push_back(t.ns[k] / base.ns[k]);
            *t.ratio = ratios.size() * 2 > t.ns.size() ? median(ratios) : -1;
            if (t.ratios) *t.ratios = ratios;
        }
    }
    report.taken = (now_ns() - t0) / 1e9;
}

}  // namespace

BenchReport run_bench(double seconds) {
    Bench b;
    b.report.seconds = seconds;
    b.report.emulator = emulator_of(kx::hardware_cpu());
    b.add_strings();
    b.add_calls();
    b.time(seconds);
    if (!b.report.emulator) {
        b.report.faster_variants = find_faster(b.report.groups, true);
        b.report.faster_libc = find_faster(b.report.groups, false);
    }
    return std::move(b.report);
}

}  // namespace korvan_info
