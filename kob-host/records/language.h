// The person's language: what a person reads follows the locale.
//
// kob-host's own messages go through gettext (the "kob" domain, with a
// Japanese catalog). KOB's own texts are Japanese; each that texts/texts.txt
// gives an English form for is recognised here, with the parts that filled
// its %s, %d and %c, and shown in English where the locale's messages are
// not Japanese. Only what a person reads changes: KOB still sends its texts
// byte for byte, and the transcript and --print never follow the locale.

#ifndef KOB_KOB_HOST_RECORDS_LANGUAGE_H_
#define KOB_KOB_HOST_RECORDS_LANGUAGE_H_

#include <stdarg.h>

#include <string>
#include <string_view>

// The gettext domain of kob-host's and kob's messages.
inline constexpr char kMessageDomain[] = "kob";

// Says where the catalogs lie, from the program's folder: share/locale
// beside its bin/ folder, else the build folder's locale/ beside it. Nothing
// is loaded yet: the messages start (start_messages) at the first call
// below that needs them, or when the caller starts them, so that a run that
// needs no message before it starts its program does that work while the
// program starts.
void place_messages(const std::string& program_folder);

// Sets the locale's encoding (LC_CTYPE) and messages (LC_MESSAGES) from the
// environment, the rest staying "C", and finds the catalogs where place_messages said; only the first
// call does anything. Every function of this header that reads the locale
// or a catalog calls it first.
void start_messages();

// place_messages and start_messages at once.
void start_messages(const std::string& program_folder);

// The C library's text for the error number, in the person's language and
// the locale's encoding: strerror once the messages have started. Text
// formed before anything else started them takes its error texts from here.
const char* system_error(int error);

// msgid in the person's language (itself when no catalog has it), in the
// locale's encoding, as standard error carries it.
const char* tr(const char* msgid);

// Text in the locale's encoding as UTF-8; a byte that does not decode is
// kept as it is.
std::string locale_to_utf8(std::string_view text);

// UTF-8 text in the locale's encoding, for standard error; a character the
// locale cannot write stands as \uNNNN (or \UNNNNNNNN); under a
// single-byte locale the text is left as it is.
std::string utf8_to_locale(std::string_view utf8);

// msgid in the person's language, in UTF-8, for the screen's texts.
std::string tr_utf8(const char* msgid);

// Marks msgid as a message of the catalog where it is written down, in a
// table or as a value, and translated later by tr() or trf(): xgettext
// finds it by this name. Returns msgid itself.
constexpr const char* N_(const char* msgid) { return msgid; }

// The printf format filled with the arguments, of any length.
std::string format_arguments(const char* format, va_list args);

// The message format in the person's language, filled as printf fills it.
std::string trf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same in UTF-8, for a message whose arguments are UTF-8 (the
// characters a person wrote), which the locale's encoding may not hold.
std::string trf_utf8(const char* format, ...) __attribute__((format(printf, 1, 2)));

// True when gettext translates into Japanese: it has chosen the Japanese
// catalog by its own rules (LANGUAGE, unless the messages' locale is "C";
// then the locale of LC_ALL, LC_MESSAGES or LANG), whose header says so.
bool catalog_is_japanese();

// True when the person reads Japanese: catalog_is_japanese, decided once
// for the run, so that KOB's texts, kob-host's messages, the hint line and
// the boxes all come in the one language gettext chose.
bool person_reads_japanese();

// The English form of one of KOB's texts as KOB formatted it (CP932), its
// %s, %d and %c filled with what filled them in the text; the text as it is
// when it is none of KOB's texts with an English form.
std::string kob_text_in_english(std::string_view cp932);

// One of KOB's texts as the person reads it: as it is for a Japanese
// reader, else in English.
std::string kob_text_for_person(std::string_view cp932);

// One of kob-host's own screen texts from KOB's texts (CP932, English) as
// the person reads it: for a Japanese reader its translation from the
// catalog, in CP932, kept for the rest of the run; else the text itself.
const char* screen_text(const char* cp932);

#endif  // KOB_KOB_HOST_RECORDS_LANGUAGE_H_
