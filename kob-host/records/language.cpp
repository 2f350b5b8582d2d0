#include "kob-host/records/language.h"

#include <langinfo.h>
#include <limits.h>
#include <libintl.h>
#include <locale.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <wchar.h>

#include <map>
#include <vector>

#include "kob-host/records/cp932.h"

#include "kob_text_english.h"
#include "protocol/cp932.h"
#include "protocol/cp932_unicode.h"

namespace {

// Where the catalogs lie from the program's folder: installed (bin/ beside
// share/), and in the build folder (the programs at its top).
constexpr const char* kCatalogFolders[] = {"/../share/locale", "/locale"};
// The catalog file that says a folder holds KOB's catalogs.
constexpr char kJapaneseCatalog[] = "/ja/LC_MESSAGES/kob.mo";
// The line of a catalog's header (the translation of "") that names
// Japanese.
constexpr char kJapaneseHeader[] = "Language: ja\n";
// The flags, width and precision between '%' and a conversion.
constexpr std::string_view kFormatModifiers = "-+ #0123456789.";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The end of the conversion that starts at format[at] ('%'): the index of
// its conversion character.
size_t conversion_end(std::string_view format, size_t at) {
    size_t end = format.find_first_not_of(kFormatModifiers, at + 1);
    return end == std::string_view::npos ? format.size() : end;
}

// The length of the number at the start of text, as %d writes it (blanks
// of a width, a sign, digits), or 0.
size_t number_length(std::string_view text) {
    size_t n = 0;
    while (n < text.size() && text[n] == ' ') ++n;
    if (n < text.size() && text[n] == '-') ++n;
    size_t digits = n;
    while (n < text.size() && is_digit(text[n])) ++n;
    return n > digits ? n : 0;
}

// Matches text against the format, from format[f] and text[t] on, pushing
// the text of each conversion onto *parts. A %s takes whole CP932
// characters, the fewest that let the rest match.
bool match(std::string_view format, size_t f, std::string_view text, size_t t, std::vector<std::string_view>* parts) {
    while (f < format.size()) {
        if (format[f] != '%') {
            if (t >= text.size() || text[t] != format[f]) return false;
            ++f, ++t;
            continue;
        }
        size_t end = conversion_end(format, f);
        if (end >= format.size()) return false;
        char conversion = format[end];
        f = end + 1;
        std::string_view rest = text.substr(t);
        if (conversion == '%') {
            if (!rest.starts_with('%')) return false;
            ++t;
        } else if (conversion == 'd' || conversion == 'c') {
            size_t n = conversion == 'd' ? number_length(rest) : cp932_char_size(rest.data(), rest.size());
            if (n == 0) return false;
            parts->push_back(rest.substr(0, n));
            t += n;
        } else if (conversion == 's') {
            for (size_t n = 0;; n += cp932_char_size(rest.data() + n, rest.size() - n)) {
                parts->push_back(rest.substr(0, n));
                if (match(format, f, text, t + n, parts)) return true;
                parts->pop_back();
                if (n >= rest.size()) return false;
            }
        } else {
            return false;
        }
    }
    return t == text.size();
}

// The English form with its conversions filled with parts, in order.
std::string fill(std::string_view english, const std::vector<std::string_view>& parts) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < english.size(); ++i) {
        if (english[i] != '%') {
            out += english[i];
            continue;
        }
        size_t end = conversion_end(english, i);
        if (end < english.size() && english[end] == '%') {
            out += '%';
        } else if (next < parts.size()) {
            out.append(parts[next++]);
        }
        i = end;
    }
    return out;
}

// Where the catalogs lie, and whether the locale and they have been started:
// the run's one locale, kept for the whole process.
struct MessageStart {
    std::string ProgramFolder = ".";
    bool Started = false;
};

MessageStart* message_start() {
    static MessageStart* start = new MessageStart;
    return start;
}

}  // namespace

void place_messages(const std::string& program_folder) { message_start()->ProgramFolder = program_folder; }

void start_messages() {
    MessageStart* start = message_start();
    if (start->Started) return;
    start->Started = true;
    // The two parts of the locale that kob-host reads: the encoding (and the
    // widths curses draws by), and the language of the messages, the C
    // library's own texts (strerror) among them. The rest stays "C": numbers
    // in the form the options, scripts and transcripts read and write, and
    // none of the other categories' files is opened.
    setlocale(LC_CTYPE, "");
    setlocale(LC_MESSAGES, "");
    for (const char* folder : kCatalogFolders) {
        std::string catalogs = start->ProgramFolder + folder;
        struct stat st;
        if (stat((catalogs + kJapaneseCatalog).c_str(), &st) != 0) continue;
        bindtextdomain(kMessageDomain, catalogs.c_str());
        break;
    }
    // The messages come in the locale's own encoding (EUC-JP, Shift_JIS or
    // UTF-8), as the C library's texts do.
    bind_textdomain_codeset(kMessageDomain, nl_langinfo(CODESET));
}

void start_messages(const std::string& program_folder) {
    place_messages(program_folder);
    start_messages();
}

const char* system_error(int error) {
    start_messages();
    return strerror(error);
}

std::string locale_to_utf8(std::string_view text) {
    start_messages();
    if (strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return std::string(text);
    std::string out;
    mbstate_t state = {};
    while (!text.empty()) {
        wchar_t c = 0;
        size_t n = mbrtowc(&c, text.data(), text.size(), &state);
        if (n == 0) n = 1;
        if (n > text.size()) {
            out += text[0];
            state = {};
            text.remove_prefix(1);
            continue;
        }
        char bytes[4];
        out.append(bytes, utf8_encode_char(static_cast<uint32_t>(c), bytes));
        text.remove_prefix(n);
    }
    return out;
}

std::string utf8_to_locale(std::string_view utf8) {
    // A single-byte locale (C, POSIX) has no form for most characters: the
    // bytes stand as they are, as they always have under it.
    start_messages();
    if (strcmp(nl_langinfo(CODESET), "UTF-8") == 0 || MB_CUR_MAX == 1) return std::string(utf8);
    std::string out;
    mbstate_t state = {};
    while (!utf8.empty()) {
        uint32_t c = 0;
        size_t n = utf8_decode_char(utf8.data(), utf8.size(), &c);
        char bytes[MB_LEN_MAX];
        size_t written = n == 0 ? static_cast<size_t>(-1) : wcrtomb(bytes, static_cast<wchar_t>(c), &state);
        if (n == 0) {
            out += utf8[0];
            n = 1;
        } else if (written == static_cast<size_t>(-1)) {
            char escape[12];
            snprintf(escape, sizeof escape, c > 0xFFFF ? "\\U%08X" : "\\u%04X", static_cast<unsigned>(c));
            out += escape;
            state = {};
        } else {
            out.append(bytes, written);
        }
        utf8.remove_prefix(n);
    }
    return out;
}

std::string tr_utf8(const char* msgid) { return locale_to_utf8(tr(msgid)); }

const char* tr(const char* msgid) {
    start_messages();
    return dgettext(kMessageDomain, msgid);
}

std::string format_arguments(const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    int size = vsnprintf(nullptr, 0, format, args);
    std::string out(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0) vsnprintf(out.data(), out.size() + 1, format, again);
    va_end(again);
    return out;
}

std::string trf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = format_arguments(tr(format), args);
    va_end(args);
    return out;
}

std::string trf_utf8(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = format_arguments(tr_utf8(format).c_str(), args);
    va_end(args);
    return out;
}

bool catalog_is_japanese() { return strstr(tr(""), kJapaneseHeader) != nullptr; }

bool person_reads_japanese() {
    static const bool japanese = catalog_is_japanese();
    return japanese;
}

std::string kob_text_in_english(std::string_view cp932) {
    for (const TextEnglish& text : kTextEnglish) {
        // Most texts part at their first byte: no match is tried for them.
        if (text.Text[0] != '%' && (cp932.empty() || cp932[0] != text.Text[0])) continue;
        std::vector<std::string_view> parts;
        if (match(text.Text, 0, cp932, 0, &parts)) return fill(text.English, parts);
    }
    return std::string(cp932);
}

std::string kob_text_for_person(std::string_view cp932) {
    return person_reads_japanese() ? std::string(cp932) : kob_text_in_english(cp932);
}

const char* screen_text(const char* cp932) {
    if (!person_reads_japanese()) return cp932;
    static std::map<const char*, std::string>* translations = new std::map<const char*, std::string>;
    auto known = translations->find(cp932);
    if (known != translations->end()) return known->second.c_str();
    std::string utf8, translated;
    const char* shown = cp932;
    if (cp932_to_utf8(cp932, &utf8)) {
        const char* t = tr(utf8.c_str());
        if (t != utf8.c_str() && utf8_to_cp932(locale_to_utf8(t), &translated)) shown = nullptr;
    }
    std::string& kept = (*translations)[cp932];
    kept = shown != nullptr ? std::string(cp932) : translated;
    return kept.c_str();
}
