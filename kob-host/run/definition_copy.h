// A definition file written as UTF-8, made into the CP932 text KOB reads.
//
// KOB reads its definition file as CP932 bytes. Linux editors write UTF-8.
// The reading of a file is decided once for the whole file, line by line:
// a file whose lines are all ASCII reads alike in both and is KOB's to read
// as it is; otherwise it reads as UTF-8 unless fewer of its lines are
// wrong as CP932 than as UTF-8, so one stray byte decides nothing. Either
// way the decision is never silent: a line that is not valid in the chosen
// reading is left out of KOB's copy and named.
//
// A UTF-8 line is converted, with its own line ending, when every character
// has a CP932 form that reads back as the same character: the rule the
// names on disk already follow. '¥' (CP932 5Ch, which reads back as '\') or
// '〜' (which reads back as '～') would make the line name another file, so
// such a line is left out whole and named, as is a line with a character
// CP932 cannot write at all in its path. Past the path (in the comment) a
// character is written in its CP932 form where it has one, and as 〓 where
// it has none, so the entry stays; no character is ever dropped. A line that
// opens with a character CP932 has no form for (an invisible one, say, before
// "C:\...") gets 〓 there too, so it stays a remark, and is named. A line whose path a blank ends before
// more name ("with space.txt") stays too, and is named: the format ends a
// path at a blank, and '?' stands for one. Lines are taken one at a time, so
// that memory does not grow with the file.

#ifndef KOB_KOB_HOST_RUN_DEFINITION_COPY_H_
#define KOB_KOB_HOST_RUN_DEFINITION_COPY_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

// The longest line a definition file may hold, far beyond any entry KOB
// shows (its paths take at most 79 bytes); a longer line is left out, so
// that a line without end cannot take the memory.
inline constexpr size_t kMaxDefinitionLine = 64 * 1024;

// What KOB itself takes of a definition line: the first kKobLineBytes bytes
// of each, and an entry whose path token (up to the first NUL, blank, TAB,
// ';', CR or LF) is at most kKobPathBytes long and holds no ',' (which ends
// a menu item); a line with a NUL before its end is left out whole. KOB's
// own limits (base/limits.h), which kob-host cannot include.
inline constexpr size_t kKobLineBytes = 255;
inline constexpr size_t kKobPathBytes = 79;

// How a definition file reads.
enum class DefinitionReading : uint8_t {
    Ascii,  // only ASCII: the same in both encodings
    Cp932,  // KOB's own encoding
    Utf8,   // converted to CP932 for KOB
};

// Decides a file's reading from its lines, given one at a time.
class ReadingJudge {
  public:
    // Takes the next line (with its ending, if any).
    void line(std::string_view line);

    // Takes several whole lines, as line() takes each.
    void lines(std::string_view lines);

    // Takes several whole lines known to be valid UTF-8 (a copier took them
    // whole). Their CP932 faults are not counted, which costs a pass: that
    // can only make UTF-8 win, so when it does not, the judgement is no
    // longer certain.
    void utf8_lines(std::string_view lines);

    // False when lines taken as UTF-8 might have decided otherwise: the
    // lines must be judged again, every one by lines().
    bool certain() const { return !skipped_cp932_ || reading() != DefinitionReading::Cp932; }

    // The reading of the lines taken so far.
    DefinitionReading reading() const;

    // The lines taken so far that are not valid CP932.
    size_t not_cp932() const { return not_cp932_; }

  private:
    bool beyond_ascii_ = false;  // some byte above 7Fh
    size_t not_utf8_ = 0;        // lines that are not valid UTF-8
    size_t not_cp932_ = 0;       // lines that are not valid CP932
    bool skipped_cp932_ = false;  // lines were taken by utf8_lines()
};

// The reading of a whole text, as ReadingJudge decides it line by line.
DefinitionReading definition_reading(std::string_view bytes);

// Why a line was left out of the copy.
enum class LeftOutWhy : uint8_t {
    NoCp932Form,  // a character that CP932 cannot write
    ReadsBackAs,  // a character whose CP932 form reads back as another
    NotUtf8,      // bytes that are not UTF-8, in a file read as UTF-8
    NotCp932,     // bytes that are not CP932, in a file read as CP932
    TooLong,      // longer than kMaxDefinitionLine
    // Not left out, only named: a UTF-8 line whose path a blank ended before
    // more name (Character holds the word after the blank, ReadsBack the
    // name written with '?' for the blank).
    PathEndsAtBlank,
    // Not left out, only named: a UTF-8 line whose first character (in
    // Character) has no CP932 form. The copy writes 〓 for it, so the line
    // stays the remark it began as instead of becoming an entry.
    StandInFirst,
    // Kept in the copy, but an entry that KOB leaves out (Byte holds the
    // path's length for PathTooLong).
    PathTooLong,   // a path token longer than kKobPathBytes
    CommaInPath,   // a ',' in the path token
    HoldsNul,      // a NUL before the line's end
};

// A line left out of the CP932 copy.
struct LeftOutLine {
    size_t Line;                  // counted from 1
    std::string Character;        // NoCp932Form, ReadsBackAs: the character at fault, as UTF-8
    uint32_t CodePoint;           // its Unicode code point
    LeftOutWhy Why = LeftOutWhy::NoCp932Form;
    std::string ReadsBack = {};   // ReadsBackAs: what its CP932 form reads back as (UTF-8)
    uint8_t Byte = 0;             // NotUtf8, NotCp932: the first byte at fault
    size_t Length = 0;            // PathTooLong: the path's length in bytes
};

// The CP932 form of UTF-8 text when it reads back as exactly that text:
// every character one that some CP932 character decodes to. The rule the
// copy's lines and the entries kob --add writes follow, as the names on
// disk that a file list hands over do (dos_name_of). False, with what CP932
// form there is in *cp932, for any other text.
bool cp932_form_reads_back(std::string_view utf8, std::string* cp932);

// Turns the lines of a file in a given reading, one at a time, into the
// lines of KOB's CP932 copy.
class DefinitionCopier {
  public:
    explicit DefinitionCopier(DefinitionReading reading) : reading_(reading) {}

    // Appends the copy of the next line (with its own ending) to *out, or,
    // when it is left out, lists it in *left_out. A byte-order mark that
    // opens the first line of a UTF-8 file is dropped.
    void line(std::string_view line, std::string* out, std::vector<LeftOutLine>* left_out);

    // Copies several whole lines at once, as line() does each of them; the
    // common case of lines that all convert costs one conversion. Returns
    // true when they were taken whole, as valid UTF-8 that converts.
    bool lines(std::string_view lines, std::string* out, std::vector<LeftOutLine>* left_out);

    // Skips the next line, which is longer than kMaxDefinitionLine.
    void too_long(std::vector<LeftOutLine>* left_out);

  private:
    DefinitionReading reading_;
    size_t number_ = 0;  // the lines taken so far
};

// Names each of the lines of CP932 text (whole lines, the first of them
// line number) that KOB will leave out though the copy keeps it: a path
// token too long or holding a ',', a NUL. Returns the number of the line
// after them.
size_t note_lines_kob_leaves_out(std::string_view cp932_lines, size_t number, std::vector<LeftOutLine>* notes);

// The message for a line left out of the copy of the file at path, in the
// person's language, in UTF-8: the character at fault stands as the person
// wrote it, whatever the locale's encoding or CP932 can hold.
std::string left_out_message(const std::string& path, const LeftOutLine& line);

#endif  // KOB_KOB_HOST_RUN_DEFINITION_COPY_H_
