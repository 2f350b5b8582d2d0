/* The layout of KOBHOST.COM: KOB's .COM layout (platform/dos/dos_com.ld),
   with the script's tables last, after the stack. KOBHOST /R without a
   script gives their memory back to DOS before it runs its program, so a
   person's run keeps only the part below __resident_end.

   The start-up shrinks the block to the whole image (__program_paragraphs),
   sets the stack's top at __program_end and zeroes from __bss_start to
   __bss_end, the script's tables included. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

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
        *(EXCLUDE_FILE(*resident_script.cpp.o) .bss EXCLUDE_FILE(*resident_script.cpp.o) .bss.* COMMON)
        . = ALIGN(4);
    }
    __program_end = ALIGN(. + DOS_STACK_BYTES, 16);
    __resident_end = __program_end;
    __resident_paragraphs = __resident_end / 16;
    .script __program_end (NOLOAD) : {
        *resident_script.cpp.o(.bss .bss.*)
        . = ALIGN(4);
        __bss_end = .;
    }
    __image_end = ALIGN(__bss_end, 16);
    __program_paragraphs = __image_end / 16;
    ASSERT(__image_end <= 0x10000, "the program does not fit one 64 KB segment")
    /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) }
}
