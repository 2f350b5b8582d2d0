/*
 * Collects the variadic arguments and lets format_arguments build the string from them.
 */
#include "kob-host/terminal/text_format.h"

#include <stdarg.h>

#include "kob-host/records/language.h"

std::string text_format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = format_arguments(format, args);
    va_end(args);
    return text;
}
