// KOBHOST.COM: the resident host for testing KOB.COM under DOS.
//
//   KOBHOST [/S SCRIPT] [/V X.YY] [/A] [/L LOG]   install
//   KOBHOST /U                                   flush and close the log, unload
//   KOBHOST [/S SCRIPT] [/V X.YY] [/A] [/L LOG] /R PROGRAM [ARGUMENTS]
//                                                install, run PROGRAM, unload
//
// At install it loads the script (kob-host's format), creates the log
// (KOBHOST.LOG unless /L names another), hooks INT 21h and stays resident.
// Exit codes: 0 done; 1 already resident, not resident, or cannot unload;
// 125 a bad option or script, or a file that cannot be read or created.
//
// /R, the host for a person, installs the same way but stays only while
// PROGRAM runs (everything after its name is PROGRAM's command tail), and
// writes a log only when /L names one. Without /S it answers from the screen
// and the disk; when PROGRAM has ended it unhooks and hands the files PROGRAM
// opened to the editor (run.h). It exits with PROGRAM's code, or 127 or 126
// when PROGRAM or the editor cannot be started.

#include "platform/dos/int21_dos.h"
#include "platform/platform.h"
#include "protocol/ascii.h"
#include "protocol/bytes.h"
#include "protocol/host_protocol.h"
#include "protocol/resident_log.h"
#include "resident/disk.h"
#include "resident/resident.h"
#include "resident/run.h"
#include "resident/screen.h"
#include "resident/script.h"

extern "C" char __program_paragraphs[];
// The paragraphs below the script's tables: what KOBHOST /R keeps without a
// script (kobhost_com.ld).
extern "C" char __resident_paragraphs[];

namespace {

constexpr int kExitDone = 0;
constexpr int kExitRefused = 1;
constexpr int kExitUsage = 125;

constexpr uint8_t kDosVector = 0x21;
constexpr uint8_t kDosResize = 0x4A;  // ES = the block, BX = the paragraphs it keeps

// The PSP's command tail: a count byte at 80h, the text from 81h.
constexpr uint16_t kTailCount = 0x80;
constexpr uint16_t kTailText = 0x81;
// The PSP's word that holds the environment's segment.
constexpr uint16_t kEnvironmentSegment = 0x2C;
// A command tail holds at most 127 bytes, and a file name on DOS fewer.
constexpr uint16_t kTailBytes = 128;
constexpr uint16_t kDecimal = 10;
constexpr uint16_t kMaxMajor = 255;
constexpr uint16_t kMinorDigits = 2;

constexpr char kDefaultLog[] = "KOBHOST.LOG";
constexpr char kFontName[] = "KOBFONT.FNT";
// A path DOS takes, with its NUL.
constexpr uint16_t kFontPathBytes = 128;
// An environment lies in one segment.
constexpr uint16_t kEnvironmentLimit = 0xFFF0;
// The first line as it always was; the run for a person after it.
constexpr char kUsage[] =
    "usage: KOBHOST [/S SCRIPT] [/V X.YY] [/A] [/L LOG] | KOBHOST /U\r\n"
    "       KOBHOST [/S SCRIPT] [/V X.YY] [/A] [/L LOG] [/E] [/T] /R PROGRAM [ARGUMENTS]\r\n";
// What /? says besides.
constexpr char kUsageMore[] =
    "  /S SCRIPT  answer from SCRIPT (kob-host's format), not from the screen\r\n"
    "  /V X.YY    the host version to report\r\n"
    "  /A         leave the installation check unanswered\r\n"
    "  /L LOG     write the calls to LOG (KOBHOST.LOG when installing)\r\n"
    "  /U         flush and close the log, and unload\r\n"
    "  /R         run PROGRAM under the host, then EDITOR (EDIT when unset)\r\n"
    "             on the files it opened\r\n"
    "  /E         show KOB's messages in English\r\n"
    "  /T         keep the text mode (no Japanese font of KOBHOST's own)\r\n"
    "  /?         show this help\r\n";

struct Options {
    const char* ScriptPath;
    const char* LogPath;
    uint16_t HostVersion;
    bool Absent;
    bool Unload;
    bool Help;  // /?: the usage, and nothing else
    ScreenChoice Screen;
    const char* Program;  // /R: the program to run, and its command tail
    const char* Arguments;
};

char Tail[kTailBytes];
char FontPath[kFontPathBytes];
char RawTail[kTailBytes];  // the tail as it was given, for /R's program

uint8_t psp_byte(uint16_t offset) {
    uint16_t word;
    platform_far_read_word(FarPtr{dos_segment(), offset}, &word);
    return static_cast<uint8_t>(word & 0xFF);
}

// Copies the command tail into Tail with a NUL after every word, and
// returns the number of bytes.
uint16_t read_tail() {
    uint16_t length = psp_byte(kTailCount);
    if (length >= kTailBytes) length = kTailBytes - 1;
    for (uint16_t i = 0; i < length; ++i) {
        char c = static_cast<char>(psp_byte(kTailText + i));
        Tail[i] = c == ' ' || c == '\t' || c == '\r' ? '\0' : c;
        RawTail[i] = c == '\r' ? '\0' : c;
    }
    Tail[length] = RawTail[length] = '\0';
    return length;
}

// Reads "X.YY" into a version of 100 x X + YY.
bool parse_version(const char* text, uint16_t* out) {
    uint16_t major = 0;
    const char* p = text;
    for (; *p >= '0' && *p <= '9' && major <= kMaxMajor; ++p) major = major * kDecimal + (*p - '0');
    if (p == text || *p != '.' || major > kMaxMajor) return false;
    ++p;
    uint16_t minor = 0;
    for (uint16_t i = 0; i < kMinorDigits; ++i, ++p) {
        if (*p < '0' || *p > '9') return false;
        minor = minor * kDecimal + (*p - '0');
    }
    if (*p != '\0') return false;
    *out = host_version(static_cast<uint8_t>(major), static_cast<uint8_t>(minor));
    return true;
}

// Parses the words of Tail. Returns false after printing why.
bool parse_options(uint16_t length, Options* out) {
    *out = Options{.ScriptPath = nullptr, .LogPath = nullptr, .HostVersion = kStandInHostVersion,
                   .Absent = false, .Unload = false, .Help = false, .Screen = {.English = false, .TextOnly = false, .FontPath = nullptr}, .Program = nullptr, .Arguments = nullptr};
    for (uint16_t i = 0; i < length; ++i) {
        if (Tail[i] == '\0') continue;
        const char* word = Tail + i;
        i = static_cast<uint16_t>(i + text_length(word));
        const char* value = nullptr;
        char option = word[0] == '/' && word[1] != '\0' && word[2] == '\0' ? ascii_upper(word[1]) : '\0';
        if (option == 'S' || option == 'L' || option == 'V' || option == 'R') {
            while (i < length && Tail[i] == '\0') ++i;
            value = i < length ? Tail + i : nullptr;
            if (value == nullptr) option = '\0';
            else i = static_cast<uint16_t>(i + text_length(value));
        }
        if (option == 'R') {
            out->Program = value;
            out->Arguments = RawTail + i;
            return true;
        }
        if (option == 'S') out->ScriptPath = value;
        else if (option == 'L') out->LogPath = value;
        else if (option == 'V' && parse_version(value, &out->HostVersion)) continue;
        else if (option == 'A') out->Absent = true;
        else if (option == 'U') out->Unload = true;
        else if (option == '?') out->Help = true;
        else if (option == 'E') out->Screen.English = true;
        else if (option == 'T') out->Screen.TextOnly = true;
        else {
            platform_print(kStandardError, "KOBHOST: bad option '%s'\r\n%s", word, kUsage);
            return false;
        }
    }
    return true;
}

// Asks the resident KOBHOST, if there is one, for a private call. Returns
// its segment, or 0 when none answers.
uint16_t resident_call(uint16_t which) {
    DosRegs regs = dos_regs(0);
    regs.AX = kPrivateFunction;
    regs.BX = which;
    dos_int21(&regs);
    return regs.AX == kPrivateMark ? regs.ES : 0;
}

// Reads the script file into Answers. Returns false after printing why.
bool load_script(const char* path) {
    DosRegs open = dos_regs(kDosOpenFile, 0);
    open.DX = near_offset(path);
    dos_int21(&open);
    if (open.Carry != 0) {
        platform_print(kStandardError, "KOBHOST: cannot open script %s\r\n", path);
        return false;
    }
    DosRegs read = dos_regs(kDosReadFile);
    read.BX = open.AX;
    read.CX = kScriptFileBytes;
    read.DX = near_offset(Answers.Names);  // parsed where it lies (script.h)
    dos_int21(&read);
    DosRegs close = dos_regs(kDosCloseFile);
    close.BX = open.AX;
    dos_int21(&close);
    if (read.Carry != 0 || read.AX == kScriptFileBytes) {
        platform_print(kStandardError, "KOBHOST: cannot read script %s (at most %d bytes)\r\n", path,
                       static_cast<int>(kScriptFileBytes - 1));
        return false;
    }
    const char* why = nullptr;
    uint16_t line = script_parse(Answers.Names, read.AX, &why);
    if (line == 0) return true;
    platform_print(kStandardError, "KOBHOST: %s:%d: %s\r\n", path, static_cast<int>(line), why);
    return false;
}

bool create_log(const char* path) {
    DosRegs create = dos_regs(kDosCreateFile);
    create.DX = near_offset(path);
    dos_int21(&create);
    if (create.Carry != 0) {
        platform_print(kStandardError, "KOBHOST: cannot create log %s\r\n", path);
        return false;
    }
    Resident.LogHandle = create.AX;
    Resident.LogOpen = true;
    if (resident_write_log_header() == 0) return true;
    platform_print(kStandardError, "KOBHOST: cannot write log %s\r\n", path);
    resident_close_log();
    return false;
}

uint32_t get_dos_vector() {
    DosRegs regs = dos_regs(kDosGetVector, kDosVector);
    dos_int21(&regs);
    return (uint32_t{regs.ES} << 16) | regs.BX;
}

void set_dos_vector(uint32_t vector) {
    DosRegs regs = dos_regs(kDosSetVector, kDosVector);
    regs.DS = static_cast<uint16_t>(vector >> 16);
    regs.DX = static_cast<uint16_t>(vector & 0xFFFF);
    dos_int21(&regs);
}

void release(uint16_t segment) {
    DosRegs regs = dos_regs(kDosRelease);
    regs.ES = segment;
    dos_int21(&regs);
}

uint32_t own_entry() {
    return (uint32_t{dos_segment()} << 16) | near_offset(reinterpret_cast<const void*>(kobhost_int21_entry));
}

// Refuses a second host, loads the script and creates the log, as options
// ask. Returns 0, or the exit code after printing why not.
int set_up(const Options& options, const char* log) {
    if (resident_call(kPrivateIdentify) != 0) {
        platform_print(kStandardError, "KOBHOST: already resident\r\n");
        return kExitRefused;
    }
    if (options.ScriptPath != nullptr && !load_script(options.ScriptPath)) return kExitUsage;
    Resident.HostVersion = options.HostVersion;
    Resident.Absent = options.Absent;
    return log == nullptr || create_log(log) ? kExitDone : kExitUsage;
}

// Ends KOBHOST with code and keeps it in memory, its hook in place.
void stay_resident(uint8_t code) {
    DosRegs stay = dos_regs(kDosStayResident, code);
    stay.DX = near_offset(__program_paragraphs);
    dos_int21(&stay);
}

int install(const Options& options) {
    int refused = set_up(options, options.LogPath != nullptr ? options.LogPath : kDefaultLog);
    if (refused != 0) return refused;
    kobhost_old_int21 = get_dos_vector();
    set_dos_vector(own_entry());
    uint16_t environment;
    platform_far_read_word(FarPtr{dos_segment(), kEnvironmentSegment}, &environment);
    if (environment != 0) release(environment);
    stay_resident(kExitDone);
    return kExitRefused;  // not reached: DOS keeps the program and returns to its parent
}

// Shrinks KOBHOST's block to its resident part: the script's tables past it
// are never touched again.
void give_back_script_tables() {
    DosRegs shrink = dos_regs(kDosResize);
    shrink.ES = dos_segment();
    shrink.BX = near_offset(__resident_paragraphs);
    dos_int21(&shrink);
}

// The path of KOBHOST's font, KOBFONT.FNT beside KOBHOST.COM: the program's
// path follows the environment's variables (after their empty string and a
// count word, from DOS 3 on). Null when it cannot be told.
const char* font_path() {
    uint16_t segment;
    platform_far_read_word(FarPtr{dos_segment(), kEnvironmentSegment}, &segment);
    if (segment == 0) return nullptr;
    uint16_t at = 0;
    while (at < kEnvironmentLimit && (dos_far_byte(segment, at) != 0 || dos_far_byte(segment, at + 1) != 0)) ++at;
    at = static_cast<uint16_t>(at + 2 + sizeof(uint16_t));  // the two NULs and the count
    int16_t n = platform_far_copy_text(FontPath, sizeof FontPath, FarPtr{segment, at});
    if (at >= kEnvironmentLimit || n <= 0) return nullptr;
    uint16_t base = static_cast<uint16_t>(n);
    while (base > 0 && FontPath[base - 1] != '\\' && FontPath[base - 1] != ':') --base;
    if (base + sizeof kFontName > sizeof FontPath) return nullptr;
    bytes_copy(FontPath + base, kFontName, sizeof kFontName);
    return FontPath;
}

int run(const Options& options) {
    int refused = set_up(options, options.LogPath);
    if (refused != 0) return refused;
    Resident.Person = options.ScriptPath == nullptr;
    if (Resident.Person) give_back_script_tables();
    ScreenChoice screen = options.Screen;
    screen.FontPath = font_path();
    if (Resident.Person && !(screen_reserve(screen) && disk_reserve())) {
        platform_print(kStandardError, "KOBHOST: not enough memory\r\n");
        resident_close_log();
        return kExitUsage;
    }
    kobhost_old_int21 = get_dos_vector();
    set_dos_vector(own_entry());
    int code = 0;
    int failed = run_program(options.Program, options.Arguments, &code);
    resident_close_log();
    if (get_dos_vector() != own_entry()) {
        // PROGRAM left a resident program that hooked INT 21h after KOBHOST:
        // unhooking would cut it off, and leaving would free the hook it calls.
        platform_print(kStandardError, "KOBHOST: INT 21h was hooked after it; KOBHOST stays resident\r\n");
        stay_resident(static_cast<uint8_t>(failed != 0 ? failed : code));
    }
    set_dos_vector(kobhost_old_int21);
    if (failed != 0) return failed;
    int editor = Resident.Person ? run_editor() : 0;
    return editor != 0 ? editor : code;
}

int unload() {
    uint16_t segment = resident_call(kPrivateIdentify);
    if (segment == 0) {
        platform_print(kStandardError, "KOBHOST: not resident\r\n");
        return kExitRefused;
    }
    // The resident copy is this same program: its entry and its saved vector
    // lie at the offsets they have here.
    uint32_t entry = (uint32_t{segment} << 16) | (own_entry() & 0xFFFF);
    if (get_dos_vector() != entry) {
        platform_print(kStandardError, "KOBHOST: cannot unload, INT 21h was hooked after it\r\n");
        return kExitRefused;
    }
    uint16_t old_offset, old_segment;
    uint16_t at = near_offset(&kobhost_old_int21);
    platform_far_read_word(FarPtr{segment, at}, &old_offset);
    platform_far_read_word(FarPtr{segment, static_cast<uint16_t>(at + 2)}, &old_segment);
    resident_call(kPrivateCloseLog);
    set_dos_vector((uint32_t{old_segment} << 16) | old_offset);
    release(segment);
    return kExitDone;
}

}  // namespace

extern "C" int dos_main() {
    Options options;
    if (!parse_options(read_tail(), &options)) return kExitUsage;
    if (options.Help) {
        platform_print(kStandardOutput, "%s%s", kUsage, kUsageMore);
        return kExitDone;
    }
    if (options.Unload) return unload();
    return options.Program != nullptr ? run(options) : install(options);
}
