// The POSIX program: main() hands argument zero to KOB.

#include "driver/kob_main.h"

int main(int argc, char** argv) { return kob_main(argc, argv); }
