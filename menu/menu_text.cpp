// STUB: to be written.
#include "menu/menu_text.h"
int16_t build_menu_text() { return 2; }
