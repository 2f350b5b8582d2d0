/*
 * Turns the command line into an Options and makes the texts of --help and --version.
 * parse_options walks the words in order, and parse_one looks each option up in kOptions, fetches
 * its value if it takes one, and calls the row's setter, which checks the value and stores it. A
 * setter that refuses leaves its reason in why, and parse_one puts the option's name before it.
 * The same table supplies the option lines of --help. Setters store as they go, so after a failure
 * the Options may be partly filled.
 */
#include "kob-host/options.h"

#include <string.h>

#include <algorithm>
#include <string_view>

#include "kob-host/records/language.h"
#include "kob-host/records/quoted_word.h"
#include "kob_texts.h"
#include "protocol/ascii.h"

namespace {

// The drive counts select-drive may report: an AL that is not 0.
constexpr int kMaxDriveCount = 255;
// The parts of --host-version X.YY.
constexpr int kMaxMajorVersion = 255;
constexpr size_t kMinorDigits = 2;
constexpr int kMaxMinorVersion = 99;
// The most digits of a number in an option: enough for 255.
constexpr size_t kMaxOptionDigits = 3;
// The column at which --help starts each option's help.
constexpr size_t kHelpColumn = 22;

// Takes digits alone, with no sign or space. Leading zeros count towards the length: "007" is 7,
// but "0007" is refused. *out is written even when the value is over max, so callers may use it
// only after true.
bool parse_decimal(std::string_view text, int max, int* out) {
    // The length limit also keeps value from overflowing, as it can reach 999 at most.
    if (text.empty() || text.size() > kMaxOptionDigits) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    *out = value;
    return value <= max;
}

// The size is tested first because text may be empty, and text[0] would then lie outside it.
bool is_letter(std::string_view text) { return text.size() == 1 && ascii_is_letter(text[0]); }

// The setters share one signature so that kOptions can point to them. Those for plain strings
// accept any value, even an empty one from "--script=", and a repeated option replaces the earlier
// value; whether the file exists is not looked at here.
bool set_script(const std::string& v, Options* o, std::string*) {
    o->ScriptPath = v;
    return true;
}

bool set_transcript(const std::string& v, Options* o, std::string*) {
    o->TranscriptPath = v;
    return true;
}

bool set_dos_log(const std::string& v, Options* o, std::string*) {
    o->DosLogPath = v;
    return true;
}

// The clash with --definition is left to parse_options, since the other option may still follow.
bool set_argument_zero(const std::string& v, Options* o, std::string*) {
    o->ArgumentZero = v;
    return true;
}

bool set_definition(const std::string& v, Options* o, std::string*) {
    o->DefinitionPath = v;
    return true;
}

bool set_host_version(const std::string& v, Options* o, std::string* why) {
    size_t dot = v.find('.');
    int major = 0, minor = 0;
    // The test for a missing dot has to come first. With npos the length sum wraps round: "35"
    // would give 2 digits, pass, and be read as 35.35. For "1.35" the dot is at 1 and 4 - 1 - 1 =
    // 2. "1.2.34" leaves four characters after the first dot and is refused.
    if (dot == std::string::npos || v.size() - dot - 1 != kMinorDigits ||
        !parse_decimal(std::string_view(v).substr(0, dot), kMaxMajorVersion, &major) ||
        !parse_decimal(std::string_view(v).substr(dot + 1), kMaxMinorVersion, &minor)) {
        *why = trf("%s is not a version X.YY (X from 0 to 255, YY two digits)", quoted_word(v).c_str());
        return false;
    }
    // Both casts keep the value, as the parts were held to 255 and 99 above.
    o->HostVersion = host_version(static_cast<uint8_t>(major), static_cast<uint8_t>(minor));
    return true;
}

bool set_absent(const std::string&, Options* o, std::string*) {
    o->Absent = true;
    return true;
}

bool add_drive(const std::string& v, Options* o, std::string* why) {
    // The shortest mapping that passes is like "C=/"; "C=" names no folder and is refused. The
    // size test also makes v[1] exist.
    if (v.size() < 3 || !is_letter(v.substr(0, 1)) || v[1] != '=') {
        *why = trf("%s is not L=DIR", quoted_word(v).c_str());
        return false;
    }
    // Kept whole and in the order given, as --drive may be repeated. Neither the folder nor a
    // letter given twice is checked here; run() hands the mappings to make_drive_map.
    o->Drives.Mappings.push_back(v);
    return true;
}

bool set_current(const std::string& v, Options* o, std::string* why) {
    // One trailing colon is dropped, so "c" and "C:" both choose drive C. A lone ":" leaves an
    // empty view, which is_letter refuses.
    std::string_view letter = std::string_view(v).substr(0, v.ends_with(':') ? v.size() - 1 : v.size());
    if (!is_letter(letter)) {
        *why = trf("%s is not a drive letter", quoted_word(v).c_str());
        return false;
    }
    o->Drives.Current = ascii_upper(letter[0]);
    return true;
}

bool set_drives(const std::string& v, Options* o, std::string* why) {
    int count = 0;
    // Zero parses well, so the lower bound needs its own test.
    if (!parse_decimal(v, kMaxDriveCount, &count) || count < 1) {
        *why = trf("%s is not a number from 1 to 255", quoted_word(v).c_str());
        return false;
    }
    o->Drives.Count = static_cast<uint16_t>(count);
    return true;
}

// --print and --print0 print the paths two ways: either may be repeated, but
// not both given, as the last would win unseen.
bool set_print_form(bool nul, Options* o, std::string* why) {
    // PrintNul counts only once Print is set: a first --print0 differs from the default false and
    // must still pass, while --print0 after --print is refused.
    if (o->Print && o->PrintNul != nul) {
        *why = tr("give --print or --print0, not both");
        return false;
    }
    o->Print = true;
    o->PrintNul = nul;
    return true;
}

bool set_print(const std::string&, Options* o, std::string* why) { return set_print_form(false, o, why); }

bool set_print0(const std::string&, Options* o, std::string* why) { return set_print_form(true, o, why); }

// --preview and --no-preview: the last one given stands, as a later option
// on the command line overrides an alias's.
bool set_preview(const std::string&, Options* o, std::string*) {
    o->Preview = true;
    return true;
}

bool set_no_preview(const std::string&, Options* o, std::string*) {
    o->Preview = false;
    return true;
}

// Only sets a flag, and parsing goes on: "--help --bogus" still fails on the second word, because
// main looks at Help after parse_options has succeeded.
bool set_help(const std::string&, Options* o, std::string*) {
    o->Help = true;
    return true;
}

bool set_version(const std::string&, Options* o, std::string*) {
    o->Version = true;
    return true;
}

// One option: Name is spelled without the "--", and Set is called with an empty value when Value
// is null.
struct OptionRow {
    const char* Name;
    const char* Value;  // the value's name in the usage; null: takes none
    const char* Help;
    bool (*Set)(const std::string& value, Options* out, std::string* why);
};

// The order of the rows is the order in which --help lists them. The table is a compile-time
// constant, so Help is translated only when option_help_lines passes it to tr. Defaults given in
// brackets are plain text and have to be kept in step with the real ones by hand.
constexpr OptionRow kOptions[] = {
    {.Name = "script", .Value = "FILE", .Help = N_("answer for the person at the keyboard from FILE (no terminal)"),
     .Set = set_script},
    {.Name = "transcript", .Value = "FILE", .Help = N_("append one JSON line per host call to FILE"),
     .Set = set_transcript},
    {.Name = "dos-log", .Value = "LOG",
     .Help = N_("write the transcript of KOBHOST.COM's LOG (to standard output without --transcript)"),
     .Set = set_dos_log},
    {.Name = "argv0", .Value = "NAME", .Help = N_("run PROGRAM under argument zero NAME (the path it was found at)"),
     .Set = set_argument_zero},
    {.Name = "definition", .Value = "FILE",
     .Help = N_("run PROGRAM on the definition file FILE, wherever it lies (UTF-8 is converted)"),
     .Set = set_definition},
    {.Name = "host-version", .Value = "X.YY", .Help = N_("the version the installation check reports (1.35)"),
     .Set = set_host_version},
    {.Name = "absent", .Value = nullptr, .Help = N_("leave the installation check unanswered"), .Set = set_absent},
    {.Name = "drive", .Value = "L=DIR",
     .Help = N_("drive L is the folder DIR (a leading ~/ is $HOME); may be repeated (C=/)"),
     .Set = add_drive},
    {.Name = "current", .Value = "L", .Help = N_("the current drive at start (the drive holding the working folder)"),
     .Set = set_current},
    {.Name = "drives", .Value = "N", .Help = N_("the drive count select-drive reports, 1-255 (past the last drive)"),
     .Set = set_drives},
    {.Name = "print", .Value = nullptr,
     .Help = N_("print the opened files' host paths, one a line, instead of editing them"),
     .Set = set_print},
    {.Name = "print0", .Value = nullptr, .Help = N_("the same, each path followed by a NUL (for xargs -0)"),
     .Set = set_print0},
    {.Name = "preview", .Value = nullptr,
     .Help = N_("show the preview of what Enter opens beside the menu (at 120 columns or more)"), .Set = set_preview},
    {.Name = "no-preview", .Value = nullptr, .Help = N_("start with the preview hidden (p shows it)"),
     .Set = set_no_preview},
    {.Name = "help", .Value = nullptr, .Help = N_("show this help and exit"), .Set = set_help},
    {.Name = "version", .Value = nullptr,
     .Help = N_("show KOB's version and the link's format and exit"),
     .Set = set_version},
};

// Names must match in full: a shortened form such as --trans is not found. The pointer leads into
// the static table, so it stays valid.
const OptionRow* find_option(std::string_view name) {
    for (const OptionRow& o : kOptions) {
        if (name == o.Name) return &o;
    }
    return nullptr;
}

// Parses the option at argv[*i], moving *i past its value.
bool parse_one(int argc, char** argv, int* i, Options* out, std::string* err) {
    std::string_view word = argv[*i];
    LongOption long_option = split_long_option(word);
    // There are no short options: "-h" ends up as unrecognized, like an unknown long name.
    const OptionRow* option = word.starts_with("--") ? find_option(long_option.Name) : nullptr;
    if (option == nullptr) {
        *err = trf("unrecognized option %s", quoted_word(word).c_str());
        return false;
    }
    // A copy is needed for the messages below: in "--print=x" the view stops at the '=', with no
    // NUL there for %s to end on.
    std::string name(long_option.Name), value;
    // "--help=" is refused as well, since an empty inline value is still a value.
    if (option->Value == nullptr && long_option.Inline) {
        *err = trf("option '--%s' doesn't allow an argument", name.c_str());
        return false;
    }
    if (option->Value != nullptr && !take_option_value(argc, argv, i, long_option, &value, err)) return false;
    std::string why;
    if (!option->Set(value, out, &why)) {
        *err = "--" + name + ": " + why;
        return false;
    }
    return true;
}

}  // namespace

// Splits at the first '=', so "--drive=C=/srv" gives the name "drive" and the value "C=/srv".
// "--drive=" gives an empty value, which differs from none. Name is a view into the caller's word
// and must not outlive it; Inline is a copy.
LongOption split_long_option(std::string_view word) {
    std::string_view body = word.substr(word.starts_with("--") ? 2 : 0);
    size_t eq = body.find('=');
    if (eq == std::string_view::npos) return LongOption{.Name = body, .Inline = std::nullopt};
    return LongOption{.Name = body.substr(0, eq), .Inline = std::string(body.substr(eq + 1))};
}

bool take_option_value(int argc, char** argv, int* i, const LongOption& option, std::string* value,
                       std::string* err) {
    if (option.Inline) {
        *value = *option.Inline;
        return true;
    }
    // Whatever word comes next is the value, even one that begins with a dash: "--script --help"
    // takes "--help" as the file's name.
    if (*i + 1 >= argc) {
        *err = trf("option '--%s' requires an argument", std::string(option.Name).c_str());
        return false;
    }
    *value = argv[++*i];
    return true;
}

// Copies the rows without their setters. The pointers lead to string literals, so the result stays
// valid for the whole run.
std::vector<OptionDescription> host_options() {
    std::vector<OptionDescription> options;
    for (const OptionRow& o : kOptions) options.push_back({.Name = o.Name, .Value = o.Value, .Help = o.Help});
    return options;
}

std::string option_help_lines(const std::vector<OptionDescription>& options) {
    std::string text;
    for (const OptionDescription& o : options) {
        std::string left = std::string("  --") + o.Name + (o.Value ? std::string(" ") + o.Value : "");
        // Pads to the help column, but leaves at least two spaces after a long option. "  --script
        // FILE" has 15 characters and is filled to 22; "  --host-version X.YY" has 21, so its help
        // starts at 23, one past the others.
        left.resize(std::max<size_t>(left.size() + 2, kHelpColumn), ' ');
        text += left + tr(o.Help) + "\n";
    }
    return text;
}

bool parse_options(int argc, char** argv, Options* out, std::string* err) {
    int i = 1;
    for (; i < argc; ++i) {
        std::string_view word = argv[i];
        // The "--" itself is skipped, so the word after it is PROGRAM even when it begins with a
        // dash.
        if (word == "--") {
            ++i;
            break;
        }
        // The first word that is no option ends the parsing, so PROGRAM's own options reach it
        // untouched: "--print kob.exe --help" leaves "kob.exe" and "--help" in Program. A lone "-"
        // counts as PROGRAM too.
        if (!word.starts_with("-") || word == "-") break;
        // parse_one leaves i on the last word it used, the value if that was a separate word, and
        // the loop then steps past it.
        if (!parse_one(argc, argv, &i, out, err)) return false;
    }
    // When no words are left, i equals argc and Program is empty; run() then starts the default
    // program.
    out->Program.assign(argv + i, argv + argc);
    // Tested after the loop so that the clash is found in whichever order the two were given.
    if (out->ArgumentZero && out->DefinitionPath) {
        *err = tr("--argv0 and --definition both choose argument zero; give one of them");
        return false;
    }
    return true;
}

std::string usage_text() {
    std::string text = tr(
        "Usage: kob-host [OPTION]... [--] [PROGRAM [ARG]...]\n"
        "Start PROGRAM (kob.exe beside kob-host) as a DOS program under a resident\n"
        "host, answer its host and drive calls, and exit with its exit code.\n"
        "PROGRAM reads the definition file named after its own path with the\n"
        "extension \"def\": kob.exe reads the kob.def beside it; --definition\n"
        "names another.\n\n");
    text += option_help_lines(host_options());
    // The keys and exit codes listed here are plain text, tied to no constant, so a change to
    // either has to be carried over by hand.
    text += tr(
        "\nWithout --script the menu is drawn on the controlling terminal, so standard\n"
        "output may be a pipe or a file. Its keys:\n"
        "  Up Down, k j, Ctrl-P Ctrl-N  move the cursor\n"
        "  PgUp PgDn, Home End, g G     move by a page, or to the first or last item\n"
        "  1 to 99                      go to that item\n"
        "  Space, Tab                   mark or unmark the item, and move down\n"
        "  Enter, a double click        open the marked entries, or else the one under the cursor\n"
        "  Left Right, h l              previous or next drive\n"
        "  /                            show only the items whose path or comment holds a text\n"
        "  p                            show or hide the preview of what Enter opens\n"
        "  ? or F1                      show the keys (Up Down PgUp PgDn scroll them)\n"
        "  Esc, q                       leave without opening anything (Esc drops a filter first)\n"
        "The chosen files then open in $VISUAL, else $EDITOR, else vi.\n"
        "\nExit status: PROGRAM's code when it is not 0, and always with --script;\n"
        "128+N when signal N ended it. Else, without --script:\n"
        "  0        files were chosen, and opened or printed\n"
        "  1        the choice opened nothing (a wildcard that matched nothing, an\n"
        "           empty or missing folder, a folder, a drive not mapped); a line\n"
        "           on standard error names it\n"
        "  130      the menu was left without a choice, or Ctrl-C\n"
        "  127, 126 the editor is not found, or cannot be run\n"
        "  N        the editor ended with the code N\n"
        "kob-host's own failures: 125 for a bad option or script, no terminal, or a\n"
        "transcript or standard output that cannot be written; 126 when PROGRAM\n"
        "cannot be run, 127 when it is not found.\n");
    return text;
}

// Has no newline at its end: for kob-host, main adds the link version to the same line first.
std::string version_line(const char* program) { return std::string(program) + " (KOB) " + kTextVersion; }
