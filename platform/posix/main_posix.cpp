// The POSIX program: main() attaches the link to kob-host, when there is one,
// and hands argument zero to KOB. Without a link the INT 21h vector keeps
// its no-host handler, so KOB finds no host and says so.

#include "driver/kob_main.h"
#include "platform/posix/link_posix.h"

int main(int argc, char** argv) {
    link_start_from_environment();
    return kob_main(argc, argv);
}
