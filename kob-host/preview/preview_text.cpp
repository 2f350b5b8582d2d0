/*
 * Turns an EntryPreview into the lines a person reads: Head says what would open or why nothing
 * does, and Body holds a file's first lines or a list's paths. preview_text puts the DOS path
 * first, then looks up the preview's kind in kKindLines and lets that row's function add the rest.
 * Fixed words go through the message catalog, and paths are escaped before they are shown.
 */
#include "kob-host/preview/preview_text.h"

#include <stdarg.h>
#include <string.h>
#include <time.h>

#include "kob-host/records/language.h"
#include "kob-host/records/shown_text.h"
#include "protocol/host_protocol.h"
#include "protocol/link_wire.h"

namespace {

// A modification time as the pane shows it: the same in every language.
constexpr char kTimeFormat[] = "%Y-%m-%d %H:%M:%S";
// Room for a year of six characters and the closing NUL. A longer one makes strftime return 0, and
// modified_text then gives "?".
constexpr size_t kTimeTextSize = sizeof "YYYYYY-mm-dd HH:MM:SS";

// A message of the catalog in the person's language, as UTF-8.
std::string say(const char* msgid) { return tr_utf8(msgid); }

// A message format of the catalog in the person's language, filled as
// printf fills it, as UTF-8.
__attribute__((format(printf, 1, 2))) std::string sayf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The compiler checks the arguments against the untranslated format, so a translation must
    // take the same arguments. The conversion to UTF-8 comes after the filling in, so it covers
    // arguments such as strerror's text too.
    std::string out = format_arguments(tr(format), args);
    va_end(args);
    return locale_to_utf8(out);
}

std::string modified_text(const struct timespec& when) {
    struct tm local;
    char text[kTimeTextSize];
    // localtime_r fails when the year does not fit in struct tm; the file's own lines are still
    // shown then.
    if (localtime_r(&when.tv_sec, &local) == nullptr || strftime(text, sizeof text, kTimeFormat, &local) == 0) {
        return "?";
    }
    return text;
}

// What the glance read of a file's text, in a line.
std::string text_form(const FileGlance& file) {
    // Without a default, a compiler can warn about a value of GlanceText that has no case here.
    switch (file.Text) {
        case GlanceText::Utf8: return say("UTF-8 text");
        case GlanceText::Cp932: return say("CP932 text");
        case GlanceText::Other: return say("text in neither UTF-8 nor CP932");
        case GlanceText::Binary: return sayf("binary file of %s bytes", std::to_string(file.Size).c_str());
        case GlanceText::Unread: return sayf("cannot be read: %s", strerror(file.Error));
    }
    return "";
}

// Each caller chooses the place of this line: after the local path for a file, last for a new
// file, after the count for a list.
void add_read_only(const EntryPreview& p, PreviewText* out) {
    if (p.ReadOnly) out->Head.push_back(say("opens read-only"));
}

void file_lines(const EntryPreview& p, PreviewText* out) {
    out->Head.push_back(shown_text(p.LocalPath));
    add_read_only(p, out);
    // The size is passed as a string, so the translated format does not depend on the width of a
    // 64-bit number.
    out->Head.push_back(sayf("%s bytes, changed %s", std::to_string(p.File.Size).c_str(),
                             modified_text(p.File.Modified).c_str()));
    out->Head.push_back(text_form(p.File));
    // glance_text has escaped these lines already, unlike LocalPath, which is escaped above.
    out->Body = p.File.Lines;
    if (p.File.More) out->Body.push_back("…");
}

void new_file_lines(const EntryPreview& p, PreviewText* out) {
    out->Head.push_back(shown_text(p.LocalPath));
    out->Head.push_back(say("new file: it is not there yet, and opens empty"));
    // Both whole sentences are messages of their own, so each can be translated freely.
    out->Head.push_back(p.FolderExists ? say("its folder is there") : say("its folder is not there either"));
    add_read_only(p, out);
}

void list_lines(const EntryPreview& p, PreviewText* out) {
    const ListPreview& list = p.List;
    // Count covers every file that opens, even those whose names the limit kept out of Paths.
    out->Head.push_back(list.Count == 0 ? say("no file matches: nothing opens")
                                        : sayf("%u files open", static_cast<unsigned>(list.Count)));
    add_read_only(p, out);
    if (list.LeftOut > 0) {
        out->Head.push_back(sayf("%u names left out: DOS cannot hold them, or they are past KOB's %u KB host area",
                                 static_cast<unsigned>(list.LeftOut), static_cast<unsigned>(kLinkListAreaBytes / 1024)));
    }
    // Unread names the folder that could not be read, with errno in Error; empty means there was
    // none.
    if (!list.Unread.empty()) {
        out->Head.push_back(sayf("cannot read the folder %s: %s", shown_text(list.Unread).c_str(), strerror(list.Error)));
    }
    for (const std::string& path : list.Paths) out->Body.push_back(shown_text(path));
    // With Count 3 and two paths kept, the last line says 1 more. The test also keeps the unsigned
    // subtraction from wrapping.
    if (list.Count > list.Paths.size()) {
        out->Body.push_back(sayf("… and %u more", static_cast<unsigned>(list.Count - list.Paths.size())));
    }
}

void folder_as_file_lines(const EntryPreview& p, PreviewText* out) {
    out->Head.push_back(shown_text(p.LocalPath));
    out->Head.push_back(say("a folder, named without its closing \\: nothing opens; end the path with \\ to open its files"));
}

void not_regular_lines(const EntryPreview& p, PreviewText* out) {
    // The path is joined outside the format, so only the words after it pass through the catalog
    // and the locale's encoding.
    out->Head.push_back(shown_text(p.LocalPath) + sayf(": %s; it is not opened", p.Fault.c_str()));
}

void unmapped_lines(const EntryPreview& p, PreviewText* out) {
    out->Head.push_back(sayf("drive %c: is not mapped: nothing opens", p.Drive));
}

void unresolved_lines(const EntryPreview&, PreviewText* out) {
    out->Head.push_back(say("names no file kob-host can reach (a name on the way is a file, or has no UTF-8 form): nothing opens"));
}

void too_long_lines(const EntryPreview&, PreviewText* out) {
    out->Head.push_back(sayf("the folder's path with *.* is longer than %u bytes: nothing opens",
                             static_cast<unsigned>(kHostPathMax)));
}

void nothing_lines(const EntryPreview&, PreviewText* out) {
    out->Head.push_back(say("the path is empty once its date macros are filled in: nothing opens"));
}

// The lines each kind of preview adds after the path as it is opened.
struct KindLines {
    PreviewKind Kind;
    // One signature for every kind, which is why some of these functions take a preview they do
    // not use.
    void (*Add)(const EntryPreview& p, PreviewText* out);
};
// PreviewKind::Cancelled has no row, so such a preview shows its DOS path alone. A new kind needs
// a row here to say more than that.
constexpr KindLines kKindLines[] = {
    {.Kind = PreviewKind::Nothing, .Add = nothing_lines},
    {.Kind = PreviewKind::Unmapped, .Add = unmapped_lines},
    {.Kind = PreviewKind::Unresolved, .Add = unresolved_lines},
    {.Kind = PreviewKind::File, .Add = file_lines},
    {.Kind = PreviewKind::NewFile, .Add = new_file_lines},
    {.Kind = PreviewKind::FolderAsFile, .Add = folder_as_file_lines},
    {.Kind = PreviewKind::NotRegular, .Add = not_regular_lines},
    {.Kind = PreviewKind::List, .Add = list_lines},
    {.Kind = PreviewKind::TooLong, .Add = too_long_lines},
};

}  // namespace

PreviewText preview_text(const EntryPreview& preview) {
    PreviewText out;
    // DosPath holds CP932 bytes, so it needs its own escaping function; local paths go through
    // shown_text.
    out.Head.push_back(shown_cp932_text(preview.DosPath));
    for (const KindLines& row : kKindLines) {
        if (row.Kind == preview.Kind) row.Add(preview, &out);
    }
    return out;
}

std::string preview_pending_text() { return say("looking…"); }
