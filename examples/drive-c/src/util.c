/*
 * Supplies the 42 that makes main's subtraction, and so its exit status, zero.
 */
#include "util.h"

int util_answer(void) { return 42; }
