// STUB: to be written.
#include "open/date_macros.h"
void fill_date_stamp(DateStamp* stamp) { stamp->Text[0] = 0; }
void expand_date_macros(char*) {}
