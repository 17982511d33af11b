// What korvan sees on this processor: the first thing to run, and what a bug
// report asks for.  Plain text by default; --json prints the same as one
// JSON object on one line; --bench adds the timings of tools/info_bench.h.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dispatch/cpu_source.h"
#include "dispatch/level_scale.h"
#include "dispatch/registry.h"
#include "info_bench.h"
#include "info_random.h"
#include "korvan.h"

namespace {

// The features of the levels up to level, as the level table names them.
std::vector<std::string> features_up_to(int32_t level) {
    // The loop stops at the first step above the level, so kLevelSteps has to be in rising order
    // of level.
    std::vector<std::string> out;
    for (const kx::LevelStep &step : kx::kLevelSteps) {
        if (step.level > level) break;
        std::string word;
        // Splits the step's text at spaces. The closing zero ends a word just as a space does, so
        // the test for it comes after the word is stored; otherwise the last word would be lost.
        // Doubled spaces and an empty text add nothing.
        for (const char *c = step.adds;; ++c) {
            if (*c != ' ' && *c != 0) {
                word += *c;
                continue;
            }
            if (!word.empty()) out.push_back(word);
            word.clear();
            if (*c == 0) break;
        }
    }
    return out;
}

const char *vendor_name(int32_t code) {
    static const char *const kNames[] = {"other", "Intel", "AMD", "VIA", "Cyrix", "NexGen"};
    return code >= 0 && code <= 5 ? kNames[code] : "?";
}

// gather fills this once and both printers read it, so the text and the JSON describe the same
// run. The two name pointers are borrowed and are not freed here.
struct Report {
    int bits;
    int32_t level;
    int32_t vendor, family, model;
    char vendor_id[13];  // CPUID leaf 0's identification, up to its first zero
    const char *name;
    korvan_info::SeedSourceReport seed;
    std::string self_check;
};

Report gather() {
    // The empty braces zero every field. vendor_id therefore is an empty string where there is no
    // CPUID, and otherwise has its closing zero in the 13th byte, after the 12 copied below.
    Report r{};
    r.bits = int(sizeof(void *) * 8);
    r.level = InstructionSet();
    CpuType(&r.vendor, &r.family, &r.model);
    // The earliest processors lack the CPUID instruction, and running it there would fault, so it
    // is asked for first.
    if (kx::hw_has_cpuid()) {
        uint32_t abcd[4];
        cpuid_ex(abcd, 0, 0);
        // Leaf 0 spreads the vendor text over EBX, EDX and ECX in that order, while the array
        // holds EAX, EBX, ECX, EDX. Hence elements 1, 3, 2: "Genu", "ineI", "ntel".
        std::memcpy(r.vendor_id, &abcd[1], 4);
        std::memcpy(r.vendor_id + 4, &abcd[3], 4);
        std::memcpy(r.vendor_id + 8, &abcd[2], 4);
    }
    r.name = ProcessorName();
    // Every slot binds as a first call of its export would bind it.
    for (uint32_t s = 0; s < kx::slot_view_count; ++s) kx::slot_views[s].bind();
    r.seed = korvan_info::seed_source();
    r.self_check = korvan_info::generator_self_check();
    return r;
}

// A negative index means that the slot holds no variant yet. print_json tests the index itself, so
// that it can write null instead of this word.
const char *bound_name(const kx::SlotView &v) {
    const int32_t i = v.bound_index();
    return i < 0 ? "unbound" : v.variant_name(uint32_t(i));
}

void print_text(const Report &r) {
    std::printf("library         korvan%d\n", r.bits);
    std::printf("level           %d\n", int(r.level));
    std::printf("features       ");
    for (const std::string &f : features_up_to(r.level)) std::printf(" %s", f.c_str());
    std::printf("%s\n", r.level < 1 ? " none beyond the 80386" : "");
    std::printf("vendor          %s (code %d, \"%s\")\n", vendor_name(r.vendor), int(r.vendor), r.vendor_id);
    std::printf("family          %d (0x%02X)\n", int(r.family), unsigned(r.family));
    std::printf("model           %d (0x%02X)\n", int(r.model), unsigned(r.model));
    std::printf("processor       %s\n", r.name);
    std::printf("seed source     %s (code %d)%s\n", r.seed.name, int(r.seed.code),
                r.seed.draws ? "" : ", but a draw failed");
    std::printf("self-check      %s\n", r.self_check.c_str());
    std::printf("dispatch\n");
    for (uint32_t s = 0; s < kx::slot_view_count; ++s) {
        const kx::SlotView &v = kx::slot_views[s];
        std::printf("  %-14s%-10s of", v.export_name, bound_name(v));
        for (uint32_t i = 0; i < v.variant_count(); ++i) {
            // A negative level marks a variant that is chosen by processor features and not by
            // level; the JSON gives null for it.
            const int32_t need = v.variant_level(i);
            if (need < 0)
                std::printf(" %s (by features)", v.variant_name(i));
            else
                std::printf(" %s (level %d)", v.variant_name(i), int(need));
            // The last variant ends the line, so a slot must have at least one variant for the
            // next slot to start on a line of its own.
            std::printf("%s", i + 1 < v.variant_count() ? "," : "\n");
        }
    }
}

// A JSON string; bytes outside printable ASCII are escaped (read as
// Latin-1), so any brand text gives valid JSON.
void json_string(const char *s) {
    std::putchar('"');
    for (; *s; ++s) {
        const unsigned char c = static_cast<unsigned char>(*s);
        if (c == '"' || c == '\\')
            std::printf("\\%c", c);
        else if (c < 0x20 || c > 0x7E)
            std::printf("\\u%04x", c);
        else
            std::putchar(c);
    }
    std::putchar('"');
}

// bench: korvan-info --bench's member of the object, or empty.
void print_json(const Report &r, const std::string &bench) {
    std::printf("{\"library\":\"korvan%d\",\"level\":%d,\"features\":[", r.bits, int(r.level));
    // sep is empty before the first feature and a comma after it, so an empty list comes out as
    // [].
    const char *sep = "";
    for (const std::string &f : features_up_to(r.level)) std::printf("%s\"%s\"", sep, f.c_str()), sep = ",";
    // Strings printed with a bare %s, here and for the features and export names, are not escaped
    // and must hold no quote or backslash. Text that comes from the processor goes through
    // json_string.
    std::printf("],\"vendor\":{\"name\":\"%s\",\"code\":%d,\"id\":", vendor_name(r.vendor), int(r.vendor));
    json_string(r.vendor_id);
    std::printf(
        "},\"family\":%d,\"family_hex\":\"0x%02X\",\"model\":%d,\"model_hex\":\"0x%02X\","
        "\"processor_name\":",
        int(r.family), unsigned(r.family), int(r.model), unsigned(r.model));
    json_string(r.name);
    std::printf(",\"seed_source\":{\"name\":\"%s\",\"code\":%d,\"draws\":%s},\"self_check\":", r.seed.name,
                int(r.seed.code), r.seed.draws ? "true" : "false");
    json_string(r.self_check.c_str());
    std::printf(",\"dispatch\":{");
    for (uint32_t s = 0; s < kx::slot_view_count; ++s) {
        const kx::SlotView &v = kx::slot_views[s];
        std::printf("%s\"%s\":{\"bound\":", s ? "," : "", v.export_name);
        if (v.bound_index() < 0)
            std::printf("null");
        else
            json_string(bound_name(v));
        std::printf(",\"variants\":[");
        for (uint32_t i = 0; i < v.variant_count(); ++i) {
            std::printf("%s{\"name\":", i ? "," : "");
            json_string(v.variant_name(i));
            if (v.variant_level(i) < 0)
                std::printf(",\"level\":null}");
            else
                std::printf(",\"level\":%d}", int(v.variant_level(i)));
        }
        std::printf("]}");
    }
    // bench arrives as a finished member with its own name, so it needs only a comma before it,
    // and that only when it is there. The first brace closes "dispatch", the last one the whole
    // object.
    std::printf("}%s%s}\n", bench.empty() ? "" : ",", bench.c_str());
}

// The library whose code this program holds (it links it statically).
constexpr int kBits = sizeof(void *) == 8 ? 64 : 32;
constexpr const char *kArch = kBits == 64 ? "x86-64" : "32-bit x86";

// The stream is a parameter because help that was asked for goes to stdout, while a wrong argument
// reports on stderr and keeps stdout empty.
void usage(std::FILE *to, const char *program) {
    std::fprintf(to,
                 "usage: %s [--json] [--bench [--bench-seconds S]]\n"
                 "       %s -V | --version | -h | --help\n",
                 program, program);
}

void help(const char *program) {
    usage(stdout, program);
    std::printf(
        "What korvan sees on this processor: the instruction-set level and its\n"
        "features, vendor, family, model and name, the physical seed source, a\n"
        "self-check of the generators, and the variant each dispatched function\n"
        "binds to on its first call.\n"
        "  --json     the same report as one JSON object on one line\n"
        "  --bench    after the report, every variant this processor runs timed\n"
        "             beside the one its level binds and the C library's function,\n"
        "             and the generators and divisions beside an empty call\n"
        "  --bench-seconds S  time for about S seconds (default 3; implies --bench)\n"
        "  -V, --version  print \"korvan-info %s (korvan%d, %s)\" and exit\n"
        "  -h, --help     print this and exit\n",
        KORVAN_VERSION_STRING, kBits, kArch);
}

}  // namespace

// Arguments are read from left to right, and nothing is gathered or timed until all of them are
// accepted. --version and --help end the program where they stand, so a wrong argument after them
// goes unnoticed, while one before them gives exit code 2.
int main(int argc, char **argv) {
    const char *program = argc > 0 ? argv[0] : "korvan-info";
    bool json = false, bench = false;
    double bench_seconds = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0) {
            json = true;
        } else if (std::strcmp(argv[i], "--bench") == 0) {
            bench = true;
        } else if (std::strcmp(argv[i], "--bench-seconds") == 0) {
            char *end = nullptr;
            // With no value after the option, end stays null, and the test below stops there
            // without reading through it.
            bench_seconds = i + 1 < argc ? std::strtod(argv[++i], &end) : -1;
            // end points at the first character strtod did not use, so "3x" is refused for its
            // "x". The range is tested as a negation so that "nan", which strtod accepts, is
            // refused too.
            if (!end || *end || !(bench_seconds >= 0 && bench_seconds <= 3600)) {
                std::fprintf(stderr, "%s: --bench-seconds takes a number of seconds from 0 to 3600\n", program);
                usage(stderr, program);
                return 2;
            }
            bench = true;
        } else if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-V") == 0) {
            // The library too: korvan-info and korvan-info32 sit side by side.
            std::printf("korvan-info %s (korvan%d, %s)\n", KORVAN_VERSION_STRING, kBits, kArch);
            return 0;
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            help(program);
            return 0;
        } else {
            std::fprintf(stderr, "%s: unknown argument '%s'\n", program, argv[i]);
            usage(stderr, program);
            return 2;
        }
    }
    // Comes before the timing in both modes, so every slot is already bound when run_bench starts.
    const Report r = gather();
    if (json) {
        // The timing runs while the arguments are evaluated, before print_json writes anything.
        // The JSON therefore appears all at once at the end, unlike the text report.
        print_json(r, bench ? korvan_info::bench_json(korvan_info::run_bench(bench_seconds)) : "");
    } else {
        print_text(r);
        if (bench) {
            std::fflush(stdout);  // the report shows while the timing runs
            korvan_info::print_bench_text(korvan_info::run_bench(bench_seconds));
        }
    }
    // A failed draw or self-check shows only in the report; the exit code is still 0, so a script
    // has to read the output.
    return 0;
}
