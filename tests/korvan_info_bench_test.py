#!/usr/bin/env python3
"""Runs korvan-info --bench for a moment (text and --json) and checks the
JSON against docs/korvan-info.schema.json, and the rows against the variant
lists the same run reports: one row for every variant of every list that
the processor runs, none for one it cannot, the bound row the variant the
slot holds.  Under an emulator the tool must say that its timings mean
nothing.  The figures themselves are not checked: a test cannot time.

usage: korvan_info_bench_test.py SCHEMA KORVAN-INFO [RUNNER ARGS...]
The runner, if any, comes after the tool: qemu-i386 -cpu pentium2 (an
emulated processor), or wine.
Exits 77 (a skip) where python3's jsonschema is missing, after the other
checks have passed."""
import collections
import json
import os
import subprocess
import sys

SECONDS = "0.02"
EMULATED = "timings under emulation mean nothing"


def run(cmd):
    return subprocess.run(cmd, check=True, capture_output=True, text=True,
                          encoding="latin-1").stdout


def check_rows(info, failures):
    """Every level-chosen list against the groups that time it."""
    level, bench = info["level"], info["bench"]
    check = lambda ok, what: ok or failures.append(what)
    check(bench["untimed"] == [], "no inputs for " + ", ".join(bench["untimed"]))
    groups_of = collections.defaultdict(list)
    for g in bench["groups"]:
        for e in g["exports"]:
            groups_of[e].append(g)
    for name, slot in info["dispatch"].items():
        if any(v["level"] is None for v in slot["variants"]):
            continue  # chosen by features, not a string function
        runnable = {v["name"]: v["level"] for v in slot["variants"] if v["level"] <= level}
        check(groups_of[name], name + ": no group times it")
        for g in groups_of[name]:
            where = "%s, group %r" % (name, g["name"])
            variants = [r for r in g["rows"] if r["variant"]]
            called = [c for r in variants for c in r["calls"] if c["export"] == name]
            check(len(called) == len(variants), where + ": a row that does not call it")
            names = collections.Counter(c["variant"] for c in called)
            # A list whose partner has variants it lacks calls its bound
            # one in those rows; every runnable variant has a row of its own.
            check(set(names) == set(runnable), where + ": rows %s, runnable %s"
                  % (sorted(names), sorted(runnable)))
            for c in called:
                check(runnable.get(c["variant"]) == c["level"],
                      where + ": %s at level %r" % (c["variant"], c["level"]))
            bound = [r for r in g["rows"] if r["bound"]]
            check(len(bound) == 1 and bound[0] is g["rows"][0], where + ": the bound row is not the first and only")
            if bound:
                got = [c["variant"] for c in bound[0]["calls"] if c["export"] == name]
                check(got == [slot["bound"]], where + ": bound row %s, slot holds %s" % (got, slot["bound"]))
            for r in g["rows"]:
                check(r["variant"] == bool(r["calls"]), where + ": row %r calls %r" % (r["name"], r["calls"]))
                check(any(t is not None and t > 0 for t in r["ns"]), where + ": row %r took no time" % r["name"])
            pairs = collections.Counter(tuple(c["variant"] for c in r["calls"]) for r in variants)
            check(max(pairs.values(), default=1) == 1, where + ": a row twice: %s" % pairs)


def main():
    schema_path, tool, runner = sys.argv[1], sys.argv[2], sys.argv[3:]
    emulated = bool(runner) and os.path.basename(runner[0]).startswith("qemu")
    failures = []
    check = lambda ok, what: ok or failures.append(what)

    raw = run(runner + [tool, "--bench", "--json", "--bench-seconds", SECONDS])
    text = run(runner + [tool, "--bench-seconds", SECONDS])
    check(raw.endswith("\n") and raw.count("\n") == 1, "--bench --json is not one line")
    info = json.loads(raw)
    bench = info["bench"]
    check_rows(info, failures)

    for g in bench["groups"]:
        check("  %s: %s\n" % (g["name"], g["input"]) in text, "text lacks group " + g["name"])
    for c in bench["calls"]:
        check("\n  " + c["name"] + " " in text, "text lacks call " + c["name"])
    check("\nsummary " in text, "text has no summary")
    if emulated:
        check(bench["emulator"] == "QEMU", "emulator %r under %s" % (bench["emulator"], " ".join(runner)))
    if bench["emulator"]:
        check(EMULATED in text and any(EMULATED in s for s in bench["summary"]),
              "under emulation, no word that the timings mean nothing")
        check(bench["faster"] == [] and bench["libc_faster"] == [], "a verdict under emulation")
    else:
        check(EMULATED not in text, "says emulated, JSON does not")

    if not runner:
        bad = subprocess.run([tool, "--bench-seconds", "soon"], capture_output=True, text=True)
        check(bad.returncode == 2 and "--bench-seconds" in bad.stderr,
              "--bench-seconds soon: exit %d" % bad.returncode)

    for f in failures:
        print("FAIL:", f)
    if failures:
        return 1
    try:
        import jsonschema
    except ImportError:
        print("SKIP: python3's jsonschema is missing (apt-get install python3-jsonschema); the rows are right")
        return 77
    with open(schema_path) as f:
        schema = json.load(f)
    errors = list(jsonschema.Draft202012Validator(schema).iter_errors(info))
    for e in errors:
        print("FAIL: schema: %s at %s" % (e.message, "/".join(map(str, e.absolute_path))))
    if not errors:
        sys.stdout.write(text[text.index("\nbench "):])
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
