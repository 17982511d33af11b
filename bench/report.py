#!/usr/bin/env python3
"""Turns the benchmark runs of bench/run.sh into build/bench/table.md (printed
as well), build/bench/headline.md and build/bench/strings.png.

Rows are named function/impl/size/align; each repetition counts, the best
one is kept (noise on a shared machine only ever adds time).  Times are per
call of the routine; bytes per cycle use the core clock that the benchmark
measured with a chain of dependent additions."""
import json
import os
import sys
from collections import defaultdict

out = sys.argv[1]
LENGTHS = [1, 7, 16, 31, 64, 256, 4096]
SSE42_TUNABLE = "glibc.cpu.hwcaps=-AVX2"


def load(path):
    if not os.path.exists(path):
        return None, {}
    with open(path) as f:
        data = json.load(f)
    rows = {}
    # Registration order, whatever order the shuffled repetitions ran in.
    order = sorted(range(len(data["benchmarks"])), key=lambda i: (
        data["benchmarks"][i].get("family_index", i), data["benchmarks"][i].get("per_family_instance_index", 0)))
    for b in (data["benchmarks"][i] for i in order):
        if b.get("run_type", "iteration") != "iteration":
            continue
        assert b.get("time_unit", "ns") == "ns", b["name"]
        parts = b["name"].split("/")
        key = (parts[0], "/".join(parts[1:-2]), parts[-2], parts[-1])
        per = b.get("per", 1) or 1
        t = b["real_time"] / per
        if key not in rows or t < rows[key]["ns"]:
            rows[key] = {"ns": t, "bytes": b.get("bytes", 0) / per, "korvan": b.get("korvan", 0),
                         "export": b.get("export", 0)}
    return data["context"], rows


def read_variants(path):
    names = {}
    if os.path.exists(path):
        for line in open(path):
            f = line.split()
            if len(f) >= 2:
                names[f[0]] = f[1]
    return names


ctx64, rows64 = load(os.path.join(out, "run-default.json"))
_, rows_sse42 = load(os.path.join(out, "run-sse42.json"))
ctx32, rows32 = load(os.path.join(out, "run-32.json"))
libc_default = read_variants(os.path.join(out, "libc-default.txt"))
libc_sse42 = read_variants(os.path.join(out, "libc-sse42.txt"))
LIBC_NAME = {"Kx_strcmp": "strcmp", "Kx_stricmp": "strcasecmp", "Kx_strstr": "strstr",
             "Kx_strspn": "strspn", "Kx_strcspn": "strcspn"}


def fmt(ns):
    if ns is None:
        return ""
    if ns >= 100:
        return "%.0f" % ns
    if ns >= 10:
        return "%.1f" % ns
    return "%.2f" % ns


def ratio(peer, korvan):
    return "%.2f" % (peer / korvan) if peer and korvan else ""


def organise(rows):
    """function -> (size, align) -> impl -> row, in the order rows came."""
    funcs = {}
    for (fn, impl, size, align), r in rows.items():
        funcs.setdefault(fn, defaultdict(dict))[(size, align)][impl] = r
    return funcs


def size_key(sa):
    size, align = sa
    return (0, int(size), align) if size.isdigit() else (1, size, align)


def table(rows, extra_peers=None, bits=64):
    """The one table of a build: function, size, korvan, peer, peer/korvan."""
    lines = ["| function | size | align | korvan (ns) | korvan variants, bound (ns) | peer | peer (ns) "
             "| peer/korvan |", "|---|---|---|---|---|---|---|---|"]
    for fn, by_size in organise(rows).items():
        for sa in sorted(by_size, key=size_key):
            impls = by_size[sa]
            exp = next((r for i, r in impls.items() if r["export"]), None)
            if exp is None:
                continue
            variants = " · ".join("%s %s" % (i, fmt(r["ns"])) for i, r in impls.items()
                                  if (r["korvan"] and not r["export"]) or i == "bound")
            peers = [(i, r["ns"]) for i, r in impls.items() if not r["korvan"] and i != "bound"]
            if extra_peers:
                peers += [(i, r["ns"]) for i, r in extra_peers.get(fn, {}).get(sa, {}).items()]
            size, align = sa
            for n, (peer, ns) in enumerate(peers or [("", None)]):
                label = peer
                if peer.startswith("glibc") and fn in LIBC_NAME and bits == 32:
                    label = "glibc %s (32-bit C library, its own choice)" % LIBC_NAME[fn]
                elif peer.startswith("glibc") and fn in LIBC_NAME:
                    label = "%s %s" % (peer, (libc_sse42 if "-AVX2" in peer else libc_default).get(
                        LIBC_NAME[fn], LIBC_NAME[fn]))
                elif peer == "loop":
                    label = "plain loop (%s)" % ctx["bench_flags"]
                lines.append("| %s | %s | %s | %s | %s | %s | %s | %s |" % (
                    fn if n == 0 else "", size if n == 0 else "", align if align != "-" else "",
                    fmt(exp["ns"]) if n == 0 else "", variants if n == 0 else "", label, fmt(ns),
                    ratio(ns, exp["ns"])))
    return lines


# The forced-SSE4.2 run's C library rows, filed as further peers.
sse42_peers = defaultdict(lambda: defaultdict(dict))
for (fn, impl, size, align), r in rows_sse42.items():
    if impl == "glibc":
        sse42_peers[fn][(size, align)]["glibc, " + SSE42_TUNABLE] = r

ctx = ctx64
md = ["# korvan benchmarks", ""]
md.append("Measured by `make bench` on this machine: level %s, core clock %.2f GHz (dependent additions), "
          "time-stamp counter %.2f GHz; benchmark code built by GCC %s with `%s` (std::mt19937 also with "
          "`-O3 -march=native`); the library with its own flags. Exports called from `%s`. Times are per "
          "call, the best of the repetitions. The C library's rows come from two runs of the same binary: "
          "at its default choice, and with `GLIBC_TUNABLES=%s`. Variants bound (gdb over the C library's "
          "symbols): default %s; with the tunable %s." % (
              ctx["level"], float(ctx["core_ghz"]), float(ctx["tsc_ghz"]), ctx["compiler"], ctx["bench_flags"],
              ctx["exports_from"], SSE42_TUNABLE,
              ", ".join(libc_default.values()) or "not named (no gdb)",
              ", ".join(libc_sse42.values()) or "not named"))
body = os.path.join(out, "export-body.txt")
if os.path.exists(body):
    md.append("")
    md.append("The whole body of the dispatched export `Kx_strcmp` in libkorvan64.so: `%s`." %
              " ; ".join(" ".join(l.split()[1:]) for l in open(body) if l.strip()))
md.append("")
md.append("korvan (ns) is the export called through the shared library (for the 32-bit generator paths, "
          "the SSE2 path); the variants column has each variant called directly and the bare-instruction "
          "bound. Case conversion rows time Kx_strtolower and Kx_strtoupper alternately on one string, so "
          "every call converts every letter; times are per call.")
md += ["", "## korvan64", ""] + table(rows64, sse42_peers)

# Targets.
ghz = float(ctx["core_ghz"])
targets = ["", "## Targets", ""]
funcs = organise(rows64)
for fn, by_size in funcs.items():
    for align in ("0", "odd"):
        impls = by_size.get(("4096", align), {})
        if "sse4.2" in impls and "bound" in impls:
            v, b = impls["sse4.2"]["ns"], impls["bound"]["ns"]
            if fn.startswith("Kx_strtolower"):
                b *= 1  # the bound row ran the instruction loop once per call too
            targets.append("- %s sse4.2 at 4096 bytes, align %s: %.0f%% of the bare-instruction bound's speed "
                           "(%s ns against %s ns): %s" % (fn, align, 100 * b / v, fmt(v), fmt(b),
                                                         "met" if v <= b / 0.85 else "not met"))
for fn, by_size in funcs.items():
    if fn not in sse42_peers or fn == "Kx_stricmp":
        continue
    behind = []
    for (size, align), impls in sorted(by_size.items(), key=lambda kv: size_key(kv[0])):
        if size.isdigit() and int(size) >= 16 and "sse4.2" in impls:
            peer = sse42_peers[fn].get((size, align), {}).get("glibc, " + SSE42_TUNABLE)
            if peer and impls["sse4.2"]["ns"] > peer["ns"]:
                behind.append("%s/%s: %s ns against %s ns" % (size, align, fmt(impls["sse4.2"]["ns"]),
                                                               fmt(peer["ns"])))
    targets.append("- %s sse4.2 at or above the C library's %s from 16 bytes up: %s" % (
        fn, libc_sse42.get(LIBC_NAME.get(fn, ""), "SSE4.2 variant"),
        "met" if not behind else "not met at " + "; ".join(behind)))
for fn in ("MersenneBRandomD", "SFMTgenBRandomD"):
    impls = funcs.get(fn, {}).get(("1 word", "-"), {})
    peer = next((r for i, r in impls.items() if "march=native" in i), None)
    if "export" in impls and peer:
        k = impls["export"]["ns"]
        targets.append("- %s per word %s ns, std::mt19937 -O3 -march=native %s ns: %s" % (
            fn, fmt(k), fmt(peer["ns"]), "met" if k < peer["ns"] else "not met"))
for fn in ("dividefixedu32", "dividefixedi32"):
    for size in ("d=7", "d=1000"):
        impls = funcs.get(fn, {}).get((size, "-"), {})
        if "export" in impls and "hardware /" in impls:
            k, h = impls["export"]["ns"], impls["hardware /"]["ns"]
            targets.append("- %s %s through the export %.2fx faster than the hardware division (%s ns "
                           "against %s ns): %s" % (fn, size, h / k, fmt(k), fmt(h), "met" if h >= 3 * k
                                                   else "not met"))
d = funcs.get("dispatch: Kx_strcmp", {}).get(("1 byte", "-"), {})
if all(k in d for k in ("export through its address", "the bound variant through its address",
                        "reference: one indirect jump in front of it", "the bound variant called directly")):
    cost = d["export through its address"]["ns"] - d["the bound variant through its address"]["ns"]
    jump = d["reference: one indirect jump in front of it"]["ns"] - d["the bound variant called directly"]["ns"]
    targets.append("- dispatch: the export adds %.2f ns (%.1f cycles) over the bound variant; one indirect "
                   "jump in front of a direct call adds %.2f ns (%.1f cycles): %s" % (
                       cost, cost * ghz, jump, jump * ghz, "met" if cost <= max(jump, 0) + 0.1 else "not met"))
md += targets

if ctx32:
    ctx = ctx32
    md += ["", "## korvan32", "", "Built `%s`; timed by bench32.cpp's own loop (Debian's Google Benchmark is "
           "64-bit only); core clock %.2f GHz; exports from `%s`; level %s." % (
               ctx32["bench_flags"], float(ctx32["core_ghz"]), ctx32["exports_from"], ctx32["level"]), ""]
    md += table(rows32, bits=32)
    paths = []
    for fn, by_size in organise(rows32).items():
        impls = by_size.get(("1 word", "-"), {})
        if "scalar path" in impls and "SSE2 path" in impls:
            sc, v = impls["scalar path"]["ns"], impls["SSE2 path"]["ns"]
            paths.append("- %s: SSE2 path %s ns, scalar path %s ns per word (%.2fx)" % (fn, fmt(v), fmt(sc), sc / v))
    if paths:
        md += ["", "The generators' two paths in korvan32, on records of a set level:", ""] + paths
    ctx = ctx64

text = "\n".join(md) + "\n"
with open(os.path.join(out, "table.md"), "w") as f:
    f.write(text)
print(text)

# Headline rows for the README.
head = ["| function | size | korvan (ns) | peer | peer (ns) | peer/korvan |", "|---|---|---|---|---|---|"]
for fn, by_size in funcs.items():
    for sa in [("64", "0"), ("4096", "0"), ("1 word", "-"), ("d=7", "-")]:
        impls = by_size.get(sa)
        if not impls or not any(r["export"] for r in impls.values()):
            continue
        exp = next(r for r in impls.values() if r["export"])
        peers = [(i, r["ns"]) for i, r in impls.items() if not r["korvan"] and i != "bound"]
        peers += [(i, r["ns"]) for i, r in sse42_peers.get(fn, {}).get(sa, {}).items()]
        for peer, ns in peers:
            if "-O2" in peer and "mt19937" in peer or peer.startswith("libdivide branching"):
                continue
            if peer.startswith("glibc") and fn in LIBC_NAME:
                peer = (libc_sse42 if "-AVX2" in peer else libc_default).get(LIBC_NAME[fn], peer)
            elif peer == "loop":
                peer = "plain loop"
            head.append("| %s | %s | %s | %s | %s | %s |" % (fn, sa[0], fmt(exp["ns"]), peer, fmt(ns),
                                                           ratio(ns, exp["ns"])))
with open(os.path.join(out, "headline.md"), "w") as f:
    f.write("\n".join(head) + "\n" + "\n".join(targets[3:]) + "\n")

# The plot: bytes per core cycle against length, korvan against the C library.
try:
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
except ImportError:
    print("python3-matplotlib missing: no plot")
    sys.exit(0)
names = [fn for fn in funcs if fn in organise({k: v for k, v in rows64.items() if k[3] in ("0", "odd")})]
cols = 4
fig, axes = plt.subplots((len(names) + cols - 1) // cols, cols, figsize=(16, 7.5), squeeze=False)
styles = [("export", "korvan", "C0", "-"), ("byte", "korvan byte-at-a-time", "C7", ":"),
          ("bound", "bare PCMPISTRI/M loop", "C3", "--")]
for ax, fn in zip(axes.flat, names):
    by_size = funcs[fn]

    def series(getter, align):
        xs, ys = [], []
        for n in LENGTHS:
            r = getter((str(n), align))
            if r:
                xs.append(n)
                ys.append(n / (r["ns"] * ghz))
        return xs, ys

    for impl, label, colour, ls in styles:
        for align, alpha in (("0", 1.0), ("odd", 0.45)):
            xs, ys = series(lambda sa: by_size.get(sa, {}).get(impl), align)
            if xs:
                ax.plot(xs, ys, ls, color=colour, alpha=alpha, marker="o", ms=3,
                        label=label + ("" if align == "0" else ", odd address"))
    peer = "glibc" if fn in LIBC_NAME else "loop"
    for run, label, colour in ((by_size, "C library " + libc_default.get(LIBC_NAME.get(fn, ""), "")
                                if peer == "glibc" else "plain loop -O2", "C2"),
                               (sse42_peers.get(fn, {}), "C library " + libc_sse42.get(LIBC_NAME.get(fn, ""), ""),
                                "C1")):
        key = peer if run is by_size else "glibc, " + SSE42_TUNABLE
        for align, alpha in (("0", 1.0), ("odd", 0.45)):
            xs, ys = series(lambda sa: run.get(sa, {}).get(key), align)
            if xs:
                ax.plot(xs, ys, "-", color=colour, alpha=alpha, marker="s", ms=3,
                        label=label + ("" if align == "0" else ", odd address"))
    ax.set_xscale("log", base=2)
    ax.set_xticks(LENGTHS)
    ax.set_xticklabels([str(n) for n in LENGTHS])
    ax.set_title(fn, fontsize=10)
    ax.set_xlabel("string length (bytes)", fontsize=8)
    ax.set_ylabel("bytes per cycle", fontsize=8)
    ax.grid(True, alpha=0.3)
    ax.legend(fontsize=6)
for ax in list(axes.flat)[len(names):]:
    ax.axis("off")
fig.suptitle("korvan64 string functions against the C library, %.2f GHz core clock" % ghz, fontsize=11)
fig.tight_layout()
fig.savefig(os.path.join(out, "strings.png"), dpi=100)
print("wrote %s, %s and %s" % (os.path.join(out, "table.md"), os.path.join(out, "headline.md"),
                              os.path.join(out, "strings.png")))
