// WorkBuffers: the fixed buffers that lines, paths and messages pass through.
//
// Each holds NUL-terminated CP932 text for the length of one operation, except
// DefinitionPath, which the driver writes at start-up and everyone after it
// only reads. A function that is handed the buffers may overwrite any of them
// but DefinitionPath. The storage is the driver's (static, for DOS).

#ifndef KOB_BASE_WORK_BUFFERS_H_
#define KOB_BASE_WORK_BUFFERS_H_

#include "base/limits.h"

struct WorkBuffers {
    // The definition file's path, beside the program.
    char DefinitionPath[kDefinitionPathSize];
    // A definition-file line: one longer than a record, kept while the rest
    // of it is read past, or a directive line being judged; or the message
    // that the file cannot be read.
    char LineBuffer[kLineBufferSize];
    // The comment of the line last read, when it could not be left in place.
    char CommentText[kCommentTextSize];
    // An entry's path as the menu text holds it, before its date macros are
    // expanded into EntryPath.
    char ItemPath[kEntryPathSize];
    // The path being opened.
    char EntryPath[kEntryPathSize];
    // A message formatted for the host.
    char TextBuffer[kTextBufferSize];
};

#endif  // KOB_BASE_WORK_BUFFERS_H_
