#!/bin/sh
# bochs_run.sh BOCHS BIOS VGABIOS IMAGE DIR CPU XCR0 LEVEL every|some
# Boots IMAGE, the freestanding program on the bare machine, under Bochs on
# the processor model CPU, with XCR0 as the program is to set it (as far as
# the model has the state); passes if the program found every export right
# at LEVEL and, with "every", ran every variant of the string lists.
set -eu
bochs=$1 bios=$2 vgabios=$3 image=$4 dir=$5 cpu=$6 xcr0=$7 level=$8 variants=$9
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"

# A copy per run: a run that is killed leaves its image locked.  The run's
# parameters go into the copy's boot sector at 0x1f8: XCR0 (4 bytes) and the
# level (2 bytes), little-endian.
cp "$image" disk.img
byte() { printf "\\$(printf %03o $(($1 & 255)))"; }
{ byte $((xcr0)); byte $((xcr0 >> 8)); byte $((xcr0 >> 16)); byte $((xcr0 >> 24))
  byte $((level)); byte $((level >> 8)); } | dd of=disk.img bs=1 seek=504 conv=notrunc 2>/dev/null
# Whole cylinders of 16 heads and 63 sectors.
cylinders=$((($(stat -c %s disk.img) + 516095) / 516096))
truncate -s $((cylinders * 516096)) disk.img

cat >bochsrc <<END
megs: 16
cpu: model=$cpu, reset_on_triple_fault=0
panic: action=fatal
romimage: file=$bios
vgaromimage: file=$vgabios
ata0-master: type=disk, path=disk.img, mode=flat, cylinders=$cylinders, heads=16, spt=63
boot: disk
com1: enabled=1, mode=file, dev=com1.txt
speaker: enabled=0
display_library: term
log: bochs.log
END
# A triple fault ends the run instead of restarting the machine.
# Debian's Bochs is built with its debugger, which waits at a prompt unless
# told to continue; and it has no display-less mode, so its terminal display
# gets a terminal from script.
echo c >rc
TERM=xterm timeout 120 script -qec "$bochs -q -f bochsrc -rc rc" /dev/null </dev/null >bochs.out 2>&1 || true
touch com1.txt
cat com1.txt

# Leaving through the shutdown port ends Bochs with status 1 whatever the
# program found: its own last word is the verdict.
if ! grep -qx "exit 0" com1.txt; then
  echo "bochs_run: the program did not finish right (see $dir: com1.txt, bochs.log, bochs.out)" >&2
  grep -a -E "PANIC|ERROR|triple fault|shutdown" bochs.log | tail -5 >&2 || true
  exit 1
fi
if [ "$variants" = every ] && ! grep -q "^variants: [0-9]* ran, 0 skipped$" com1.txt; then
  echo "bochs_run: some variants did not run at level $level" >&2
  exit 1
fi
