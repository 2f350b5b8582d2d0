#include "open/entry_path.h"

#include "protocol/bytes.h"
#include "protocol/cp932.h"

namespace {

// What a directory path is widened to: every file in it.
constexpr char kAllFiles[] = "*.*";
constexpr char kBackslash = '\\';

}  // namespace

bool ends_with_backslash(const char* path, uint16_t length) {
    bool last = false;
    for (Cp932Walk w(path, length); !w.done(); w.next()) last = w.is(kBackslash);
    return last;
}

bool widen_directory(char* path) {
    size_t length = text_length(path);
    if (length + sizeof kAllFiles > kEntryPathSize) return false;
    bytes_copy(path + length, kAllFiles, sizeof kAllFiles);
    return true;
}

int16_t has_wildcard(const char* text) {
    for (Cp932Walk w(text, kCp932ToTerminator); !w.is('\0'); w.next()) {
        if (w.is('*') || w.is('?')) return 1;
    }
    return 0;
}
