// A run's state as a test builds its own.
//
// Every part starts at its load value, as the driver's static storage does,
// and parts() hands them to kob_run or to any function that takes them.

#ifndef KOB_TESTING_RUN_PARTS_H_
#define KOB_TESTING_RUN_PARTS_H_

#include "driver/kob_main.h"

struct TestRun {
    DriveState Drives;
    MarkState Marks;
    MenuText Menu;
    WorkBuffers Work = {};

    RunParts parts() { return RunParts{.Drives = &Drives, .Marks = &Marks, .Menu = &Menu, .Work = &Work}; }
};

#endif  // KOB_TESTING_RUN_PARTS_H_
