// KOBHOST's script: the answers of the person at the keyboard, loaded at
// install, in kob-host's script format.
//
//   menu RESULT [CURSOR]   host_menu answers RESULT, and CURSOR (default:
//                          the cursor it was given)
//   open RESULT            host_open answers RESULT
//   list [NAME ...]        host_file_list answers these names
//
// One answer a line, queued per kind and used in order. A word that begins
// with '#' starts a comment; blank lines are ignored; a number lies from
// -32768 to 65535. The bytes are taken as they are: on DOS the script is in
// the code page of the machine, CP932, like the names KOB passes.
//
// The queues are fixed tables in the resident program, so a script that does
// not fit them is refused at install rather than cut.

#ifndef KOB_RESIDENT_SCRIPT_H_
#define KOB_RESIDENT_SCRIPT_H_

#include <stdint.h>

// The script file, read whole at install.
inline constexpr uint16_t kScriptFileBytes = 8192;
// Answers of each kind the queues hold.
inline constexpr uint16_t kMaxScriptMenus = 256;
inline constexpr uint16_t kMaxScriptOpens = 256;
inline constexpr uint16_t kMaxScriptLists = 64;
// The names of all lists, each with its NUL: they fit the script file.
inline constexpr uint16_t kScriptNameBytes = kScriptFileBytes;
// The names one list answers: their far pointers are built in one table.
inline constexpr uint16_t kMaxListNames = 512;

// A menu answer.
struct QueuedMenu {
    int16_t Result;
    int16_t Cursor;
    bool HasCursor;  // false: answer the cursor the host was given
};

// A list answer: Count names, one after another from Names[First].
struct QueuedList {
    uint16_t First;
    uint16_t Count;
};

// The queues; each kind is used from its Next on.
struct ScriptQueues {
    QueuedMenu Menus[kMaxScriptMenus];
    uint16_t MenuCount, MenuNext;
    int16_t Opens[kMaxScriptOpens];
    uint16_t OpenCount, OpenNext;
    QueuedList Lists[kMaxScriptLists];
    uint16_t ListCount, ListNext;
    char Names[kScriptNameBytes];
    uint16_t NamesUsed;
};

// The script the resident host answers from; empty at load.
extern ScriptQueues Answers;

// Parses length bytes of script text into Answers. Returns 0, or the number
// of the first bad line with the reason in *why. The text may lie in
// Answers.Names itself (KOBHOST reads the file there, so that it needs no
// second buffer of the file's size): a list's names are moved down to the
// front as they are taken, never past a byte not yet read.
// REQUIRES: length < kScriptFileBytes.
uint16_t script_parse(const char* text, uint16_t length, const char** why);

#endif  // KOB_RESIDENT_SCRIPT_H_
