// The freestanding program on the bare machine: the boot sector the BIOS
// loads from the disk image, and the program's entry, which leaves real
// mode for protected mode (korvan32) or long mode (korvan64) with paging of
// its own, its own descriptor tables and a handler for every exception.
//
// The image: this boot sector, then the program, linked at 0x10000
// (metal.ld).  The boot sector reads the program there through the BIOS's
// extended disk reads and enters 32-bit protected mode; the entry turns on
// the x87 unit and SSE, maps the first megabytes page by page (page 0 left
// absent, so that a null pointer faults) and, in korvan64, enters long mode.
// Exceptions print where they struck and end the run; int3 only counts.

#define CODE32 0x08
#define DATA 0x10
#define CODE64 0x18
#define TSS 0x20

// What the code after the mode's own entry takes from the mode: its stack
// pointer, a register that walks a table, and the interrupt gates' form.
#if defined(__x86_64__)
#define SP %rsp
#define DI %rdi
#define CODE CODE64
#define GATE 16
#define GATE_TYPE 0x8e01  // interrupt gate, first interrupt stack
#else
#define SP %esp
#define DI %edi
#define CODE CODE32
#define GATE 8
#define GATE_TYPE 0x8e00  // interrupt gate
#endif

        .section .boot, "ax"
        .code16
        .globl kxboot
kxboot:
        cli
        cld
        xorw %ax, %ax
        movw %ax, %ds
        movw %ax, %es
        movw %ax, %ss
        movw $0x7c00, %sp
        ljmp $0, $1f
1:      movb %dl, boot_drive
        movw $kxboot_sectors, sectors_left
        // 64 sectors (32 KiB) a read: no read crosses a 64 KiB segment.
2:      movw $64, %ax
        cmpw sectors_left, %ax
        jbe 3f
        movw sectors_left, %ax
3:      movw %ax, dap_count
        movw $dap, %si
        movb boot_drive, %dl
        movb $0x42, %ah
        int $0x13
        jc disk_error
        movw dap_count, %ax
        addw %ax, dap_lba
        shlw $5, %ax
        addw %ax, dap_segment
        movw dap_count, %ax
        subw %ax, sectors_left
        jnz 2b
        // The A20 line through the system control port.
        inb $0x92, %al
        orb $2, %al
        andb $0xfe, %al
        outb %al, $0x92
        lgdt boot_gdt_pointer
        movl %cr0, %eax
        orl $1, %eax
        movl %eax, %cr0
        ljmp $CODE32, $boot32

disk_error:
        movb $'D', %al
        outb %al, $0xe9
        movw $0x8900, %dx
        movw $shutdown, %si
4:      lodsb
        outb %al, %dx
        testb %al, %al
        jnz 4b
5:      hlt
        jmp 5b

        .code32
boot32:
        movw $DATA, %ax
        movw %ax, %ds
        movw %ax, %es
        movw %ax, %ss
        jmp kxmetal_entry

        .p2align 3
boot_gdt:
        .quad 0
        .quad 0x00cf9a000000ffff  // code, 32-bit, flat
        .quad 0x00cf92000000ffff  // data, flat
boot_gdt_pointer:
        .word boot_gdt_pointer - boot_gdt - 1
        .long boot_gdt
dap:
        .byte 16, 0
dap_count:
        .word 0
        .word 0  // offset
dap_segment:
        .word 0x1000
dap_lba:
        .quad 1
sectors_left:
        .word 0
boot_drive:
        .byte 0
shutdown:
        .asciz "Shutdown"

        // The run's parameters, which the test writes into its copy of
        // the image: the XCR0 to set (as far as the processor has its
        // state) and the level the processor must get (0xffff: any).
        .org 0x1f8
        .globl kxboot_xcr0, kxboot_level
kxboot_xcr0:
        .long 0xe7
kxboot_level:
        .word 0xffff
        .byte 0x55, 0xaa

        .section .text.entry, "ax"
        .code32
        .globl kxmetal_entry
kxmetal_entry:
        // Before anything else: the x87 state after reset is not the one
        // a Linux process starts with (control word 0x37f).
        fninit
        lgdt gdt_pointer
        ljmp $CODE32, $1f
1:      movw $DATA, %ax
        movw %ax, %ds
        movw %ax, %es
        movw %ax, %fs
        movw %ax, %gs
        movw %ax, %ss
        movl $stack_top, %esp
        movl $__bss_start, %edi
        movl $__bss_end, %ecx
        subl %edi, %ecx
        xorl %eax, %eax
        rep stosb
        // The x87 unit itself (no emulation, errors as exceptions), FXSAVE
        // and SSE with its exceptions; XSAVE comes in metal.cpp.
        movl %cr0, %eax
        andl $~0x4, %eax
        orl $0x22, %eax
        movl %eax, %cr0
        movl %cr4, %eax
        orl $0x600, %eax
        movl %eax, %cr4

#if defined(__x86_64__)
        // One page table: the first 2 MiB, page by page.
        movl $kxmetal_pt, %edi
        movl $3, %eax
        movl $512, %ecx
2:      movl %eax, (%edi)
        movl $0, 4(%edi)
        addl $8, %edi
        addl $4096, %eax
        loop 2b
        movl $0, kxmetal_pt
        movl $(kxmetal_pt + 3), page_directory
        movl $(page_directory + 3), page_pointers
        movl $(page_pointers + 3), page_map
        movl %cr4, %eax
        orl $0x20, %eax  // PAE
        movl %eax, %cr4
        movl $page_map, %eax
        movl %eax, %cr3
        movl $0xc0000080, %ecx  // EFER: long mode
        rdmsr
        orl $0x100, %eax
        wrmsr
        movl %cr0, %eax
        orl $0x80010000, %eax  // paging, write protection
        movl %eax, %cr0
        ljmp $CODE64, $entry64

        .code64
entry64:
        movw $DATA, %ax
        movw %ax, %ds
        movw %ax, %es
        movw %ax, %ss
        // Exceptions run on a stack of their own (the first interrupt
        // stack of the task state), never in the red zone below the
        // stack pointer of the code they interrupt.
        movl $tss, %eax
        movw %ax, gdt + TSS + 2
        shrl $16, %eax
        movb %al, gdt + TSS + 4
        movb %ah, gdt + TSS + 7
        movq $exception_stack_top, tss + 36
        movw $104, tss + 102
        movw $TSS, %ax
        ltr %ax
#else
        // One page table: the first 4 MiB, page by page.
        movl $kxmetal_pt, %edi
        movl $3, %eax
        movl $1024, %ecx
2:      stosl
        addl $4096, %eax
        loop 2b
        movl $0, kxmetal_pt
        movl $(kxmetal_pt + 3), page_directory
        movl $page_directory, %eax
        movl %eax, %cr3
        movl %cr0, %eax
        orl $0x80010000, %eax  // paging, write protection
        movl %eax, %cr0
#endif

        // The exception entries, then the program.
        movl $idt, %edi
        movl $vectors, %edx
        movl $32, %ecx
3:      movl %edx, %eax
        movw %ax, (DI)
        movw $CODE, 2(DI)
        movw $GATE_TYPE, 4(DI)
        shrl $16, %eax
        movw %ax, 6(DI)
#if defined(__x86_64__)
        movq $0, 8(%rdi)
#endif
        add $GATE, DI
        addl $16, %edx
        loop 3b
        lidt idt_pointer
        and $-16, SP
        call kxmetal_main
6:      hlt
        jmp 6b

        // The frame: vector, error code, then the faulting instruction's
        // address; kxmetal_fault(vector, error, address, CR2).
#if defined(__x86_64__)
fault:
        movq (%rsp), %rdi
        movq 8(%rsp), %rsi
        movq 16(%rsp), %rdx
        movq %cr2, %rcx
        andq $-16, %rsp
        call kxmetal_fault
7:      hlt
        jmp 7b
#else
fault:
        movl %cr2, %eax
        pushl %eax
        pushl 12(%esp)
        pushl 12(%esp)
        pushl 12(%esp)
        call kxmetal_fault
7:      hlt
        jmp 7b
#endif

        // One entry of 16 bytes a vector: the breakpoint counts and goes
        // on; every other exception pushes its vector (and an error code
        // of 0 where the processor pushes none) and goes to fault.
#if defined(__x86_64__)
#define PUSH pushq
#define IRET iretq
#define TRAPS kxfree_traps(%rip)
#else
#define PUSH pushl
#define IRET iret
#define TRAPS kxfree_traps
#endif
        .p2align 4
vectors:
        .irp v, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31
        .p2align 4
        .if \v == 3
        lock incl TRAPS
        IRET
        .else
        .if !((\v == 8) | ((\v >= 10) & (\v <= 14)) | (\v == 17) | (\v == 21) | (\v == 29) | (\v == 30))
        PUSH $0
        .endif
        PUSH $\v
        jmp fault
        .endif
        .endr

        .data
        .p2align 3
gdt:
        .quad 0
        .quad 0x00cf9a000000ffff  // code, 32-bit, flat
        .quad 0x00cf92000000ffff  // data, flat
        .quad 0x00af9a000000ffff  // code, 64-bit
        .quad 0x0000890000000067  // the task state (its base set above)
        .quad 0
gdt_pointer:
        .word gdt_pointer - gdt - 1
        .long gdt
        .p2align 3
idt_pointer:
#if defined(__x86_64__)
        .word 32 * 16 - 1
        .quad idt
#else
        .word 32 * 8 - 1
        .long idt
#endif

        .section .bss.kxmetal, "aw", @nobits
        .p2align 12
        .globl kxmetal_pt
kxmetal_pt:
        .skip 4096
page_directory:
        .skip 4096
#if defined(__x86_64__)
page_pointers:
        .skip 4096
page_map:
        .skip 4096
#endif
idt:
        .skip 32 * 16
        .p2align 4
tss:
        .skip 104
        .p2align 4
        .skip 16384
exception_stack_top:
        .skip 65536
stack_top:

        .section .note.GNU-stack, "", @progbits
