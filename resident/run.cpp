#include "resident/run.h"

#include "platform/dos/int21_dos.h"
#include "platform/platform.h"
#include "protocol/bytes.h"
#include "resident/disk.h"

extern "C" uint32_t dos_exec(uint16_t path, uint16_t block);

namespace {

// The PSP's word that holds the environment's segment.
constexpr uint16_t kEnvironmentSegment = 0x2C;
// A path DOS takes: 128 bytes with the NUL, and room for the extension tried.
constexpr uint16_t kPathBytes = 132;
constexpr uint16_t kValueBytes = 256;
constexpr uint8_t kDosAttributes = 0x43;
constexpr uint8_t kDosParseName = 0x29;  // AL = 1: skip leading separators
constexpr uint8_t kDosExitCode = 0x4D;   // AL = the last child's exit code
constexpr uint8_t kDosQualify = 0x60;    // DS:SI = a path; ES:DI = its full form, 128 bytes
constexpr uint16_t kFolderAttribute = 0x10;
constexpr uint16_t kFcbBytes = 37;
constexpr uint32_t kExecFailed = 0x10000;
constexpr uint16_t kDosFileNotFound = 2;
constexpr uint16_t kDosPathNotFound = 3;
constexpr char kDefaultEditor[] = "EDIT";
// MS-DOS's EDIT takes one file before DOS 7, several from it on.
constexpr uint8_t kSeveralFilesEditVersion = 7;
constexpr uint8_t kDosVersion = 0x30;  // AL = the major version
constexpr const char* kExtensions[] = {".COM", ".EXE"};

// DOS's parameter block of EXEC, as words.
struct ExecBlock {
    uint16_t Environment;  // 0: a copy of KOBHOST's
    uint16_t TailOffset, TailSegment;
    uint16_t Fcb1Offset, Fcb1Segment;
    uint16_t Fcb2Offset, Fcb2Segment;
};

char Found[kPathBytes];
char Tail[kTailTextBytes + 2];  // the count byte, the text and the CR
uint8_t Fcb1[kFcbBytes];
uint8_t Fcb2[kFcbBytes];
ExecBlock Block;

// Where the value of the environment variable name ("NAME=") starts, and
// its length; false when it is not set.
bool find_variable(const char* name, FarPtr* value, uint16_t* value_length) {
    uint16_t segment;
    platform_far_read_word(FarPtr{dos_segment(), kEnvironmentSegment}, &segment);
    uint16_t length = static_cast<uint16_t>(text_length(name));
    for (uint16_t at = 0; segment != 0 && dos_far_byte(segment, at) != 0;) {
        bool match = true;
        for (uint16_t i = 0; i < length && match; ++i)
            match = dos_far_byte(segment, at + i) == static_cast<uint8_t>(name[i]);
        uint16_t end = at;
        while (dos_far_byte(segment, end) != 0) ++end;
        if (match) {
            *value = FarPtr{segment, static_cast<uint16_t>(at + length)};
            *value_length = static_cast<uint16_t>(end - at - length);
            return true;
        }
        at = static_cast<uint16_t>(end + 1);
    }
    return false;
}

enum class Variable : uint8_t { Unset, Set, TooLong };

// The value of the environment variable name ("NAME="), copied into out
// when it fits.
Variable environment(const char* name, char* out, uint16_t capacity) {
    FarPtr value;
    uint16_t length;
    if (!find_variable(name, &value, &length)) return Variable::Unset;
    return platform_far_copy_text(out, capacity, value) >= 0 ? Variable::Set : Variable::TooLong;
}

bool is_file(const char* path) {
    DosRegs regs = dos_regs(kDosAttributes, 0);
    regs.DX = near_offset(path);
    dos_int21(&regs);
    return regs.Carry == 0 && (regs.CX & kFolderAttribute) == 0;
}

// The part of name after its folder and drive.
const char* base_name(const char* name) {
    const char* base = name;
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p == '\\' || *p == ':' || *p == '/') base = p + 1;
    }
    return base;
}

// Tries folder (n bytes; none when 0) and name, with each extension where
// name has none, into Found.
bool try_in(const char* folder, uint16_t n, const char* name) {
    bool has_extension = bytes_find(base_name(name), '.', text_length(base_name(name))) != nullptr;
    for (const char* extension : kExtensions) {
        const char* add = has_extension ? "" : extension;
        bool slash = n > 0 && folder[n - 1] != '\\' && folder[n - 1] != ':';
        if (n + 1 + text_length(name) + text_length(add) + 1 > sizeof Found) return false;
        bytes_copy(Found, folder, n);
        platform_format(Found + n, static_cast<uint16_t>(sizeof Found - n), "%s%s%s",
                        slash ? "\\" : "", name, add);
        if (is_file(Found)) return true;
        if (has_extension) return false;
    }
    return false;
}

// Finds the program's file into Found.
// Makes Found a full path, as DOS's command interpreter passes a program:
// the program finds its own files beside it (KOB its definition file)
// whatever drive it selects later. Found stays as it is on a DOS before 3.
void qualify_found() {
    char full[kPathBytes];
    DosRegs regs = dos_regs(kDosQualify);
    regs.SI = near_offset(Found);
    regs.DI = near_offset(full);
    dos_int21(&regs);
    if (regs.Carry == 0) bytes_copy(Found, full, text_length(full) + 1);
}

// Tries each folder of PATH in turn, read from the environment itself, so
// that a PATH of any length is searched in full. A folder too long for a
// path DOS takes is passed over.
bool find_on_path(const char* name) {
    FarPtr value;
    uint16_t length;
    if (!find_variable("PATH=", &value, &length)) return false;
    char folder[kPathBytes];
    uint16_t n = 0;
    for (uint16_t i = 0; i <= length; ++i) {
        char c = i < length ? static_cast<char>(dos_far_byte(value.Segment, value.Offset + i)) : ';';
        if (c != ';') {
            if (n < sizeof folder) folder[n] = c;
            ++n;
            continue;
        }
        if (n > 0 && n < sizeof folder && try_in(folder, n, name)) return true;
        n = 0;
    }
    return false;
}

bool find_program(const char* name) {
    if (try_in("", 0, name)) {
        qualify_found();
        return true;
    }
    return base_name(name) == name && find_on_path(name);
}

void parse_fcb(DosRegs* regs, uint8_t* fcb) {
    regs->AX = (kDosParseName << 8) | 1;
    regs->DI = near_offset(fcb);
    dos_int21(regs);
}

}  // namespace

int run_program(const char* program, const char* tail, int* code) {
    *code = 0;
    if (!find_program(program)) {
        platform_print(kStandardError, "KOBHOST: cannot find %s\r\n", program);
        return kRunNotFound;
    }
    uint16_t length = static_cast<uint16_t>(text_length(tail));
    if (length > kTailTextBytes) length = kTailTextBytes;
    Tail[0] = static_cast<char>(length);
    bytes_copy(Tail + 1, tail, length);
    Tail[length + 1] = '\r';
    // The FCBs a program of DOS 1 reads its first two names from.
    DosRegs parse = dos_regs(0);
    parse.SI = near_offset(Tail + 1);
    parse_fcb(&parse, Fcb1);
    parse_fcb(&parse, Fcb2);
    uint16_t own = dos_segment();
    Block = ExecBlock{.Environment = 0,
                      .TailOffset = near_offset(Tail),
                      .TailSegment = own,
                      .Fcb1Offset = near_offset(Fcb1),
                      .Fcb1Segment = own,
                      .Fcb2Offset = near_offset(Fcb2),
                      .Fcb2Segment = own};
    uint32_t failed = dos_exec(near_offset(Found), near_offset(&Block));
    if (failed != 0) {
        uint16_t error = static_cast<uint16_t>(failed - kExecFailed);
        platform_print(kStandardError, "KOBHOST: cannot run %s (DOS error %d)\r\n", Found,
                       static_cast<int>(error));
        return error == kDosFileNotFound || error == kDosPathNotFound ? kRunNotFound
                                                                      : kRunNotRunnable;
    }
    DosRegs exit = dos_regs(kDosExitCode);
    dos_int21(&exit);
    *code = exit.AX & 0xFF;
    return 0;
}

namespace {

uint8_t dos_major_version() {
    DosRegs regs = dos_regs(kDosVersion);
    dos_int21(&regs);
    return static_cast<uint8_t>(regs.AX & 0xFF);
}

// Starts the editor once with tail; returns run_program's result, after a
// line that names the variable to set when the editor is not found.
int start_editor(const char* editor, const char* tail) {
    int code;
    int failed = run_program(editor, tail, &code);
    if (failed == kRunNotFound)
        platform_print(kStandardError, "KOBHOST: set EDITOR to the editor to use (%s when unset)\r\n",
                       kDefaultEditor);
    return failed;
}

}  // namespace

int run_editor() {
    uint16_t count = disk_opened_count();
    if (count == 0) return 0;
    char value[kValueBytes];
    // An editor of the person's own takes several files, as the editors
    // EDITOR names usually do; DOS's EDIT does from DOS 7 on.
    bool several = true;
    Variable editor = environment("EDITOR=", value, sizeof value);
    if (editor == Variable::TooLong) {
        platform_print(kStandardError, "KOBHOST: EDITOR is longer than %d bytes\r\n",
                       static_cast<int>(kValueBytes - 1));
        return kRunNotRunnable;
    }
    if (editor == Variable::Unset || value[0] == '\0') {
        bytes_copy(value, kDefaultEditor, sizeof kDefaultEditor);
        several = dos_major_version() >= kSeveralFilesEditVersion;
    }
    // The first word is the editor, the rest its own arguments.
    char* args = value;
    while (*args != '\0' && *args != ' ') ++args;
    if (*args == ' ') *args++ = '\0';
    uint16_t args_length = static_cast<uint16_t>(text_length(args));
    char tail[kTailTextBytes + 1];
    // The tail: " ARGS" when there are any, then " PATH" for each file.
    uint16_t lead = static_cast<uint16_t>(args_length > 0 ? args_length + 1 : 0);
    uint16_t all = lead;
    for (uint16_t i = 0; i < count; ++i)
        all = static_cast<uint16_t>(all + 1 + text_length(disk_opened_path(i)));
    if (several && all <= kTailTextBytes) {
        uint16_t at = static_cast<uint16_t>(
            platform_format(tail, sizeof tail, "%s%s", args_length > 0 ? " " : "", args));
        for (uint16_t i = 0; i < count; ++i) {
            at = static_cast<uint16_t>(at + platform_format(tail + at,
                                                            static_cast<uint16_t>(sizeof tail - at),
                                                            " %s", disk_opened_path(i)));
        }
        return start_editor(value, tail);
    }
    // The files that fit are still edited; the exit code tells of the rest.
    int result = 0;
    for (uint16_t i = 0; i < count; ++i) {
        const char* path = disk_opened_path(i);
        if (lead + 1 + text_length(path) > kTailTextBytes) {
            platform_print(kStandardError,
                           "KOBHOST: the editor's command line for %s is longer than %d bytes\r\n",
                           path, static_cast<int>(kTailTextBytes));
            result = kRunNotRunnable;
            continue;
        }
        platform_format(tail, sizeof tail, "%s%s %s", args_length > 0 ? " " : "", args, path);
        int failed = start_editor(value, tail);
        if (failed != 0) return failed;
    }
    return result;
}
