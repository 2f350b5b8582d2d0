#include "platform/posix/file_names_posix.h"

#include <stdlib.h>
#include <string.h>

#include "protocol/cp932_unicode.h"

namespace {

// Set once the program path was converted: the paths KOB derives from it are
// CP932 and are converted back before they reach the file system.
bool PathsAreCp932 = false;
// The converted program path, kept until exit.
char* ProgramPath = nullptr;

bool is_ascii(const char* text) {
    for (; *text != '\0'; ++text) {
        if (static_cast<unsigned char>(*text) >= 0x80) return false;
    }
    return true;
}

// Converts the NUL-terminated text with one direction of the built-in
// tables into out (capacity bytes, terminator included). Returns false when
// some character does not convert or the result does not fit.
bool convert(Cp932Run (*direction)(const char*, size_t, char*, size_t), const char* text, char* out,
             size_t capacity) {
    Cp932Run run = direction(text, strlen(text), out, capacity - 1);
    if (!run.Done) return false;
    out[run.Written] = '\0';
    return true;
}

}  // namespace

const char* posix_program_path(const char* program) {
    PathsAreCp932 = false;
    free(ProgramPath);
    ProgramPath = nullptr;
    // ASCII is the same in both.
    if (program == nullptr || is_ascii(program)) return program;
    // CP932 never takes more bytes than UTF-8 for the same text; the way
    // back takes at most three bytes for each byte.
    size_t length = strlen(program);
    char* cp932 = static_cast<char*>(malloc(length + 1));
    char* back = static_cast<char*>(malloc(length * 3 + 1));
    bool exact = cp932 != nullptr && back != nullptr &&
                 convert(cp932_from_utf8, program, cp932, length + 1) &&
                 convert(cp932_to_utf8_run, cp932, back, length * 3 + 1) && strcmp(back, program) == 0;
    free(back);
    if (!exact) {
        free(cp932);
        return program;
    }
    PathsAreCp932 = true;
    ProgramPath = cp932;
    return ProgramPath;
}

bool posix_native_path(const char* path, char* native, size_t capacity) {
    if (!PathsAreCp932 || is_ascii(path)) {
        size_t length = strlen(path);
        if (length >= capacity) return false;
        memcpy(native, path, length + 1);
        return true;
    }
    return convert(cp932_to_utf8_run, path, native, capacity);
}
