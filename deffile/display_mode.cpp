// STUB: to be written.
#include "deffile/display_mode.h"
int16_t read_display_mode() { return 0; }
void parse_word(char* field, const char*) { field[0] = 0; }
void report_unreadable_definition() {}
