// A definition file written as UTF-8, made into the CP932 text KOB reads.
//
// KOB reads its definition file as CP932 bytes. Linux editors write UTF-8, so
// a file that is valid UTF-8 and holds a character outside ASCII is taken to
// be UTF-8 and converted, a line at a time; any other file (CP932, or plain
// ASCII, which both encodings share) is KOB's to read as it is. A line with a
// character that CP932 cannot write is left out whole, since a cut or
// replaced path would name another file, and reported.

#ifndef KOB_KOB_HOST_RUN_DEFINITION_COPY_H_
#define KOB_KOB_HOST_RUN_DEFINITION_COPY_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

// True when bytes are valid UTF-8 and hold at least one non-ASCII character.
bool is_utf8_definition(std::string_view bytes);

// A line left out of the CP932 copy.
struct LeftOutLine {
    size_t Line;            // counted from 1
    std::string Character;  // the first character CP932 cannot write, as UTF-8
    uint32_t CodePoint;     // its Unicode code point
};

// The CP932 copy of a UTF-8 definition file: each line converted, with its
// own line ending, except the lines with a character CP932 cannot write,
// which are left out and listed in *left_out. A byte-order mark at the start
// is dropped. REQUIRES: is_utf8_definition(utf8).
std::string definition_to_cp932(std::string_view utf8, std::vector<LeftOutLine>* left_out);

// The message for a line left out of the copy of the file at path.
std::string left_out_message(const std::string& path, const LeftOutLine& line);

#endif  // KOB_KOB_HOST_RUN_DEFINITION_COPY_H_
