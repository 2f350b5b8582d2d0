/* The layout of KOB's .COM programs: one segment, loaded at offset 100h,
   the start-up first, then code, constants, constructors and data; .bss and
   the stack follow without taking room in the file. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The stack after .bss. */
DOS_STACK_BYTES = DEFINED(DOS_STACK_BYTES) ? DOS_STACK_BYTES : 8192;

SECTIONS
{
    . = 0x100;
    .text : {
        *(.text.start)
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .init_array : {
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array .ctors .ctors.*))
        __init_array_end = .;
    }
    .data : { *(.data .data.*) }
    .bss (NOLOAD) : {
        . = ALIGN(4);
        __bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(4);
        __bss_end = .;
    }
    __program_end = ALIGN(__bss_end + DOS_STACK_BYTES, 16);
    __program_paragraphs = __program_end / 16;
    ASSERT(__program_end <= 0x10000, "the program does not fit one 64 KB segment")
    /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) }
}
