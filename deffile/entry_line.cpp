// STUB: to be written.
#include "deffile/entry_line.h"
#include "driver/run_state.h"
int16_t is_entry_line(const char*) { return 0; }
uint16_t token_length(const char*) { return 0; }
char* entry_comment(const char*, uint16_t, int16_t* slot) { *slot = 0; return RunState.CommentText; }
