/* The disk image of the freestanding program on the bare machine: the boot
   sector (at 0x7c00, where the BIOS loads it), then the program, which the
   boot sector reads to 0x10000; everything below the BIOS's data at
   0x90000. */
ENTRY(kxboot)
SECTIONS
{
  . = 0x7c00;
  .boot : { KEEP(*(.boot)) }
  . = 0x10000;
  kxmetal_image = .;
  .image : AT(0x7e00) {
    KEEP(*(.text.entry))
    *(.text .text.*)
    *(.rodata .rodata.*)
    *(.data .data.* .got .got.plt .igot.plt .iplt)
  }
  /* Nothing to relocate at run time: no loader runs before the program. */
  .relocations : { *(.rela.* .rel.*) }
  kxmetal_image_end = .;
  .bss (NOLOAD) : ALIGN(4096) {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    __bss_end = .;
  }
  /DISCARD/ : { *(.note .note.* .comment .eh_frame .eh_frame_hdr) }
}
kxboot_sectors = (kxmetal_image_end - kxmetal_image + 511) / 512;
ASSERT(SIZEOF(.relocations) == 0, "the program needs relocating at run time")
ASSERT(SIZEOF(.boot) == 512, "the boot sector is one sector")
ASSERT(__bss_end <= 0x90000, "the program reaches the BIOS's data")
