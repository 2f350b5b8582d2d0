// The POSIX side of the seam: the clock, read as local time.

#include <time.h>

#include "platform/platform.h"
#include "platform/posix/runtime_posix.h"

void posix_read_clock(PlatformTime* out) {
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    out->Year = static_cast<uint16_t>(local.tm_year + 1900);
    out->Month = static_cast<uint8_t>(local.tm_mon + 1);
    out->Day = static_cast<uint8_t>(local.tm_mday);
    out->Weekday = static_cast<uint8_t>(local.tm_wday);
    out->Hour = static_cast<uint8_t>(local.tm_hour);
    out->Minute = static_cast<uint8_t>(local.tm_min);
    out->Second = static_cast<uint8_t>(local.tm_sec);
}
