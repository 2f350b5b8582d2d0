#include "open/date_macros.h"

#include "kob_texts.h"
#include "protocol/bytes.h"
#include "protocol/cp932.h"

namespace {

// The clock's text form: 24 characters and the terminator.
constexpr uint16_t kDateTextSize = 25;
// Weekday and month names are three letters each in their lists.
constexpr uint16_t kNameLength = 3;
constexpr uint16_t kWeekdays = 7;
constexpr uint16_t kMonths = 12;

// Columns of the text form.
constexpr uint16_t kMonthNameColumn = 4;
constexpr uint16_t kYearColumn = 20;
constexpr uint16_t kYearDigits = 4;
constexpr uint16_t kTwoDigits = 2;
// One past the largest value each width can show.
constexpr int kTwoDigitLimit = 100;
constexpr int kYearLimit = 10000;

// Where the month number goes in a DateStamp: two digits and a NUL.
constexpr uint16_t kMonthPosition = 5;
// Day, hour, minute and second keep their columns of the text form.
constexpr uint16_t kDayColumn = 8;
constexpr uint16_t kHourColumn = 11;
constexpr uint16_t kMinuteColumn = 14;
constexpr uint16_t kSecondColumn = 17;
constexpr uint16_t kSameColumns[] = {kDayColumn, kHourColumn, kMinuteColumn, kSecondColumn};

// The macro letters and the DateStamp field each writes.
struct DateMacro {
    char Letter;
    uint16_t Position;
    uint16_t Width;
};
constexpr DateMacro kDateMacros[] = {
    {.Letter = 'y', .Position = 0, .Width = kYearDigits},
    {.Letter = 'm', .Position = kMonthPosition, .Width = kTwoDigits},
    {.Letter = 'd', .Position = kDayColumn, .Width = kTwoDigits},
    {.Letter = 'h', .Position = kHourColumn, .Width = kTwoDigits},
    {.Letter = 'n', .Position = kMinuteColumn, .Width = kTwoDigits},
    {.Letter = 'c', .Position = kSecondColumn, .Width = kTwoDigits},
};

constexpr char kMacroSign = '$';

// The three-letter name at place `index` of a list, or "???" past its end.
const char* name_at(const char* names, uint16_t count, uint16_t index) {
    return index < count ? names + index * kNameLength : "???";
}

// Writes the reading now as "Mon Mar 07 09:05:02 1994". Every field is kept
// to its width, so the columns hold whatever the reading says.
void write_date_text(const PlatformTime& now, char* text) {
    platform_format(text, kDateTextSize, kTextDateText,
                    name_at(kTextWeekdayNames, kWeekdays, now.Weekday),
                    name_at(kTextMonthNames, kMonths, now.Month - 1), now.Day % kTwoDigitLimit,
                    now.Hour % kTwoDigitLimit, now.Minute % kTwoDigitLimit,
                    now.Second % kTwoDigitLimit, now.Year % kYearLimit);
}

// The month number, 1 to 12, of the three-letter name at text; 0 for none.
int month_number(const char* text) {
    for (uint16_t i = 0; i < kMonths; ++i) {
        if (bytes_equal(text, kTextMonthNames + i * kNameLength, kNameLength)) return i + 1;
    }
    return 0;
}

// True for the characters that a '$' before them leaves standing: the
// folder separator and the two wildcards.
bool survives_sign(const Cp932Walk& w) { return w.is('\\') || w.is('*') || w.is('?'); }

const DateMacro* find_macro(char letter) {
    for (const DateMacro& m : kDateMacros) {
        if (m.Letter == letter) return &m;
    }
    return nullptr;
}

}  // namespace

void date_stamp_of(const PlatformTime* now, DateStamp* stamp) {
    char text[kDateTextSize] = {};
    write_date_text(*now, text);
    bytes_set(stamp->Text, 0, sizeof stamp->Text);
    bytes_copy(stamp->Text, text + kYearColumn, kYearDigits);
    platform_format(stamp->Text + kMonthPosition, kTwoDigits + 1, kTextMonthNumber,
                    month_number(text + kMonthNameColumn));
    for (uint16_t column : kSameColumns) bytes_copy(stamp->Text + column, text + column, kTwoDigits);
}

void expand_date_macros(const char* path, const DateStamp* stamp, char* out) {
    size_t length = text_length(path);
    if (length >= kMacroPathSize) {
        bytes_copy(out, path, length + 1);
        return;
    }
    bool armed = false;
    for (Cp932Walk w(path, kCp932ToTerminator); !w.is('\0'); w.next()) {
        if (w.is(kMacroSign)) {
            armed = true;
            continue;
        }
        const DateMacro* m = nullptr;
        if (armed) {
            armed = false;
            m = w.Size == 1 ? find_macro(path[w.At]) : nullptr;
            if (m == nullptr && !survives_sign(w)) continue;
        }
        if (m != nullptr) {
            bytes_copy(out, stamp->Text + m->Position, m->Width);
            out += m->Width;
        } else {
            bytes_copy(out, path + w.At, w.Size);
            out += w.Size;
        }
    }
    *out = '\0';
}
