// STUB: to be written.
#include "open/open_entries.h"
int16_t open_chosen_entries(int16_t) { return 0; }
void copy_item_path(char* dst, int16_t) { dst[0] = 0; }
int16_t has_wildcard(const char*) { return 0; }
