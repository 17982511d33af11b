// The freestanding program: no C library, statically linked with the
// library's own objects, the very code the shared library is made of, for
// where the host's C library cannot run it (the 80486, the Pentium, a
// Pentium II without CMOV, the bare machine under Bochs).  It runs every
// export: those whose results depend only on their inputs are compared,
// export by export, with the results the build machine computed at build
// time (cases.h, expected.h), and so is every variant of the string
// exports' lists that the processor runs; the processor's own exports
// (InstructionSet, CpuType, ProcessorName, cpuid_ex, ReadTSC, Kx_DebugBreak,
// PhysicalSeedD) against this program's own reading of CPUID.  What it runs
// on (platform.h) gives it output, pages and a breakpoint handler.
#include <cpuid.h>
#include <stddef.h>
#include <stdint.h>

#include "dispatch/registry.h"
#include "freestanding/cases.h"
#include "freestanding/platform.h"
#include "korvan.h"
#include "support/expected_level.h"

namespace kxfree {
struct Expected {
    uint64_t hash;
    uint32_t count;
};
}  // namespace kxfree
#include "expected.h"

static_assert(sizeof kExpected / sizeof kExpected[0] == kxfree::kExportCount, "one expected hash per export");
static_assert(sizeof kExpectedParts / sizeof kExpectedParts[0] == kxfree::kStringPartCount, "one row per part");

namespace {

void put(const char *s) { kxfree::write(s, kxfree::length(s)); }
void put_hex(uint64_t v, int digits) {
    char buf[17];
    for (int i = digits - 1; i >= 0; --i, v >>= 4) buf[i] = "0123456789ABCDEF"[v & 15];
    buf[digits] = 0;
    put(buf);
}
void put_dec(uint32_t v) {
    char buf[11];
    int i = 10;
    buf[i] = 0;
    do buf[--i] = char('0' + v % 10), v /= 10;
    while (v);
    put(buf + i);
}

unsigned wrong = 0;
void check(bool ok, const char *what) {
    put(ok ? "ok     " : "WRONG  ");
    put(what);
    put("\n");
    if (!ok) ++wrong;
}

struct Cpu {
    bool has_cpuid;
    uint32_t leaf0[4], leaf1[4];
    uint32_t bit(const uint32_t *leaf, int reg, int n) const { return (leaf[reg] >> n) & 1; }
};

Cpu read_cpu() {
    // __get_cpuid_max tests the ID flag first; it gives 0 both without
    // CPUID and for a highest leaf of 0, which the library treats alike.
    Cpu c{};
    c.has_cpuid = __get_cpuid_max(0, nullptr) != 0;
    if (c.has_cpuid) {
        __cpuid_count(0, 0, c.leaf0[0], c.leaf0[1], c.leaf0[2], c.leaf0[3]);
        __cpuid_count(1, 0, c.leaf1[0], c.leaf1[1], c.leaf1[2], c.leaf1[3]);
    }
    return c;
}

int32_t vendor_of(const Cpu &c) {
    if (!c.has_cpuid) return 0;
    const uint32_t ebx = c.leaf0[1], ecx = c.leaf0[2];
    auto word = [](const char *s) {
        return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
               uint32_t(uint8_t(s[3])) << 24;
    };
    if (ecx == word("ntel")) return 1;
    if (ecx == word("cAMD")) return 2;
    if (ebx == word("Cent") || ebx == word("VIA ")) return 3;
    if (ebx == word("Cyri")) return 4;
    if (ebx == word("NexG")) return 5;
    return 0;
}

// The source PhysicalSeedD must take, by its rule read from CPUID here.
int32_t seed_method(const Cpu &c) {
    if (!c.has_cpuid) return 0;
    unsigned r[4];
    if (c.leaf0[0] >= 7) {
        __cpuid_count(7, 0, r[0], r[1], r[2], r[3]);
        if ((r[1] >> 18) & 1) return 4;
    }
    if (c.bit(c.leaf1, 2, 30)) return 3;
    __cpuid_count(0xC0000000u, 0, r[0], r[1], r[2], r[3]);
    if (r[0] > 0xC0000000u) {
        __cpuid_count(0xC0000001u, 0, r[0], r[1], r[2], r[3]);
        if ((r[3] >> 3) & 1) return 2;
    }
    return c.bit(c.leaf1, 3, 4) ? 1 : 0;
}

void processor_exports(int32_t want_level) {
    const Cpu cpu = read_cpu();
    const int32_t level = InstructionSet();
    put("level ");
    put_dec(uint32_t(level));
    put("\n");
    check(level == kxtest::expected_level() && (want_level < 0 || level == want_level), "InstructionSet");

    int32_t vendor = -1, family = -1, model = -1, only_model = -1;
    const uint32_t sig = cpu.leaf1[0];
    const int32_t want_family = cpu.leaf0[0] ? int32_t(((sig >> 8) & 15) + ((sig >> 20) & 255)) : 0;
    const int32_t want_model = cpu.leaf0[0] ? int32_t(((sig >> 4) & 15) + 16 * ((sig >> 16) & 15)) : 0;
    CpuType(&vendor, &family, &model);
    CpuType(nullptr, nullptr, &only_model);
    check(vendor == vendor_of(cpu) && family == want_family && model == want_model && only_model == model, "CpuType");

    const char *name = ProcessorName();
    bool name_ok;
    if (!cpu.has_cpuid) {
        name_ok = kxfree::same_text(name, "80386 or 80486");
    } else {
        char tail[32] = " Family ..H Model ..H";
        const char *hex = "0123456789ABCDEF";
        tail[8] = hex[(family >> 4) & 15], tail[9] = hex[family & 15];
        tail[18] = hex[(model >> 4) & 15], tail[19] = hex[model & 15];
        const size_t n = kxfree::length(name), t = kxfree::length(tail);
        name_ok = n > t && kxfree::same_text(name + n - t, tail) && ProcessorName() == name;
    }
    check(name_ok, "ProcessorName");
    put("       ");
    put(name);
    put("\n");

    if (cpu.has_cpuid) {
        uint32_t abcd[4] = {};
        cpuid_ex(abcd, 0, 0);
        check(abcd[0] == cpu.leaf0[0] && abcd[1] == cpu.leaf0[1] && abcd[2] == cpu.leaf0[2] && abcd[3] == cpu.leaf0[3],
              "cpuid_ex");
    } else {
        put("skip   cpuid_ex: no CPUID\n");
    }

    if (cpu.has_cpuid && cpu.bit(cpu.leaf1, 3, 4)) {
        const uint64_t t0 = ReadTSC(), t1 = ReadTSC();
        check(t0 != 0 && t1 > t0, "ReadTSC");
    } else {
        put("skip   ReadTSC: no time-stamp counter\n");
    }

    if (kxfree::catch_traps()) {
        Kx_DebugBreak();
        Kx_DebugBreak();
        check(kxfree_traps == 2, "Kx_DebugBreak");
    } else {
        check(false, "Kx_DebugBreak (no breakpoint handler)");
    }

    const int32_t method = seed_method(cpu);
    uint32_t seeds[6] = {9, 9, 9, 9, 9, 9};
    const int32_t got = PhysicalSeedD(seeds, 5);
    // RDSEED that runs dry hands the call to RDRAND: code 3, every word its.
    bool seeds_ok = (got == method || (method == 4 && got == 3)) && seeds[5] == 9 &&
                    PhysicalSeedD(seeds, 0) == method && PhysicalSeedD(seeds, -1) == 0 && seeds[5] == 9;
    if (method == 1) seeds_ok = seeds_ok && seeds[2] == 0 && seeds[3] == 0 && seeds[4] == 0;
    if (method == 0) seeds_ok = seeds_ok && seeds[0] == 0 && seeds[1] == 0 && seeds[4] == 0;
    check(seeds_ok, "PhysicalSeedD");
    put("       method ");
    put_dec(uint32_t(method));
    put("\n");
}

// An export's hash (with a variant of its list in its place, if named)
// against the one the build machine computed.
bool check_hash(const kxfree::Sinks &sinks, unsigned e, const char *variant) {
    const bool same = sinks.hash[e] == kExpected[e].hash && sinks.count[e] == kExpected[e].count;
    put(same ? "ok     " : "WRONG  ");
    put(kxfree::export_name(e));
    if (variant) put(" "), put(variant);
    put("\n");
    if (same) return true;
    ++wrong;
    put("       hash ");
    put_hex(sinks.hash[e], 16);
    put(", built ");
    put_hex(kExpected[e].hash, 16);
    put("\n");
    return false;
}

// The parts of the string cases that a wrong hash of string export e is
// wrong in, each run again alone.
void trace_parts(const kxfree::Env &env, const kxfree::StringFns &fns, unsigned e) {
    for (unsigned p = 0; p < kxfree::kStringPartCount; ++p) {
        kxfree::Sinks alone;
        kxfree::kStringParts[p].run(env, fns, alone);
        if (alone.hash[e] != kExpectedParts[p][e].hash || alone.count[e] != kExpectedParts[p][e].count)
            put("       wrong in the part "), put(kxfree::kStringParts[p].name), put("\n");
    }
}

// Every variant of every string export's list that this processor runs, not
// only the one its slot binds, on the cases of its export: round r puts the
// r-th variant of each list in its export's place.
uint32_t variants(const kxfree::Env &env) {
    const int32_t level = InstructionSet();
    uint32_t ran = 0, skipped = 0;
    for (uint32_t round = 0;; ++round) {
        kxfree::StringFns fns;
        const kx::SlotView *used[kxfree::kExportCount] = {};
        bool listed = false;
        for (uint32_t s = 0; s < kx::slot_view_count; ++s) {
            const kx::SlotView &view = kx::slot_views[s];
            const int e = kxfree::string_export(view.export_name);
            if (e < 0 || round >= view.variant_count()) continue;
            listed = true;
            if (view.variant_level(round) > level) {
                put("skip   ");
                put(view.export_name);
                put(" ");
                put(view.variant_name(round));
                put(": needs level ");
                put_dec(uint32_t(view.variant_level(round)));
                put("\n");
                ++skipped;
                continue;
            }
            kxfree::use_variant(fns, e, view.variant_address(round));
            used[e] = &view;
        }
        if (!listed) break;
        kxfree::Sinks sinks;
        kxfree::strings(env, sinks, fns);
        for (unsigned e = 0; e < kxfree::kExportCount; ++e)
            if (used[e]) {
                if (!check_hash(sinks, e, used[e]->variant_name(round))) trace_parts(env, fns, e);
                ++ran;
            }
    }
    put("variants: ");
    put_dec(ran);
    put(" ran, ");
    put_dec(skipped);
    put(" skipped\n");
    return skipped;
}

}  // namespace

int kxfree_main(int32_t want_level) {
    processor_exports(want_level);

    char *base = kxfree::pages(kxfree::kPages);
    if (!base) {
        put("no pages\n");
        return 1;
    }
    const kxfree::Env env = kxfree::env_at(base);
    for (unsigned page : kxfree::kGuardPages) {
        if (!kxfree::protect(base + page * 4096)) {
            put("could not protect a page\n");
            return 1;
        }
    }
    kxfree::Sinks sinks;
    kxfree::run(env, sinks);
    for (unsigned e = 0; e < kxfree::kExportCount; ++e)
        if (!check_hash(sinks, e, nullptr) && kxfree::is_string_export(e)) trace_parts(env, kxfree::StringFns(), e);
    const uint32_t skipped = variants(env);
    put(wrong ? "freestanding: some exports WRONG\n" : "freestanding: every export right\n");
    return wrong ? 1 : skipped ? kxfree_skipped : 0;
}
