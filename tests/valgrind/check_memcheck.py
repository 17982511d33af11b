#!/usr/bin/env python3
"""check_memcheck.py VALGRIND SUPPRESSIONS PROGRAM: a user's program under
memcheck with korvan's suppression file.  The correct program must get no
report; each caller's fault must be reported in every string export that
meets it, as the first report of that call, and of the kind the C library's
functions give for the same fault in the same run."""
import re
import subprocess
import sys

valgrind, suppressions, program = sys.argv[1:4]
MEMCHECK = [valgrind, "--tool=memcheck", "-q", "--suppressions=" + suppressions]

# The fault, and the kind of report that meets it first.
FAULTS = {
    "unterminated": "Invalid read of size 1",
    "unset": "Conditional jump or move depends on uninitialised value(s)",
}
KORVAN = ["Kx_strcmp", "Kx_stricmp", "Kx_strstr", "Kx_strspn", "Kx_strcspn", "strCountInSet", "strcount_UTF8",
          "Kx_strtolower", "Kx_strtoupper"]
LIBC = ["strcmp", "strcasecmp", "strstr", "strspn", "strcspn"]


def reports(*args):
    """(kind, call) of each report, in order: its first line and the
    call_<name> frame of its stack."""
    run = subprocess.run(MEMCHECK + [program, *args], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"FAIL: {' '.join(args)}: exit status {run.returncode}\n{run.stderr}")
    found, kind = [], None
    for line in run.stderr.splitlines():
        m = re.match(r"^==\d+== (\S.*)$", line)
        if m and not m.group(1).startswith(("at ", "by ", "Address ", "Uninitialised value")):
            kind = m.group(1)
            continue
        call = re.search(r"[ab][ty] 0x[0-9A-F]+: call_(\w+) ", line)
        if call and kind:
            found.append((kind, call.group(1)))
            kind = None
    return found, run.stderr


faults = []
run = subprocess.run(MEMCHECK + ["--error-exitcode=1", program, "correct"], capture_output=True, text=True)
if run.returncode != 0 or "==" in run.stderr:
    faults.append(f"the correct program got reports (exit status {run.returncode}):\n{run.stderr}")
for fault, expected in FAULTS.items():
    for lib, names in (("korvan", KORVAN), ("libc", LIBC)):
        found, text = reports(fault, lib)
        for name in names:
            first = next((kind for kind, call in found if call == name), None)
            if first != expected:
                faults.append(f"{fault} string, {name}: first report {first!r}, expected {expected!r}")
        print(f"{fault} string, {lib}: {len(found)} reports at {len(names)} calls")
if faults:
    sys.exit("FAIL: " + "\nFAIL: ".join(faults))
print("memcheck: the correct program clean, every caller's fault reported as the C library's")
