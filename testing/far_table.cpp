/*
 * Resets the far table by assigning a newly value-initialised one over it.
 */
#include "testing/far_table.h"

#include "platform/posix/far_posix.h"

void far_forget_all() { FarMap = FarTable{}; }
