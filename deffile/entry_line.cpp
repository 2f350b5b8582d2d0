#include "deffile/entry_line.h"

#include "platform/platform.h"
#include "protocol/bytes.h"
#include "protocol/cp932.h"

namespace {

// The character whose presence right before the first ';' opens an entry in
// kOpenReadOnly.
constexpr char kReadOnlyMarker = 'R';

// The bytes that end a path token. None can be a trail byte, so a byte's
// value alone says it ends the token.
static_assert(!cp932_is_trail_byte('\0') && !cp932_is_trail_byte(' ') && !cp932_is_trail_byte('\t') &&
                  !cp932_is_trail_byte(';') && !cp932_is_trail_byte('\r') && !cp932_is_trail_byte('\n'),
              "a byte that ends a token or a line is always a character of its own");
bool ends_token_byte(char b) {
    return b == '\0' || b == ' ' || b == '\t' || b == ';' || b == '\r' || b == '\n';
}

// The characters that end an entry line's comment, and its line.
bool ends_line_text(const Cp932Walk& w) { return w.is('\0') || w.is('\r') || w.is('\n'); }

// True when a record holds the first kLineBufferSize - 1 bytes of a longer
// line: it is full and does not end with the line's LF.
bool runs_on(const char* record, uint16_t length) {
    return length == kLineBufferSize - 1 && record[length - 1] != '\n';
}

// Reads past the rest of a line whose first bytes were read, up to and
// including its LF or the end of the file.
void skip_rest_of_line(int16_t file) {
    uint16_t length;
    const char* record;
    do {
        record = platform_file_next_record(file, kLineBufferSize, &length);
    } while (runs_on(record, length));
}

}  // namespace

const char* read_line(int16_t file, char* line_buffer, uint16_t* length) {
    const char* record = platform_file_next_record(file, kLineBufferSize, length);
    if (!runs_on(record, *length)) return record;
    // The next read reuses the reader's block: keep the line first.
    load_line_buffer(line_buffer, record, *length);
    skip_rest_of_line(file);
    return line_buffer;
}

int16_t holds_nul(const char* record, uint16_t length) {
    // No trail byte is below 40h: a NUL, CR or LF byte is always a character
    // of its own. Most lines hold no NUL at all, which one search tells.
    const char* nul = bytes_find(record, '\0', length);
    if (nul == nullptr) return 0;
    uint16_t before = static_cast<uint16_t>(nul - record);
    return bytes_find(record, '\r', before) == nullptr && bytes_find(record, '\n', before) == nullptr;
}

void load_line_buffer(char* line, const char* record, uint16_t length) {
    if (length >= kLineBufferSize) length = kLineBufferSize - 1;
    if (record == line) {
        bytes_set(line + length, 0, kLineBufferSize - length);
        return;
    }
    // The whole buffer is cleared, then the line copied in: the rest alone,
    // of a size known only now, would be a string instruction slow to start,
    // on every line.
    static_assert(kLineBufferSize % kClearPieceBytes == 0, "a line buffer clears in whole pieces");
    bytes_clear(line, kLineBufferSize);
    bytes_copy(line, record, length);
}

int16_t is_entry_line(const char* text) {
    char b = text[0];
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

namespace {

constexpr uint64_t kEveryByte01 = 0x0101010101010101ull;
constexpr uint64_t kEveryByte80 = 0x8080808080808080ull;

// The bytes of word (eight bytes, the first lowest) that may end a token, as
// their top bits: every byte below 21h, and ';'. The lowest bit set is exact;
// above it a byte may be flagged falsely, which only the first flag matters.
uint64_t token_end_candidates(uint64_t word) {
    uint64_t below_21 = (word - 0x21 * kEveryByte01) & ~word & kEveryByte80;
    uint64_t semicolons = word ^ (';' * kEveryByte01);
    return below_21 | ((semicolons - kEveryByte01) & ~semicolons & kEveryByte80);
}

// The place of the lowest flagged byte, from 0. In halves: a 16-bit build
// has no instruction for a 64-bit word, nor the helper the compiler would call.
int first_flagged_byte(uint64_t flags) {
    uint32_t low = static_cast<uint32_t>(flags);
    if (low != 0) return __builtin_ctz(low) / 8;
    return 4 + __builtin_ctz(static_cast<uint32_t>(flags >> 32)) / 8;
}

}  // namespace

uint16_t token_length_within(const char* text, uint16_t count) {
    // Eight bytes at a time: a path token is some tens of bytes, and the
    // lines past the hundredth entry are looked at for it too.
    uint16_t n = 0;
    while (n + 8 <= count) {
        uint64_t word;
        bytes_copy(&word, text + n, sizeof word);
        uint64_t flags = token_end_candidates(word);
        if (flags == 0) {
            n = static_cast<uint16_t>(n + 8);
            continue;
        }
        n = static_cast<uint16_t>(n + first_flagged_byte(flags));
        if (ends_token_byte(text[n])) return n;
        ++n;  // a control byte that ends nothing
    }
    while (n < count && !ends_token_byte(text[n])) ++n;
    return n;
}

uint16_t token_length(const char* text) {
    // Every byte that ends a token is below 40h, so never a trail byte: the
    // first such byte ends the token, wherever the characters fall.
    const char* p = text;
    while (!ends_token_byte(*p)) ++p;
    return static_cast<uint16_t>(p - text);
}

namespace {

// The first byte among count at text that is c, or count. For a byte below
// 40h, which is never a trail byte, the first such byte is the first such
// character.
uint16_t find_byte(const char* text, uint16_t count, char c) {
    const char* at = bytes_find(text, c, count);
    return at != nullptr ? static_cast<uint16_t>(at - text) : count;
}

// The comment walk_entry_comment would give, found by bytes where it lies
// in the line, given the first ';' at semi and the end of the line's text at
// end (semi == end: there is no comment), in the common case: no marker byte
// before the ';', a comment shorter than kCommentTextSize, and no lead byte at
// the very end that the walk would have to place. False when the walk must
// decide.
bool comment_by_bytes(const char* line, uint16_t count, uint16_t semi, uint16_t end, EntryComment* comment,
                      int16_t* slot) {
    *slot = kOpenNormal;
    *comment = {line, 0};
    if (semi == end) return true;  // no comment
    if (semi > 0 && line[semi - 1] == kReadOnlyMarker) return false;
    uint16_t length = static_cast<uint16_t>(end - semi - 1);
    if (length >= kCommentTextSize) return false;
    if (end == count && length > 0 && cp932_is_lead_byte(static_cast<uint8_t>(line[count - 1]))) return false;
    *comment = {line + semi + 1, length};
    return true;
}

// comment_by_bytes for a record as find_record_comment takes it: the text
// ends at the first CR after the token, or at the LF that ends the record.
bool record_comment_by_bytes(const char* record, uint16_t length, uint16_t token, EntryComment* comment,
                             int16_t* slot) {
    uint16_t end = length > 0 && record[length - 1] == '\n' ? length - 1 : length;
    end = static_cast<uint16_t>(token + find_byte(record + token, end - token, '\r'));
    uint16_t semi = static_cast<uint16_t>(token + find_byte(record + token, end - token, ';'));
    return comment_by_bytes(record, length, semi, end, comment, slot);
}

}  // namespace

int16_t walk_entry_comment(const char* line, uint16_t count, char* text, EntryComment* comment) {
    int16_t slot = kOpenNormal;
    bool in_comment = false;
    bool full = false;
    bool after_marker = false;
    uint16_t length = 0;
    for (Cp932Walk w(line, count); !w.done() && !ends_line_text(w); w.next()) {
        if (in_comment) {
            // A longer comment is cut after its last whole character: it
            // names no file, so nothing is lost, and no character is broken.
            full = full || length + w.Size >= kCommentTextSize || w.cut_short();
            if (!full) {
                bytes_copy(text + length, line + w.At, w.Size);
                length = static_cast<uint16_t>(length + w.Size);
            }
        } else if (w.is(';')) {
            in_comment = true;
            if (after_marker) slot = kOpenReadOnly;
        }
        after_marker = w.is(kReadOnlyMarker);
    }
    *comment = {text, length};
    return slot;
}

int16_t find_record_comment(const char* record, uint16_t length, uint16_t token, char* comment_text,
                            EntryComment* comment) {
    int16_t slot;
    if (record_comment_by_bytes(record, length, token, comment, &slot)) return slot;
    return walk_entry_comment(record, length, comment_text, comment);
}
