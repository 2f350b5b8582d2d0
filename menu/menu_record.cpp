// STUB: to be written.
#include "menu/menu_record.h"
int16_t run_host_menu(const char*, int16_t*) { return -1; }
