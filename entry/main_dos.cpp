// The DOS program: argument zero from the environment block, then KOB.
//
// DOS passes no argument vector. The environment block, whose segment is at
// offset 2Ch of the PSP, holds NUL-terminated "NAME=value" strings up to an
// empty one; after it come a word count (1) and the program's full path,
// which is argument zero.

#include "driver/kob_main.h"
#include "platform/dos/int21_dos.h"
#include "platform/platform.h"

namespace {

// The PSP's word that holds the environment's segment.
constexpr uint16_t kEnvironmentSegmentOffset = 0x2C;
// The longest program path kept: DOS's own limit on a path is far shorter.
constexpr uint16_t kProgramPathSize = 128;
// The count word between the environment's strings and the path.
constexpr uint16_t kCountWordBytes = 2;

char ProgramPath[kProgramPathSize];

uint8_t environment_byte(uint16_t segment, uint16_t offset) {
    uint16_t word;
    platform_far_read_word(FarPtr{segment, offset}, &word);
    return static_cast<uint8_t>(word & 0xFF);
}

// Finds the program's path in the environment block and copies it into
// ProgramPath; leaves it empty when the block holds none.
void read_program_path() {
    uint16_t environment;
    if (platform_far_read_word(FarPtr{dos_segment(), kEnvironmentSegmentOffset}, &environment) != 0) return;
    // The empty string that ends the list: at 0 when there are none, else
    // the second of two NULs in a row.
    uint16_t end = 0;
    while (environment_byte(environment, end) != 0 || (end > 0 && environment_byte(environment, end - 1) != 0)) {
        if (++end == 0) return;  // no end within the segment
    }
    uint16_t path = static_cast<uint16_t>(end + 1 + kCountWordBytes);
    if (path < end || platform_far_copy_text(ProgramPath, sizeof ProgramPath, FarPtr{environment, path}) < 0) {
        ProgramPath[0] = '\0';
    }
}

}  // namespace

extern "C" int dos_main() {
    read_program_path();
    char* argv[] = {ProgramPath, nullptr};
    return kob_main(1, argv);
}
