// The POSIX program: main() attaches the link to kob-host, when there is one,
// and hands argument zero to KOB, in CP932. Without a link the INT 21h vector
// keeps its no-host handler, so KOB finds no host and says so.

#include "driver/kob_main.h"
#include "platform/posix/file_names_posix.h"
#include "platform/posix/link_posix.h"

int main(int argc, char** argv) {
    link_start_from_environment();
    // KOB's paths are CP932: argument zero is converted where it can be.
    if (argc > 0) argv[0] = const_cast<char*>(posix_program_path(argv[0]));
    return kob_main(argc, argv);
}
