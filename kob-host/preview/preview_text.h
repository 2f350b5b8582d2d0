// The preview in words: the lines a pane shows for an entry.
//
// A preview's fields (preview/entry_preview.h) become lines in the person's
// language (UTF-8, through the catalog), each name in them escaped as
// messages are. The head says what Enter opens: the path as it is opened,
// today's name of a date-macro entry, where it lies, what it is; the body
// holds a file's first lines or a list's files. The view only lays them out.

#ifndef KOB_KOB_HOST_PREVIEW_PREVIEW_TEXT_H_
#define KOB_KOB_HOST_PREVIEW_PREVIEW_TEXT_H_

#include <string>
#include <vector>

#include "kob-host/preview/entry_preview.h"

// The lines of one preview, UTF-8.
struct PreviewText {
    std::vector<std::string> Head;  // what Enter opens, in a few lines
    std::vector<std::string> Body;  // a file's first lines, or a list's files and how many more
};

// The lines for preview.
// REQUIRES: start_messages has run (records/language.h).
PreviewText preview_text(const EntryPreview& preview);

// The line the pane shows while the preview of an entry is being made.
std::string preview_pending_text();

#endif  // KOB_KOB_HOST_PREVIEW_PREVIEW_TEXT_H_
