// Any definition file: the display mode is read and the menu text built
// without a crash, and the text always has the menu text's shape; the display
// mode is the one a look at every line finds, the menu text (the first,
// written in the display mode's pass, and a second one) is the plain
// reading's byte for byte, and the menu's search for each record's comment
// finds what the search of a whole line finds.

#include <string.h>

#include <string>

#include "deffile/display_mode.h"
#include "deffile/entry_line.h"
#include "fuzz/fuzz_support.h"
#include "menu/definition_file.h"
#include "menu/menu_text.h"
#include "platform/platform.h"
#include "testing/entry_comment.h"
#include "testing/fake_host.h"
#include "testing/reference_menu_text.h"
#include "testing/run_parts.h"

namespace {

// The run's state, afresh for each input.
TestRun run;

std::string header() {
    if (run.Menu.DisplayMode == kMergedMenu) return " KOB 0.9   AllSel ,";
    return std::string(" KOB 0.9   Drive[") + char('A' + run.Drives.CurrentDrive) + "] ,";
}

void check_items(const char* items) {
    int16_t count = 0;
    const char* item = items;
    for (;;) {
        const char* end = strchr(item, ',');
        size_t length = end != nullptr ? static_cast<size_t>(end - item) : strlen(item);
        FUZZ_CHECK(count < run.Menu.ItemCount);
        FUZZ_CHECK(item[0] == kUnmarked);
        uint8_t path = run.Menu.Items[count].PathLength;
        size_t column = path > kPathColumnWidth ? path : kPathColumnWidth;
        FUZZ_CHECK(path > 0 && path <= kPathTokenMax);
        FUZZ_CHECK(length >= column + 2);
        FUZZ_CHECK(item[1 + column] == ':');
        FUZZ_CHECK(memchr(item + 1, ',', path) == nullptr);
        int16_t flags = run.Menu.Items[count].OpenMode;
        FUZZ_CHECK(flags == 0 || flags == 2);
        ++count;
        if (end == nullptr) break;
        item = end + 1;
    }
    FUZZ_CHECK(count == run.Menu.ItemCount);
}

// Every record of the file that holds_nul passes has the same comment and
// mode by find_record_comment, which looks for it by bytes first, as by the
// walk of the line character by character (entry_comment).
void check_record_comments() {
    int16_t file = platform_file_open(run.Work.DefinitionPath);
    FUZZ_CHECK(file >= 0);
    do {
        uint16_t length;
        const char* record = read_line(file, run.Work.LineBuffer, &length);
        if (length == 0 || holds_nul(record, length)) continue;
        EntryComment found;
        int16_t mode = find_record_comment(record, length, token_length_within(record, length),
                                           run.Work.CommentText, &found);
        std::string comment(found.Text, found.Length);
        int16_t slot;
        FUZZ_CHECK(comment == entry_comment(record, length, &slot));
        FUZZ_CHECK(mode == slot);
    } while (!platform_file_eof(file));
    platform_file_close(file);
}

// The display mode read_display_mode found is the one a look at every
// line's record finds. (read_display_mode searches only for the lines that
// start with the directive's first byte or an entry's.)
void check_display_mode() {
    int16_t expected = kPerDriveMenu;
    int16_t file = platform_file_open(run.Work.DefinitionPath);
    FUZZ_CHECK(file >= 0);
    while (!platform_file_eof(file) && expected == kPerDriveMenu) {
        uint16_t length;
        const char* record = read_line(file, run.Work.LineBuffer, &length);
        load_line_buffer(run.Work.LineBuffer, record, length);
        if (selects_merged_menu(run.Work.LineBuffer)) expected = kMergedMenu;
    }
    platform_file_close(file);
    FUZZ_CHECK(run.Menu.DisplayMode == expected);
}

// Builds the menu text and checks that it, with what goes with it and what
// the person is told, is the one the plain reading of every line makes of
// the same bytes. Returns the build's result.
int16_t build_as_reference(const std::string& bytes, const FakeHost& host) {
    int16_t left_out = run.Menu.LeftOutReported;
    int16_t past_limit = run.Menu.PastLimitReported;
    size_t messages_before = host.calls("message").size();
    const char* row = run.Marks.MarkTable[run.Drives.CurrentDrive];
    ReferenceMenu expected =
        reference_build(bytes, run.Menu.DisplayMode, run.Drives.CurrentDrive, row, &left_out, &past_limit);
    int16_t result = build_menu_text(&run.Menu, &run.Marks, &run.Drives, &run.Work);
    FUZZ_CHECK(result == expected.Result);
    FUZZ_CHECK(memcmp(expected.MenuBuffer.data(), run.Menu.MenuBuffer, kMenuBufferSize) == 0);
    FUZZ_CHECK(run.Menu.ItemListStart == run.Menu.MenuBuffer + expected.ItemListOffset);
    FUZZ_CHECK(expected.Items.size() == static_cast<size_t>(run.Menu.ItemCount));
    for (size_t i = 0; i < expected.Items.size(); ++i) {
        FUZZ_CHECK(expected.Items[i].OpenMode == run.Menu.Items[i].OpenMode);
        FUZZ_CHECK(expected.Items[i].PathLength == run.Menu.Items[i].PathLength);
    }
    std::vector<RecordedCall> told = host.calls("message");
    FUZZ_CHECK(told.size() == messages_before + expected.Messages.size());
    for (size_t i = 0; i < expected.Messages.size(); ++i) {
        FUZZ_CHECK(told[messages_before + i].Text == expected.Messages[i]);
    }
    FUZZ_CHECK(run.Menu.LeftOutReported == left_out && run.Menu.PastLimitReported == past_limit);
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FakeHost host;
    run = TestRun{};
    fuzz_write_definition(data, size, run.Work.DefinitionPath);
    run.Drives.CurrentDrive = size > 0 ? data[0] % kMaxDrives : 2;
    for (auto& row : run.Marks.MarkTable) memset(row, kUnmarked, kMaxItems);
    run.Menu.DisplayMode = kPerDriveMenu;
    // As the driver does: MenuBuffer first, then the display mode's pass,
    // which writes the first text too.
    run.Menu.MenuBuffer = static_cast<char*>(platform_alloc(kMenuBufferSize));
    FUZZ_CHECK(read_display_mode(&run.Menu, &run.Marks, &run.Drives, &run.Work) == 0);
    check_display_mode();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    int16_t result = build_as_reference(bytes, host);
    const char* text = run.Menu.MenuBuffer;
    size_t length = strnlen(text, kMenuBufferSize);
    FUZZ_CHECK(length < kMenuBufferSize);
    for (size_t i = length; i < kMenuBufferSize; ++i) FUZZ_CHECK(text[i] == '\0');
    std::string head = header();
    FUZZ_CHECK(strncmp(text, head.c_str(), head.size()) == 0);
    if (result == kMenuTextEmpty) {
        FUZZ_CHECK(strcmp(text + head.size(), "Nothing ") == 0);
        FUZZ_CHECK(run.Menu.ItemCount == 0);
        FUZZ_CHECK(*run.Menu.ItemListStart == '\0');
    } else {
        FUZZ_CHECK(result == kMenuTextItems);
        FUZZ_CHECK(run.Menu.ItemCount >= 1 && run.Menu.ItemCount <= kMaxItems);
        FUZZ_CHECK(run.Menu.ItemListStart == text + head.size());
        check_items(run.Menu.ItemListStart);
    }
    // A second build reads the file again; a mark set shows in it.
    if (size > 1) run.Marks.MarkTable[run.Drives.CurrentDrive][data[1] % kMaxItems] = kMarked;
    build_as_reference(bytes, host);
    platform_free(run.Menu.MenuBuffer);
    run.Menu.MenuBuffer = nullptr;
    check_record_comments();
    return 0;
}
