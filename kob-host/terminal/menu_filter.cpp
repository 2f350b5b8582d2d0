#include "kob-host/terminal/menu_filter.h"

#include "protocol/cp932.h"
#include "protocol/menu_record.h"

namespace {

// The bytes of the character at the start of text (not empty).
size_t char_length(std::string_view text) { return cp932_char_size(text.data(), text.size()); }

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when text begins with needle, character by character.
bool starts_with(std::string_view text, std::string_view needle) {
    while (!needle.empty()) {
        if (text.empty()) return false;
        size_t n = char_length(needle);
        if (char_length(text) != n) return false;
        if (n == 1 ? fold(text[0]) != fold(needle[0]) : text.substr(0, n) != needle.substr(0, n)) return false;
        text.remove_prefix(n);
        needle.remove_prefix(n);
    }
    return true;
}

bool holds(std::string_view text, std::string_view needle) {
    // The needle is tried before the empty check, so an empty needle is found even in an empty
    // text, and char_length never gets an empty one.
    for (;; text.remove_prefix(char_length(text))) {
        if (starts_with(text, needle)) return true;
        if (text.empty()) return false;
    }
}

}  // namespace

ItemFields item_fields(std::string_view item) {
    if (item.empty()) return {};
    std::string_view rest = item.substr(1);
    // The path runs to its padding, or when it fills the column, to the ':'
    // written right after it. Neither byte is ever the second of a
    // character, so each is looked for byte by byte.
    size_t end = 0;
    while (end < rest.size() && rest[end] != ' ' && !(end >= kPathColumnWidth && rest[end] == ':')) ++end;
    ItemFields fields = {.Path = rest.substr(0, end), .Comment = rest.substr(end)};
    while (!fields.Comment.empty() && fields.Comment[0] == ' ') fields.Comment.remove_prefix(1);
    if (!fields.Comment.empty() && fields.Comment[0] == ':') fields.Comment.remove_prefix(1);
    return fields;
}

bool item_matches(std::string_view item, std::string_view needle) {
    if (needle.empty()) return true;
    ItemFields fields = item_fields(item);
    return holds(fields.Path, needle) || holds(fields.Comment, needle);
}

namespace {

// Where item_shown puts its blank: before the ':' right after a path that
// fills the path column; 0 when it puts none.
size_t shown_blank_at(std::string_view item) {
    ItemFields fields = item_fields(item);
    size_t colon = 1 + fields.Path.size();
    if (fields.Path.size() < kPathColumnWidth || colon >= item.size() || item[colon] != ':') return 0;
    return colon;
}

}  // namespace

std::string item_shown(std::string_view item) {
    size_t colon = shown_blank_at(item);
    if (colon == 0) return std::string(item);
    return std::string(item.substr(0, colon)) + " " + std::string(item.substr(colon));
}

size_t item_shown_size(std::string_view item) { return item.size() + (shown_blank_at(item) != 0 ? 1 : 0); }

size_t last_char_length(std::string_view cp932) {
    size_t last = 0;
    // The walk starts at the front because a last byte of 0x5C may be a '\' or the second half of
    // a pair.
    for (size_t i = 0; i < cp932.size(); i += last) last = char_length(cp932.substr(i));
    return last;
}
