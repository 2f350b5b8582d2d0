#include "menu/menu_text.h"

#include "deffile/display_mode.h"
#include "deffile/entry_line.h"
#include "host/host_calls.h"
#include "kob_texts.h"
#include "menu/definition_file.h"
#include "platform/platform.h"
#include "protocol/bytes.h"

namespace {

// The separator between the entries of the menu text.
constexpr char kItemSeparator = ',';
// What a ',' in a comment becomes, so that the item stays one entry.
constexpr char kSeparatorStandIn = ' ';

// An item is its mark, its path padded to this many bytes and this byte, then
// its comment: the form of kTextItemFormat ("%c%-32s:%s"), written without the
// formatter, since it is written for every item of every showing.
constexpr uint16_t kItemPathColumn = 32;
constexpr char kItemPathEnd = ':';
constexpr char kItemPadding[kItemPathColumn + 1] = "                                ";
static_assert(sizeof kItemPadding == kItemPathColumn + 1 && kItemPadding[kItemPathColumn - 1] == ' ',
              "a path column's worth of blanks");

// The most entries past the hundredth that are counted. Once the count is
// this high, nothing further in the file can change the menu, so reading
// stops there, and the person is told of this many or more.
constexpr int16_t kPastLimitCountMost = INT16_MAX;

// An empty menu's item list starts this many bytes past the first byte of
// "Nothing ", in the zeroed rest of MenuBuffer, where a reader finds an empty
// text.
constexpr uint16_t kEmptyListOffset = 13;

// The menu text being written: the display mode and drive it is for and
// that drive's marks; where its items start and where the next byte goes,
// how many items it holds, how many entries the menu would have shown had
// MenuBuffer held them, and how many entries came after the hundredth.
struct MenuWriter {
    MenuText* Menu;
    const char* MarkRow;
    int16_t Mode;
    int16_t Drive;
    WorkBuffers* Work;
    char* List;
    char* At;
    int16_t Items;
    int16_t LeftOut;
    int16_t PastLimit;
    bool Full;
};

// A writer of the menu text for the menu's display mode and the current
// drive, with its marks.
MenuWriter writer_for(MenuText* menu, const MarkState* marks, const DriveState* drives, WorkBuffers* work) {
    int16_t drive = drives->CurrentDrive;
    return MenuWriter{.Menu = menu, .MarkRow = marks->MarkTable[drive], .Mode = menu->DisplayMode, .Drive = drive,
                      .Work = work, .List = nullptr, .At = nullptr, .Items = 0, .LeftOut = 0, .PastLimit = 0,
                      .Full = false};
}

// The bytes from w's position to the end of MenuBuffer.
uint16_t room_left(const MenuWriter& w) {
    return static_cast<uint16_t>(w.Menu->MenuBuffer + kMenuBufferSize - w.At);
}

// Returns true when line is an entry line that the menu being written shows.
bool menu_shows(const MenuWriter& w, const char* line) {
    if (!is_entry_line(line)) return false;
    if (w.Mode != kPerDriveMenu) return true;
    char drive = static_cast<char>('A' + w.Drive);
    char lower = static_cast<char>('a' + w.Drive);
    return line[0] == drive || line[0] == lower;
}

// Returns true when a path token can stand in an item as it is: short enough for
// the 80-byte title buffer of a menu item (kPathTokenMax), and without a ','
// that would split its item. Such a line is left out rather than cut, since a
// cut path would name another file.
bool token_usable(const char* line, uint16_t length) {
    return length <= kPathTokenMax && bytes_find(line, kItemSeparator, length) == nullptr;
}

// Copies count bytes of a comment from src to dst, each ',' as a blank.
void copy_comment(char* dst, const char* src, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) dst[i] = src[i] == kItemSeparator ? kSeparatorStandIn : src[i];
}

// The header as formatted for the display mode and drive it was formatted
// for: they seldom change from one showing to the next, and the formatter
// would cost more than the rest of the header's work. Its texts are a format,
// the version padded to a few bytes and a drive letter: so much room holds it.
constexpr uint16_t kHeaderTextSize = 64;
static_assert(sizeof kTextDriveHeader + sizeof kTextVersion + 8 < kHeaderTextSize &&
                  sizeof kTextMergedHeader + sizeof kTextVersion + 8 < kHeaderTextSize,
              "a formatted header fits");
struct HeaderText {
    int16_t Mode = -1;
    int16_t Drive = -1;
    int16_t Length = 0;
    char Text[kHeaderTextSize];
};
HeaderText Header;

// Formats the header for a display mode and drive into Header.
void format_header(int16_t mode, int16_t drive) {
    int16_t n;
    if (mode == kPerDriveMenu) {
        char letter = static_cast<char>('A' + drive);
        n = platform_format(Header.Text, kHeaderTextSize, kTextDriveHeader, kTextVersion, letter);
    } else {
        n = platform_format(Header.Text, kHeaderTextSize, kTextMergedHeader, kTextVersion);
    }
    Header.Mode = mode;
    Header.Drive = drive;
    Header.Length = n > 0 ? n : 0;
}

// Writes the header for the display mode and drive at the start of MenuBuffer.
void write_header(MenuWriter* w) {
    int16_t mode = w->Mode;
    if (Header.Mode != mode || Header.Drive != w->Drive) format_header(mode, w->Drive);
    bytes_copy(w->Menu->MenuBuffer, Header.Text, Header.Length);
    w->At = w->List = w->Menu->MenuBuffer + Header.Length;
}

// Writes the line of a record that line_taken passed, its path token token
// bytes, as the next item, followed by its ','. Returns false, writing
// nothing, when the item with its ',' and the terminator does not fit.
bool write_item(MenuWriter* w, const char* record, uint16_t length, uint16_t token) {
    int16_t item = w->Items;
    EntryComment comment;
    int16_t mode = find_record_comment(record, length, token, w->Work->CommentText, &comment);
    // One byte is held back for the ','; the item keeps one for the NUL.
    uint16_t room = room_left(*w);
    int16_t n = format_menu_item(w->At, room - 1, w->MarkRow[item], record, token, comment.Text, comment.Length);
    if (n < 0) {
        bytes_set(w->At, 0, room);
        return false;
    }
    w->At[n] = kItemSeparator;
    w->At += n + 1;
    w->Menu->Items[item] = MenuItem{.OpenMode = mode, .PathLength = static_cast<uint8_t>(token)};
    w->Items = static_cast<int16_t>(item + 1);
    return true;
}

// Returns true, with its path token's length in *token, when a record's line
// is an entry line that the menu being written shows whole: a line that a
// NUL cuts, or whose path token cannot stand in an item, is left out and uses
// no item index. The record is looked at where it lies: the lines past the
// hundredth entry are only counted.
bool line_taken(const MenuWriter& w, const char* record, uint16_t length, uint16_t* token) {
    if (length == 0 || !menu_shows(w, record) || holds_nul(record, length)) return false;
    *token = token_length_within(record, length);
    return token_usable(record, *token);
}

// Takes a record's line into the menu text being written, or counts it as
// left out or past the hundredth entry. Returns false once the count past
// the hundredth reaches kPastLimitCountMost: nothing further in the file can
// change the menu then.
bool take_line(MenuWriter* w, const char* record, uint16_t length) {
    uint16_t token;
    if (!line_taken(*w, record, length, &token)) return true;
    if (w->Items + w->LeftOut >= kMaxItems) return ++w->PastLimit < kPastLimitCountMost;
    if (!w->Full && write_item(w, record, length, token)) return true;
    w->Full = true;
    ++w->LeftOut;
    return true;
}

// One reading of the definition file: the menu text it writes (null once
// nothing more can change it) and whether it still looks for the directive;
// whether an entry line of any drive has been read yet.
struct Reading {
    MenuText* Menu;
    WorkBuffers* Work;
    MenuWriter* Writer;
    bool LookForMode;
    bool EntrySeen;
};

// The lines a reading still wants, by their first byte: the directive's
// while it looks for one, and the entry lines the menu shows. Until an entry
// line is read, every letter: a directive met before any entry line lets
// the text written so far go on as the merged menu's.
PlatformLineStarts wanted_lines(const Reading& r) {
    constexpr char kAt = kTextDispModeDirective[0];
    const MenuWriter* w = r.Writer;
    if (w == nullptr) return PlatformLineStarts{.Bytes = {kAt, kAt, kAt}, .Letters = 0};
    if (w->Mode != kPerDriveMenu) return PlatformLineStarts{.Bytes = {kAt, kAt, kAt}, .Letters = 1};
    char upper = static_cast<char>('A' + w->Drive);
    char lower = static_cast<char>('a' + w->Drive);
    if (!r.LookForMode) return PlatformLineStarts{.Bytes = {upper, lower, lower}, .Letters = 0};
    return PlatformLineStarts{.Bytes = {kAt, upper, lower}, .Letters = static_cast<uint8_t>(r.EntrySeen ? 0 : 1)};
}

// Judges a directive line that a reading looking for one met. A "Merge"
// directive sets the display mode and ends the search; the text being
// written goes on as the merged menu's when no entry line came before it,
// and is given up otherwise.
void take_directive(Reading* r, const char* record, uint16_t length) {
    if (length < kDispModeDirectiveLength) return;
    load_line_buffer(r->Work->LineBuffer, record, length);
    if (!selects_merged_menu(r->Work->LineBuffer)) return;
    r->Menu->DisplayMode = kMergedMenu;
    r->LookForMode = false;
    MenuWriter* w = r->Writer;
    if (w == nullptr) return;
    if (r->EntrySeen) {
        r->Writer = nullptr;
        return;
    }
    bytes_set(w->Menu->MenuBuffer, 0, static_cast<size_t>(w->At - w->Menu->MenuBuffer));
    w->Mode = kMergedMenu;
    write_header(w);
}

// Reads the definition file's lines until the end of the file, or until
// nothing more that the reading looks for can change. The lines that
// neither the menu nor the search for the directive wants are passed over
// by the platform's search.
void read_lines(int16_t file, Reading* r) {
    while ((r->Writer != nullptr || r->LookForMode) && !platform_file_eof(file)) {
        PlatformLineStarts wanted = wanted_lines(*r);
        platform_file_skip_to_line(file, &wanted);
        uint16_t length;
        const char* record = read_line(file, r->Work->LineBuffer, &length);
        if (length == 0) continue;
        if (record[0] == kTextDispModeDirective[0]) {
            if (r->LookForMode) take_directive(r, record, length);
            continue;
        }
        r->EntrySeen = r->EntrySeen || is_entry_line(record);
        if (r->Writer != nullptr && !take_line(r->Writer, record, length)) r->Writer = nullptr;
    }
}

// Tells the person, once in a run, how many entries a message leaves out:
// count into format in text (kTextBufferSize bytes), shown through the host,
// when count is above 0 and *reported still 0.
void report_once(int16_t count, int16_t* reported, const char* format, char* text) {
    if (count == 0 || *reported) return;
    *reported = 1;
    platform_format(text, kTextBufferSize, format, count);
    host_message(text, 0);
}

// Ends the menu text: the last item's ',' becomes the terminator, or an empty
// menu says "Nothing ".
void finish_text(MenuWriter* w) {
    w->Menu->ItemCount = w->Items;
    if (w->Items > 0) {
        w->At[-1] = '\0';
        w->Menu->ItemListStart = w->List;
        return;
    }
    bytes_copy(w->At, kTextNoItems, sizeof kTextNoItems);
    w->Menu->ItemListStart = w->At + kEmptyListOffset;
}

// Writes the whole menu text from an open file, and looks for the directive
// in the same pass when look_for_mode.
void write_menu(int16_t file, MenuWriter* w, bool look_for_mode) {
    bytes_set(w->Menu->MenuBuffer, 0, kMenuBufferSize);
    write_header(w);
    Reading r = {.Menu = w->Menu, .Work = w->Work, .Writer = w, .LookForMode = look_for_mode, .EntrySeen = false};
    read_lines(file, &r);
    finish_text(w);
}

// Takes the text the display mode's reading wrote, when it was written for
// what the menu now shows: its counts go into w. It is taken once.
bool take_first_text(MenuText* menu, MenuWriter* w) {
    FirstText& first = menu->First;
    if (!first.Ready) return false;
    first.Ready = 0;
    if (first.Mode != w->Mode || first.Drive != w->Drive || !bytes_equal(first.MarkRow, w->MarkRow, kMaxItems)) {
        return false;
    }
    w->Items = menu->ItemCount;
    w->LeftOut = first.LeftOut;
    w->PastLimit = first.PastLimit;
    return true;
}

}  // namespace

int16_t format_menu_item(char* dst, uint16_t capacity, char mark, const char* path, uint16_t path_length,
                         const char* comment, uint16_t comment_length) {
    uint16_t column = path_length > kItemPathColumn ? path_length : kItemPathColumn;
    size_t length = 1 + column + 1 + comment_length;
    if (length >= capacity) return -1;
    dst[0] = mark;
    // The whole column is blanked, then the path copied over it: a copy of a
    // size known only now is a string instruction slow to start, and this
    // leaves one such copy an item instead of two.
    bytes_copy(dst + 1, kItemPadding, kItemPathColumn);
    bytes_copy(dst + 1, path, path_length);
    dst[1 + column] = kItemPathEnd;
    copy_comment(dst + 2 + column, comment, comment_length);
    dst[length] = '\0';
    return static_cast<int16_t>(length);
}

int16_t build_menu_text(MenuText* menu, const MarkState* marks, const DriveState* drives, WorkBuffers* work) {
    MenuWriter w = writer_for(menu, marks, drives, work);
    bool first = take_first_text(menu, &w);
    int16_t file = platform_file_open(work->DefinitionPath);
    if (file < 0) {
        report_unreadable_definition(work);
        return kMenuTextUnreadable;
    }
    if (!first) write_menu(file, &w, false);
    platform_file_close(file);
    report_once(w.LeftOut, &menu->LeftOutReported, kTextMenuBufferFull, work->TextBuffer);
    const char* past_limit = w.PastLimit == kPastLimitCountMost ? kTextMenuPastLimitMany : kTextMenuPastLimit;
    report_once(w.PastLimit, &menu->PastLimitReported, past_limit, work->TextBuffer);
    return w.Items > 0 ? kMenuTextItems : kMenuTextEmpty;
}

void read_definition_once(int16_t file, MenuText* menu, const MarkState* marks, const DriveState* drives,
                          WorkBuffers* work) {
    menu->First.Ready = 0;
    bool look_for_mode = menu->DisplayMode != kMergedMenu;
    if (menu->MenuBuffer == nullptr) {
        Reading r = {.Menu = menu, .Work = work, .Writer = nullptr, .LookForMode = look_for_mode, .EntrySeen = false};
        read_lines(file, &r);
        return;
    }
    MenuWriter w = writer_for(menu, marks, drives, work);
    write_menu(file, &w, look_for_mode);
    if (w.Mode != menu->DisplayMode) return;
    FirstText& first = menu->First;
    first.Ready = 1;
    first.Mode = w.Mode;
    first.Drive = w.Drive;
    bytes_copy(first.MarkRow, w.MarkRow, kMaxItems);
    first.LeftOut = w.LeftOut;
    first.PastLimit = w.PastLimit;
}
