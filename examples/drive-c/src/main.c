/*
 * Exits with util_answer's result minus 42, so 42 gives status 0.
 */
#include "util.h"

int main(void) { return util_answer() - 42; }
