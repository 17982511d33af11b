#!/usr/bin/env python3
"""Turns the runs of bench/run.sh into the report:
    report.py RUN64.json RUN32.json ROOT
writes ROOT/docs/bench/table.md (printed too), the headline between the
markers in ROOT/docs/bench/README.md, and ROOT/docs/bench/strings.png.

Each row's figure is the median of its rounds; ratios are peer time / korvan
time (1.0 or more: korvan is faster), taken between rows of one process."""
import json
import os
import statistics
import sys

run64, run32, root = sys.argv[1], sys.argv[2], sys.argv[3]
SIZES = ["16", "64", "256", "4096", "65536"]
SIZE_LABEL = {"16": "16 B", "64": "64 B", "256": "256 B", "4096": "4 KiB", "65536": "64 KiB"}
BEGIN, END = "<!-- bench headline: written by make bench -->", "<!-- end of bench headline -->"


class Run:
    def __init__(self, path):
        self.ok = os.path.exists(path) and os.path.getsize(path) > 0
        self.ctx, self.groups, self.spreads = {}, {}, []
        if not self.ok:
            return
        with open(path) as f:
            data = json.load(f)
        self.ctx = data["context"]
        for r in data["rows"]:
            ns = sorted(r["ns"])
            med = statistics.median(ns)
            if len(ns) >= 4:
                q = statistics.quantiles(ns, n=4)
                self.spreads.append((q[2] - q[0]) / med)
            g = self.groups.setdefault(r["group"], {"impls": [], "rows": {}})
            if r["impl"] not in g["impls"]:
                g["impls"].append(r["impl"])
            g["rows"][(r["impl"], r["size"])] = {"ns": med, "role": r["role"]}

    def ns(self, group, impl, size):
        r = self.groups.get(group, {}).get("rows", {}).get((impl, size))
        return r["ns"] if r else None

    def role(self, group, impl):
        for (i, _), r in self.groups[group]["rows"].items():
            if i == impl:
                return r["role"]
        return ""

    def find(self, group, text):
        """The first peer of a group whose name holds text."""
        for i in self.groups.get(group, {}).get("impls", []):
            if text in i and self.role(group, i) == "peer":
                return i
        return None

    def sizes(self, group):
        seen = []
        for (_, s) in self.groups[group]["rows"]:
            if s not in seen:
                seen.append(s)
        return seen


r64, r32 = Run(run64), Run(run32)
if not r64.ok:
    sys.exit("report: no 64-bit run in " + run64)


def fmt(ns):
    if ns is None:
        return ""
    if ns >= 1000:
        return "{:,.0f}".format(ns).replace(",", " ")
    if ns >= 100:
        return "%.0f" % ns
    if ns >= 10:
        return "%.1f" % ns
    return "%.2f" % ns


def ratio(peer, korvan):
    return "%.2f" % (peer / korvan) if peer and korvan else ""


def string_groups(run):
    return [g for g in run.groups if run.sizes(g)[0] in SIZES]


def string_tables(run):
    lines = []
    for g in string_groups(run):
        impls = run.groups[g]["impls"]
        lines += ["", "#### " + g, "",
                  "| routine (ns per call) | " + " | ".join(SIZE_LABEL[s] for s in SIZES) + " |",
                  "|---|" + "---|" * len(SIZES)]
        for i in impls:
            name = {"export": "**korvan export**"}.get(i, i if run.role(g, i) != "variant" else "variant " + i)
            lines.append("| %s | %s |" % (name, " | ".join(fmt(run.ns(g, i, s)) for s in SIZES)))
        for i in impls:
            if run.role(g, i) == "peer":
                lines.append("| *%s / korvan* | %s |" % (i, " | ".join(
                    ratio(run.ns(g, i, s), run.ns(g, "export", s)) for s in SIZES)))
    return lines


def call_table(run):
    lines = ["", "| function | input | routine | ns per call | export / floor | peer / korvan |", "|---|---|---|---|---|---|"]
    for g in run.groups:
        if run.sizes(g)[0] in SIZES:
            continue
        for size in run.sizes(g):
            k = run.ns(g, "export", size)
            fl = run.ns(g, "empty function", size)
            for n, i in enumerate(run.groups[g]["impls"]):
                ns = run.ns(g, i, size)
                if ns is None:
                    continue
                role = run.role(g, i)
                label = {"export": "korvan export", "empty function": "call floor: empty function through a pointer"}.get(i, i)
                lines.append("| %s | %s | %s | %s | %s | %s |" % (
                    g if n == 0 else "", size if n == 0 else "", label, fmt(ns),
                    ratio(k, fl) if role == "export" and fl else "",
                    ratio(ns, k) if role == "peer" and k else ""))
    return lines


def describe(run, bits):
    c = run.ctx
    spread = statistics.median(run.spreads) if run.spreads else 0
    text = ["Processor: %s (%s), instruction-set level %s%s. korvan%s, bench code built by %s with `%s`; "
            "one process%s; %s rounds, each timing every row once for at least %s µs, the rows in a new random order and the "
            "strings at new random offsets (0..63 for each string) every round; the figure is the median over "
            "the rounds. Across rounds, the middle half of a row's samples spanned %.1f%% of its median "
            "(the median of that over all rows)." % (
                c["processor"], c["family_model"], c["level"],
                ", in a virtual machine" if c.get("virtual_machine") == "yes" else "", bits, c["compiler"],
                c["bench_flags"], ", pinned to one processor" if c.get("pinned") == "yes" else "", c["rounds"],
                c["sample_us"], 100 * spread)]
    if c.get("case_then_read"):
        text.append("In the rows \"then strlen\" each conversion is followed by the C library's strlen (%s) on "
                    "the string it converted, as a caller reads its result." % c["case_then_read"])
    if c.get("unbenched"):
        text.append("**Dispatched exports with no rows (the bench has no inputs for them yet): %s.**" % c["unbenched"])
    if c.get("libc_symbols") != "found":
        text.append("The C library's other string variants are missing from this run: %s." % c["libc_symbols"])
    text += ["", "The SFMT authors' own gen_rand32 is not among the peers: their published source is not in "
             "Debian, and this machine has no other way to it."]
    text += ["", "Peers, each a shared object of its own whose only visible symbol is its table, opened with "
             "`RTLD_LOCAL`; checked at start-up by `nm -D` and `objdump -d`:", ""]
    text += ["- " + line for line in c.get("peer_checks", "").split("\n") if line]
    return text


# ------------------------------------------------------------------ targets
def targets(run):
    out = []
    main_peer = {"Kx_strcmp": "(its default)", "Kx_stricmp": "(its default)", "Kx_strstr": "(its default)",
                 "Kx_strspn": "(its default)", "Kx_strcspn": "(its default)", "strCountInSet": "nibble",
                 "Kx_strtolower+upper": "strlen + AVX2 loop", "strcount_UTF8": "strlen + AVX2 loop"}
    for g in string_groups(run):
        base = g.split(",")[0]
        peer = run.find(g, main_peer.get(base, "\x00"))
        if not peer:
            continue
        short = [s for s in SIZES if s != "16" and run.ns(g, peer, s) and run.ns(g, peer, s) < run.ns(g, "export", s)]
        r16 = run.ns(g, peer, "16") / run.ns(g, "export", "16")
        # Read back at once, a conversion of 16 B is held to at least the peer's speed.
        t16 = 1.0 if g.endswith(", then strlen") else 0.85
        out.append("- %s against %s: from 64 B up %s; at 16 B %.2f (target %.2f): %s" % (
            g, peer, "at least 1.0: met" if not short else "below 1.0 at " + ", ".join(
                "%s (%s)" % (SIZE_LABEL[s], ratio(run.ns(g, peer, s), run.ns(g, "export", s))) for s in short),
            r16, t16, "met" if r16 >= t16 else "not met"))
    for base in ("Kx_strspn", "Kx_strcspn", "strCountInSet"):
        three = base + ", set of 3"
        if three not in run.groups:
            continue
        for g in run.groups:
            if g.startswith(base + ", set of ") and g != three:
                times = [run.ns(g, "export", s) / run.ns(three, "export", s) for s in SIZES[1:]]
                out.append("- %s: %s times the time of a set of 3 at %s (target 1.3 from 64 B up): %s" % (
                    g, ", ".join("%.2f" % t for t in times), ", ".join(SIZE_LABEL[s] for s in SIZES[1:]),
                    "met" if max(times) <= 1.3 else "not met"))
    return out


def generator_targets(r64, r32):
    out = []
    limits = {"MersenneBRandomD": (1.15, 1.6), "SFMTgenBRandomD": (1.15, 1.6), "MotherBRandomD": (2.0, 2.5)}
    for g, (l64, l32) in limits.items():
        parts = []
        for run, lim, bits in ((r64, l64, "korvan64"), (r32, l32, "korvan32")):
            if run.ok and g in run.groups:
                x = run.ns(g, "export", "1 word") / run.ns(g, "empty function", "1 word")
                parts.append("%s %.2f× the floor (target %.2f): %s" % (bits, x, lim, "met" if x <= lim else "not met"))
        out.append("- %s: %s" % (g, "; ".join(parts)))
    return out


# ----------------------------------------------------------------- headline
HEAD_PEERS = [("Kx_strcmp", ["(its default)", "sse4"]), ("Kx_stricmp", ["(its default)", "sse4"]),
              ("Kx_strstr", ["(its default)", "sse2_unaligned"]), ("Kx_strspn, set of 3", ["(its default)"]),
              ("Kx_strspn, set of 32", ["(its default)", "nibble"]), ("Kx_strcspn, set of 3", ["(its default)"]),
              ("Kx_strcspn, set of 32", ["(its default)", "nibble"]), ("strCountInSet, set of 3", ["table", "nibble"]),
              ("strCountInSet, set of 32", ["nibble"]), ("Kx_strtolower+upper", ["strlen + AVX2 loop"]),
              ("strcount_UTF8", ["strlen + AVX2 loop"])]


def headline_strings(run):
    lines = ["| function | peer | " + " | ".join(SIZE_LABEL[s] for s in SIZES) + " |", "|---|---|" + "---|" * len(SIZES)]
    for g, picks in HEAD_PEERS:
        done = set()
        for p in picks:
            peer = run.find(g, p)
            if not peer or peer in done:
                continue
            done.add(peer)
            lines.append("| `%s`%s | %s | %s |" % (g.split(",")[0], g[len(g.split(",")[0]):], peer, " | ".join(
                ratio(run.ns(g, peer, s), run.ns(g, "export", s)) for s in SIZES)))
    return lines


def headline_calls(r64, r32):
    lines = ["| per call | korvan64 (ns) | floor (ns) | × floor | peer, same process | peer (ns) "
             "| korvan32 (ns) | floor (ns) | × floor | peer (ns) |", "|---|---|---|---|---|---|---|---|---|---|"]
    picks = [("dividefixedu32", "d=7", "libdivide branch-free, inline"),
             ("dividefixedu32", "d=7", "hardware /"),
             ("dividefixedi32", "d=7", "libdivide branch-free, inline"),
             ("RoundD", "1 value", "lrint"),
             ("MersenneBRandomD", "1 word", "-O3 -march=native"),
             ("SFMTgenBRandomD", "1 word", "-O3 -march=native"),
             ("SFMTgenBRandomD, combined with Mother", "1 word", "-O3 -march=native"),
             ("MotherBRandomD", "1 word", "-O3 -march=native"),
             ("MersenneRandomD", "1 word", "-O3 -march=native"),
             ("MersenneIRandomD(0, 999)", "1 word", "-O3 -march=native")]
    for g, size, p in picks:
        cells = []
        for run in (r64, r32):
            if not run.ok or g not in run.groups:
                cells += [""] * (5 if run is r64 else 4)
                continue
            peer = run.find(g, p)
            k, fl = run.ns(g, "export", size), run.ns(g, "empty function", size)
            cells += [fmt(k), fmt(fl), "%.2f" % (k / fl) if k and fl else ""]
            if run is r64:
                cells.append(peer or "")
            cells.append(fmt(run.ns(g, peer, size)) if peer else "")
        name = g if "(" in g else g.split(",")[0]
        lines.append("| `%s`%s | %s |" % (name, g[len(name):] + ("" if size == "1 word" else ", " + size),
                                         " | ".join(cells)))
    return lines


# ------------------------------------------------------------------- output
md = ["# korvan benchmarks", "",
      "Written by `make bench` (bench/run.sh, bench/bench.cpp, bench/report.py). Ratios are peer time / korvan "
      "time: 1.0 or more means korvan is faster. The korvan row is the export called through the shared "
      "library; the variants are the library's own list, each called directly; every routine is called "
      "through a pointer. Case conversion calls `Kx_strtolower` and `Kx_strtoupper` in turn on one string, so "
      "every call converts every letter; times are per call.", "", "## korvan64", ""]
md += describe(r64, 64)
md += ["", "### Targets", ""] + targets(r64) + generator_targets(r64, r32)
md += ["", "### String functions"] + string_tables(r64)
md += ["", "### Per-call functions"] + call_table(r64)
if r32.ok:
    md += ["", "## korvan32", ""] + describe(r32, 32)
    md += ["", "### Targets", ""] + targets(r32)
    md += ["", "### String functions"] + string_tables(r32)
    md += ["", "### Per-call functions"] + call_table(r32)
text = "\n".join(md) + "\n"
os.makedirs(os.path.join(root, "docs", "bench"), exist_ok=True)
with open(os.path.join(root, "docs", "bench", "table.md"), "w") as f:
    f.write(text)
print(text)

head = ["Measured on %s (%s%s) by the latest `make bench`; each figure the median of %s interleaved rounds." % (
    r64.ctx["processor"], r64.ctx["family_model"], ", a virtual machine" if r64.ctx.get("virtual_machine") == "yes"
    else "", r64.ctx["rounds"]), "",
    "String functions, korvan64, peer time / korvan time (1.0 or more: korvan is faster):", ""]
head += headline_strings(r64)
if r32.ok:
    head += ["", "The same in korvan32 (its peers are the 32-bit C library's defaults and the same loops, "
             "built `-m32`):", ""] + headline_strings(r32)
head += ["", "Per-call functions, ns per call. The floor is an empty function called through a pointer into "
         "a shared object: no exported per-call routine can cost less. The peers run in the same process; "
         "the std::mt19937 peers draw in a loop the compiler sees whole, as a program that owns its "
         "engine does.", ""] + headline_calls(r64, r32)
readme = os.path.join(root, "docs", "bench", "README.md")
with open(readme) as f:
    body = f.read()
if BEGIN in body and END in body:
    pre, rest = body.split(BEGIN, 1)
    _, post = rest.split(END, 1)
    with open(readme, "w") as f:
        f.write(pre + BEGIN + "\n" + "\n".join(head) + "\n" + END + post)
    print("docs/bench/README.md: headline rewritten")
else:
    print("docs/bench/README.md has no headline markers; the headline is:\n" + "\n".join(head))

# The plot: bytes per nanosecond against length.
try:
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
except ImportError:
    print("python3-matplotlib missing: no plot")
    sys.exit(0)
panels = [g for g, _ in HEAD_PEERS if g in r64.groups]
cols = 4
fig, axes = plt.subplots((len(panels) + cols - 1) // cols, cols, figsize=(17, 4 * ((len(panels) + cols - 1) // cols)),
                         squeeze=False)
xs = [int(s) for s in SIZES]
for ax, g in zip(axes.flat, panels):
    for i in r64.groups[g]["impls"]:
        role = r64.role(g, i)
        if role == "variant" and i == "byte":
            continue
        ys = [int(s) / r64.ns(g, i, s) for s in SIZES]
        ax.plot(xs, ys, "-" if role != "peer" else "--", marker="o", ms=3, lw=2.2 if role == "export" else 1.2,
                label="korvan export" if role == "export" else ("variant " + i if role == "variant" else i))
    ax.set_xscale("log", base=2)
    ax.set_xticks(xs)
    ax.set_xticklabels([SIZE_LABEL[s] for s in SIZES], fontsize=7)
    ax.set_title(g, fontsize=10)
    ax.set_ylabel("bytes per ns", fontsize=8)
    ax.grid(True, alpha=0.3)
    ax.legend(fontsize=6)
for ax in list(axes.flat)[len(panels):]:
    ax.axis("off")
fig.suptitle("korvan64 string functions and their peers, %s" % r64.ctx["processor"], fontsize=11)
fig.tight_layout()
fig.savefig(os.path.join(root, "docs", "bench", "strings.png"), dpi=90)
print("wrote docs/bench/table.md and docs/bench/strings.png")
