#!/usr/bin/env python3
"""Runs korvan-info (text and --json) and checks that the two agree, that
the JSON is one valid object on one line, and that every dispatch slot
bound to the variant its level selects.

usage: korvan_info_test.py BITS KORVAN-INFO [EMULATOR ARGS...]
The emulator, if any, comes after the tool: qemu-i386 -cpu pentium2."""
import json
import re
import subprocess
import sys

VENDORS = ["other", "Intel", "AMD", "VIA", "Cyrix", "NexGen"]


def run(cmd):
    out = subprocess.run(cmd, check=True, capture_output=True, text=True,
                         encoding="latin-1").stdout
    return out


def main():
    bits, tool, emulator = sys.argv[1], sys.argv[2], sys.argv[3:]
    text = run(emulator + [tool])
    raw = run(emulator + [tool, "--json"])
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    check(raw.endswith("\n") and raw.count("\n") == 1, "--json is not one line")
    info = json.loads(raw)
    level = info["level"]
    check(info["library"] == "korvan" + bits, "library " + info["library"])
    check(0 <= level <= 16 and level != 7, "level %d" % level)
    if bits == "64":
        check(level >= 4, "korvan64 below level 4")

    fields = dict(re.findall(r"^(\w+) +(.*)$", text, re.M))
    check(fields.get("level") == str(level), "text level %r" % fields.get("level"))
    check(fields.get("processor") == info["processor_name"], "text and JSON names differ")
    check(fields.get("family") == "%d (%s)" % (info["family"], info["family_hex"]), "family")
    check(fields.get("model") == "%d (%s)" % (info["model"], info["model_hex"]), "model")

    vendor = info["vendor"]
    check(0 <= vendor["code"] < len(VENDORS) and vendor["name"] == VENDORS[vendor["code"]],
          "vendor %r" % vendor)
    check(info["family_hex"] == "0x%02X" % info["family"], "family_hex")
    check(info["model_hex"] == "0x%02X" % info["model"], "model_hex")
    suffix = " Family %02XH Model %02XH" % (info["family"] & 0xFF, info["model"] & 0xFF)
    check(info["processor_name"].endswith(suffix) or
          (bits == "32" and info["processor_name"] == "80386 or 80486"),
          "name %r" % info["processor_name"])

    check(len(info["dispatch"]) > 0, "no dispatch slots listed")
    for name, slot in info["dispatch"].items():
        variants = slot["variants"]
        check(slot["bound"] is not None, name + " unbound")
        check(re.search(r"^  %s +%s +of" % (re.escape(name), re.escape(str(slot["bound"]))),
                        text, re.M) is not None, name + " missing from the text")
        if all(v["level"] is not None for v in variants):
            want = next(v["name"] for v in variants if level >= v["level"] or v is variants[-1])
            check(slot["bound"] == want, "%s bound %s, level %d selects %s"
                  % (name, slot["bound"], level, want))

    sys.stdout.write(text)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
