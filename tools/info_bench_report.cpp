// What korvan-info --bench prints: the tables, the rows that beat the bound
// variant, a summary, and the same as JSON (docs/korvan-info-bench.md).
#include <stdio.h>

#include <algorithm>

#include "tools/info_bench.h"

namespace korvan_info {

namespace {

// Faster by more than 10%: the bound variant takes over 1.1 times as long.
constexpr double kFasterBy = 1.1;

// The labels are matched to kBenchLengths by hand. A length added there needs a case here, or the
// table and the notes show it as "?"; the "lengths" arrays in the JSON print the byte counts and
// do not come through here.
const char *length_label(size_t len) {
    switch (len) {
    case 16: return "16 B";
    case 256: return "256 B";
    case 4096: return "4 KiB";
    case 65536: return "64 KiB";
    }
    return "?";
}

// Text longer than 31 characters is cut by snprintf, never written past the buffer. fixed(0.876,
// 2) gives "0.88".
std::string fixed(double v, int decimals) {
    char text[32];
    snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// "16 B (0.79 of its time; more than 10% faster in 12 of 15 rounds) and
// 256 B (0.88; 9 of 15)", or with no figures where rounds is 0.
std::string lengths_text(const Faster &f, int rounds) {
    std::string s;
    for (size_t i = 0; i < f.lengths.size(); ++i) {
        // A comma goes before each length but the first and the last, and " and " before the last:
        // three lengths read "16 B, 256 B and 4 KiB".
        if (i) s += i + 1 < f.lengths.size() ? ", " : " and ";
        s += length_label(kBenchLengths[f.lengths[i]]);
        // Only the first length spells out what its two figures mean; the later ones give the bare
        // numbers. ratios and rounds run parallel to lengths, so one index serves all three.
        if (rounds)
            s += " (" + fixed(f.ratios[i], 2) + (i ? "; " : " of its time; more than 10% faster in ") +
                 std::to_string(f.rounds[i]) + " of " + std::to_string(rounds) + (i ? ")" : " rounds)");
    }
    return s;
}

// Reads rows[0], so the group must have a row and the bound one must come first. A row that
// alternates two exports names both variants, as in "avx2 + sse2".
std::string bound_variant(const BenchGroup &g) {
    std::string s;
    for (const BenchRow::Call &c : g.rows[0].calls) s += (s.empty() ? "" : " + ") + c.variant;
    return s;
}

// One line per row that beats the bound variant; it names the rows by what
// a reader can act on.
std::string faster_line(const BenchReport &r, const Faster &f) {
    // A Faster holds indices, not copies, so it must have been found in these same groups, in the
    // same order.
    const BenchGroup &g = r.groups[f.group];
    const BenchRow &row = g.rows[f.row];
    if (row.variant)
        return g.name + ": " + row.name + ", which the level did not choose, beats the bound " + bound_variant(g) +
               " at " + lengths_text(f, r.rounds);
    return g.name + ": the " + row.name + " beats korvan's bound " + bound_variant(g) + " at " +
           lengths_text(f, r.rounds);
}

// Both the text and the JSON output take their closing lines from here, so the two give the same
// verdicts. It returns at least one line in every case.
std::vector<std::string> summary(const BenchReport &r) {
    std::vector<std::string> lines;
    // The faster lists are empty under emulation. Without this early return the next test would
    // read that as proof that the level's choice is the fastest.
    if (r.emulator) {
        lines.push_back(std::string("emulated processor (") + r.emulator +
                        "): timings under emulation mean nothing about any real processor; no verdict drawn");
        return lines;
    }
    if (r.faster_variants.empty()) {
        lines.push_back("the level's choice is the fastest variant here, within 10%, in all " +
                        std::to_string(r.groups.size()) + " groups at every length");
    } else {
        // Counts groups, not rows: an entry adds one when its group differs from that of the entry
        // before. This needs the list in group order, as find_faster builds it; entries in groups
        // 0, 0 and 3 count as 2.
        size_t groups = 0;
        for (size_t i = 0; i < r.faster_variants.size(); ++i)
            groups += i == 0 || r.faster_variants[i].group != r.faster_variants[i - 1].group;
        lines.push_back("the level's choice is beaten by more than 10% in " + std::to_string(groups) + " of " +
                        std::to_string(r.groups.size()) + " groups:");
        for (const Faster &f : r.faster_variants)
            lines.push_back("  " + r.groups[f.group].name + ", by " + r.groups[f.group].rows[f.row].name + " at " +
                            lengths_text(f, 0));
    }
    // Adds one for each row that is not a variant, so the figure is a number of groups as long as
    // a group has at most one C library row. With no such row, neither of the two lines below is
    // written.
    size_t libc_groups = 0;
    for (const BenchGroup &g : r.groups)
        for (const BenchRow &row : g.rows) libc_groups += !row.variant;
    if (libc_groups && r.faster_libc.empty())
        lines.push_back("the C library's function is nowhere more than 10% faster than the bound variant (" +
                        std::to_string(libc_groups) + " groups have one)");
    else if (libc_groups)
        lines.push_back("the C library's function is more than 10% faster than the bound variant in " +
                        std::to_string(r.faster_libc.size()) + " of the " + std::to_string(libc_groups) +
                        " groups that have one");
    // A lo of 0 means that no ratio has been taken yet, which works because ratios of 0 or less
    // are skipped. Ratios of 3.2, -1 and 1.5 leave lo at 1.5 and hi at 3.2.
    double lo = 0, hi = 0;
    for (const CallRow &c : r.calls) {
        if (c.relative <= 0) continue;
        const double x = c.relative;
        lo = lo ? std::min(lo, x) : x, hi = std::max(hi, x);
    }
    // hi is still 0 when no call gave a usable ratio, and then the line is left out.
    if (hi > 0)
        lines.push_back("generators and divisions take " + fixed(lo, 1) + " to " + fixed(hi, 1) +
                        " times an empty call through a pointer");
    if (!r.untimed.empty()) {
        std::string s = "not timed, for want of inputs in korvan-info:";
        for (const std::string &e : r.untimed) s += " " + e;
        lines.push_back(s);
    }
    return lines;
}

const char *comma(size_t i) { return i ? "," : ""; }

// Escapes the quote and the backslash and passes other bytes through unchanged, so the strings
// given to it must hold no control characters and be valid UTF-8.
std::string json_string(const std::string &s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The test is written as a negation so that NaN, which fails every comparison, becomes null along
// with the negative values that mark a missing measurement. JSON has no way to write NaN. Four
// significant digits are kept: 12345.6 becomes 1.235e+04.
std::string json_number(double v) {
    if (!(v >= 0)) return "null";
    char text[32];
    snprintf(text, sizeof text, "%.4g", v);
    return text;
}

// Groups and rows are written by name and lengths as byte counts (index 2 becomes 4096), so a
// reader of the JSON needs none of the indices. The arrays "lengths", "relative" and "rounds"
// match element by element.
std::string json_faster(const BenchReport &r, const std::vector<Faster> &list) {
    std::string s = "[";
    for (size_t i = 0; i < list.size(); ++i) {
        const Faster &f = list[i];
        s += std::string(i ? "," : "") + "{\"group\":" + json_string(r.groups[f.group].name) +
             ",\"row\":" + json_string(r.groups[f.group].rows[f.row].name) + ",\"lengths\":[";
        for (size_t k = 0; k < f.lengths.size(); ++k) s += comma(k), s += std::to_string(kBenchLengths[f.lengths[k]]);
        s += "],\"relative\":[";
        for (size_t k = 0; k < f.ratios.size(); ++k) s += comma(k), s += json_number(f.ratios[k]);
        s += "],\"rounds\":[";
        for (size_t k = 0; k < f.rounds.size(); ++k) s += comma(k), s += std::to_string(f.rounds[k]);
        s += "]}";
    }
    return s + "]";
}

}  // namespace

// Row 0 is skipped because it is the bound row that the others are measured against. A row is
// listed at most once, with all the lengths where it wins, and the results come out in group
// order, which summary relies on when it counts groups.
std::vector<Faster> find_faster(const std::vector<BenchGroup> &groups, bool variants) {
    std::vector<Faster> found;
    for (size_t g = 0; g < groups.size(); ++g)
        for (size_t i = 1; i < groups[g].rows.size(); ++i) {
            const BenchRow &row = groups[g].rows[i];
            if (row.variant != variants) continue;
            Faster f{g, i, {}, {}, {}};
            for (size_t l = 0; l < kBenchLengthCount; ++l) {
                const double x = row.relative[l];
                // x is this row's time over the bound row's, so a win means x below 1 / 1.1, about
                // 0.909: 0.90 gives 0.99 and passes, 0.95 gives 1.045 and does not. Zero, negative
                // and NaN ratios are no measurement and are passed over.
                if (!(x > 0 && x * kFasterBy < 1)) continue;
                f.lengths.push_back(l), f.ratios.push_back(x);
                // Applies the same threshold to each round by itself, so that a reader can tell a
                // steady lead from a median that only just crossed the line.
                f.rounds.push_back(int(std::count_if(row.round_ratios[l].begin(), row.round_ratios[l].end(),
                                                     [](double y) { return y * kFasterBy < 1; })));
            }
            if (!f.lengths.empty()) found.push_back(f);
        }
    return found;
}

void print_bench_text(const BenchReport &r) {
    printf("bench           each variant this processor runs, as time per call over the bound variant's\n");
    printf("                (lower is faster; the bound row in ns), median of %d rounds in %.1f s;\n", r.rounds,
           r.taken);
    printf("                korvan-info pins nothing, so other load on the machine moves the figures\n");
    if (r.emulator)
        printf("                EMULATED PROCESSOR (%s): timings under emulation mean nothing\n", r.emulator);
    printf("  %-32s", "");
    for (size_t len : kBenchLengths) printf("%9s", length_label(len));
    printf("\n");
    for (const BenchGroup &g : r.groups) {
        printf("  %s: %s\n", g.name.c_str(), g.input.c_str());
        for (const BenchRow &row : g.rows) {
            const std::string label = row.bound ? row.name + " (bound), ns" : row.name;
            printf("    %-30s", label.c_str());
            for (size_t l = 0; l < kBenchLengthCount; ++l) {
                // The bound row shows nanoseconds, since its ratio to itself would tell nothing.
                // It is picked by position while the label goes by the bound flag, so the bound
                // row has to stay first for the unit to fit the figures.
                const double x = &row == &g.rows[0] ? row.ns[l] : row.relative[l];
                // A negative value means the clock saw no time and prints as a dash. Otherwise
                // about three significant digits are kept, and the limits sit where rounding would
                // add a digit: 9.996 prints as "10.0", not "10.00", and 99.96 as "100".
                if (x < 0)
                    printf("%9s", "-");
                else
                    printf("%9s", fixed(x, x >= 99.95 ? 0 : x >= 9.995 ? 1 : 2).c_str());
            }
            printf("\n");
        }
    }
    for (const Faster &f : r.faster_variants) printf("  note: %s\n", faster_line(r, f).c_str());
    for (const Faster &f : r.faster_libc) printf("  note: %s\n", faster_line(r, f).c_str());
    printf("calls           time per call over an empty function's of the same shape, through a pointer\n");
    for (const CallRow &c : r.calls) {
        printf("  %-32s", c.name.c_str());
        if (c.relative > 0)
            printf("%6.2f   (%.2f ns; empty %.2f ns)\n", c.relative, c.ns, c.floor_ns);
        else
            printf("%6s   (%.2f ns)\n", "-", c.ns);
    }
    const auto lines = summary(r);
    // Only the first line carries the word "summary"; the others get the same 16 columns of
    // blanks, so their text lines up below it.
    for (size_t i = 0; i < lines.size(); ++i) printf("%-16s%s\n", i ? "" : "summary", lines[i].c_str());
}

// The result has no braces around it, so the caller must put it inside an object. The ratios of
// single rounds are not written; only the counts taken from them appear, under "faster" and
// "libc_faster".
std::string bench_json(const BenchReport &r) {
    std::string s = "\"bench\":{\"seconds\":" + json_number(r.seconds) + ",\"taken\":" + json_number(r.taken) +
                    ",\"rounds\":" + std::to_string(r.rounds) +
                    ",\"emulator\":" + (r.emulator ? json_string(r.emulator) : "null") + ",\"lengths\":[";
    for (size_t l = 0; l < kBenchLengthCount; ++l) s += comma(l), s += std::to_string(kBenchLengths[l]);
    s += "],\"groups\":[";
    for (size_t g = 0; g < r.groups.size(); ++g) {
        const BenchGroup &group = r.groups[g];
        s += std::string(g ? "," : "") + "{\"name\":" + json_string(group.name) + ",\"exports\":[";
        for (size_t e = 0; e < group.exports.size(); ++e) s += comma(e), s += json_string(group.exports[e]);
        s += "],\"input\":" + json_string(group.input) + ",\"rows\":[";
        for (size_t i = 0; i < group.rows.size(); ++i) {
            const BenchRow &row = group.rows[i];
            s += std::string(i ? "," : "") + "{\"name\":" + json_string(row.name) +
                 ",\"variant\":" + (row.variant ? "true" : "false") + ",\"bound\":" + (row.bound ? "true" : "false") +
                 ",\"calls\":[";
            for (size_t c = 0; c < row.calls.size(); ++c)
                s += std::string(c ? "," : "") + "{\"export\":" + json_string(row.calls[c].export_name) +
                     ",\"variant\":" + json_string(row.calls[c].variant) +
                     ",\"level\":" + std::to_string(row.calls[c].level) + "}";
            s += "],\"ns\":[";
            // "ns" and "relative" have one element for each entry of the top-level "lengths", in
            // the same order. A length without a usable ratio still gets its place, as null, so
            // the positions keep matching.
            for (size_t l = 0; l < kBenchLengthCount; ++l) s += comma(l), s += json_number(row.ns[l]);
            s += "],\"relative\":[";
            for (size_t l = 0; l < kBenchLengthCount; ++l) s += comma(l), s += json_number(row.relative[l]);
            s += "]}";
        }
        s += "]}";
    }
    s += "],\"untimed\":[";
    for (size_t i = 0; i < r.untimed.size(); ++i) s += comma(i), s += json_string(r.untimed[i]);
    s += "],\"calls\":[";
    for (size_t i = 0; i < r.calls.size(); ++i) {
        const CallRow &c = r.calls[i];
        s += std::string(i ? "," : "") + "{\"name\":" + json_string(c.name) + ",\"ns\":" + json_number(c.ns) +
             ",\"floor_ns\":" + json_number(c.floor_ns) + ",\"relative\":" + json_number(c.relative) + "}";
    }
    s += "],\"faster\":" + json_faster(r, r.faster_variants) + ",\"libc_faster\":" + json_faster(r, r.faster_libc) +
         ",\"summary\":[";
    const auto lines = summary(r);
    for (size_t i = 0; i < lines.size(); ++i) s += comma(i), s += json_string(lines[i]);
    return s + "]}";
}

}  // namespace korvan_info
