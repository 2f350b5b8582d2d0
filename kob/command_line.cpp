/*
 * Sorts kob's command line into its own options and those meant for kob-host, and builds the
 * command that starts kob-host. parse_command_line() offers each word to the option table; what
 * the table does not know is kept in order in HostOptions and then tried out with kob-host's own
 * parser, so that a mistake is reported before anything is started. host_command() later passes
 * those same words on, with drive C: mapped when they do not map it. The remaining functions give
 * the usage text, the definition file's default path and the starter written there.
 */
#include "kob/command_line.h"

#include <algorithm>
#include <string_view>

#include "kob-host/options.h"
#include "kob-host/records/language.h"
#include "kob/add_entry.h"

namespace {

// The definition file's place under the configuration folder.
constexpr char kConfigFolderInHome[] = "/.config";
constexpr char kDefinitionInConfig[] = "/kob/kob.def";
// The drive the starter's own entry is on: C:, which is / unless --drive says
// otherwise.
constexpr char kStarterDrive[] = "C:";
// Drive C: when the options do not map it: the root folder, as kob-host's
// own default.
constexpr char kDefaultDriveC[] = "C=/";

// Each line starts with ';', so the text holds remarks only. It ends in a line feed, which lets
// starter_definition() add its entry as a line of its own.
constexpr char kStarterText[] =
    "; kob's definition file: the files kob shows as a menu. See kob(1).\n"
    ";\n"
    "; One entry a line:   DRIVE:\\PATH [R];comment\n"
    ";   - Drive C: is the root folder / unless kob is given --drive C=DIR;\n"
    ";     '\\' separates the folders: C:\\home\\you\\notes.txt ;my notes\n"
    ";   - an R right before the ';' opens the file read-only;\n"
    ";   - $y $m $d $h $n $c in a path are the year, month, day, hour, minute\n"
    ";     and second at which it is opened: C:\\home\\you\\log\\$y$m$d.txt\n"
    ";   - a path that ends in '\\' stands for every file of that folder, and\n"
    ";     '*' and '?' are wildcards: C:\\home\\you\\src\\*.c\n"
    ";   - a path holds no blank or ',' and is at most 79 bytes long; write\n"
    ";     '?' for a blank: C:\\home\\you\\with?space.txt\n"
    "; A line that does not start with a drive letter, as this one, is a\n"
    "; remark. Write the file in UTF-8 (or CP932).\n"
    ";\n"
    "; The menu shows one drive at a time (the arrows move to the previous or\n"
    "; the next drive). Take the ';' from the start of the next line to show\n"
    "; every drive's entries in one menu instead:\n"
    ";@DispMode Merge\n"
    ";\n";

// Tells whether the starter may list its own path as an entry. A path that fails is no error: the
// starter is then written without that entry. A '\' is refused because it would look like one of
// the separators that replace '/'.
bool usable_in_entry(const std::string& path) {
    // sizeof counts the closing NUL, so "C:" adds 2 bytes and the path itself may have at most 77.
    if (path.size() + sizeof kStarterDrive - 1 > kEntryPathMax) return false;
    for (char c : path) {
        // Bytes of a UTF-8 character fail whether char is signed or not: they are negative, and so
        // below ' ', or at least 0x80. A blank fails too.
        bool printable_ascii = c > ' ' && c < '\x7f';
        if (!printable_ascii || c == ';' || c == ',' || c == '\\') return false;
    }
    return true;
}

// Parses the options kob passes on with kob-host's own parser.
bool parse_host_options(const std::vector<std::string>& options, Options* parsed, std::string* err) {
    // The first word stands where a program's name stands in argv.
    std::vector<std::string> words = {"kob-host"};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<char*> argv;
    // The pointers are taken once words is complete, since adding to the vector could move its
    // strings. They hold only until this function returns.
    for (std::string& w : words) argv.push_back(w.data());
    return parse_options(static_cast<int>(argv.size()), argv.data(), parsed, err);
}

// Checks the options kob passes on.
bool check_host_options(const std::vector<std::string>& options, std::string* err) {
    // The parsed options serve the checks alone and are then dropped; kob-host gets the words
    // themselves and parses them again.
    Options parsed;
    if (!parse_host_options(options, &parsed, err)) return false;
    if (!parsed.Program.empty()) {
        *err = trf("'%s' is not an option (kob runs KOB itself)", parsed.Program[0].c_str());
        return false;
    }
    // host_command() writes --definition itself, so the person's choice of file has to come
    // through --def.
    if (parsed.DefinitionPath || parsed.ArgumentZero) {
        *err = tr("kob chooses the definition file and argument zero itself; give --def FILE");
        return false;
    }
    return true;
}

// True when options map drive C themselves.
bool maps_drive_c(const std::vector<std::string>& options) {
    Options parsed;
    std::string ignored;
    // Words that do not parse count as not mapping C:. parse_command_line() has already refused
    // such words with a message, so the error is dropped here.
    if (!parse_host_options(options, &parsed, &ignored)) return false;
    return std::any_of(parsed.Drives.Mappings.begin(), parsed.Drives.Mappings.end(),
                       [](const std::string& mapping) { return mapping[0] == 'C' || mapping[0] == 'c'; });
}

// The setters share one signature so that the option table can point to them. Giving an option
// twice keeps the last value.
bool set_definition(const std::string& value, CommandLine* out, std::string* err) {
    if (value.empty()) {
        *err = tr("option '--def' requires a file name");
        return false;
    }
    out->Definition = value;
    return true;
}

bool set_add(const std::string& value, CommandLine* out, std::string* err) {
    if (value.empty()) {
        *err = tr("option '--add' requires a file name");
        return false;
    }
    out->Add = value;
    return true;
}

// An empty text is accepted, unlike an empty file name. It still counts as given when
// check_combination() looks for --add, and entry_line() makes of it an entry without a comment.
bool set_comment(const std::string& value, CommandLine* out, std::string*) {
    out->Comment = value;
    return true;
}

bool set_edit(const std::string&, CommandLine* out, std::string*) {
    out->Edit = true;
    return true;
}

bool set_help(const std::string&, CommandLine* out, std::string*) {
    out->Help = true;
    return true;
}

bool set_version(const std::string&, CommandLine* out, std::string*) {
    out->Version = true;
    return true;
}

// kob's own options; every other word is kob-host's.
struct CommandOption {
    const char* Name;
    const char* Value;  // the value's name in the usage; null: takes none
    const char* Help;
    // Returns false with err set when the value is refused. An option that takes no value is
    // handed an empty string.
    bool (*Set)(const std::string& value, CommandLine* out, std::string* err);
};

// Both the parser and the usage text read this table, so an option added here is recognised and
// listed at once, in this order.
constexpr CommandOption kCommandOptions[] = {
    {.Name = "def", .Value = "FILE", .Help = N_("the definition file (${XDG_CONFIG_HOME:-~/.config}/kob/kob.def)"),
     .Set = set_definition},
    {.Name = "edit", .Value = nullptr,
     .Help = N_("open the definition file in the editor, a starter first when there is none"),
     .Set = set_edit},
    {.Name = "add", .Value = "FILE", .Help = N_("add an entry line for FILE to the definition file and exit"),
     .Set = set_add},
    {.Name = "comment", .Value = "TEXT", .Help = N_("with --add: the entry's comment"), .Set = set_comment},
    {.Name = "help", .Value = nullptr, .Help = N_("show this help and exit"), .Set = set_help},
    {.Name = "version", .Value = nullptr, .Help = N_("show KOB's version and exit"), .Set = set_version},
};

// Names must match in full: a shortened one is not found and goes on to kob-host. The result
// points into the constant table and stays valid.
const CommandOption* find_command_option(std::string_view name) {
    for (const CommandOption& o : kCommandOptions) {
        if (name == o.Name) return &o;
    }
    return nullptr;
}

// Takes argv[*i] when it is one of kob's own options, moving *i past its
// value. Returns false with *err set on a mistake, and false with *err empty
// when the word is not kob's.
bool take_command_option(int argc, char** argv, int* i, CommandLine* out, std::string* err) {
    std::string_view word = argv[*i];
    if (!word.starts_with("--")) return false;
    LongOption long_option = split_long_option(word);
    const CommandOption* option = find_command_option(long_option.Name);
    // An option without a value that is given one, as in "--edit=x", is not taken either; it goes
    // to kob-host's parser with err still empty.
    if (option == nullptr || (option->Value == nullptr && long_option.Inline)) return false;
    std::string value;
    // i moves only when the value is a word of its own, as in "--def FILE"; with "--def=FILE" the
    // value is already in long_option.
    if (option->Value != nullptr && !take_option_value(argc, argv, i, long_option, &value, err)) return false;
    return option->Set(value, out, err);
}

// Checks that the options given go together.
bool check_combination(const CommandLine& line, std::string* err) {
    // Runs after all words are read, so --comment may stand before its --add.
    if (line.Comment && !line.Add) {
        *err = tr("--comment goes with --add FILE");
        return false;
    }
    if (line.Add && line.Edit) {
        *err = tr("--add and --edit both work on the definition file; give one of them");
        return false;
    }
    return true;
}

}  // namespace

// For "kob --def a.def --drive D=/w" Definition becomes "a.def" and HostOptions holds "--drive"
// and "D=/w".
bool parse_command_line(int argc, char** argv, CommandLine* out, std::string* err) {
    for (int i = 1; i < argc; ++i) {
        // An empty err is the sign that a word is not kob's. Text left there by the caller would
        // make the first word for kob-host look like a mistake and end the parsing.
        err->clear();
        if (take_command_option(argc, argv, &i, out, err)) continue;
        if (!err->empty()) return false;
        out->HostOptions.emplace_back(argv[i]);
    }
    // The checks stop at the first failure, so err holds a single message, that about kob's own
    // options first.
    return check_combination(*out, err) && check_host_options(out->HostOptions, err);
}

std::vector<OptionDescription> command_options() {
    std::vector<OptionDescription> options;
    for (const CommandOption& o : kCommandOptions) options.push_back({.Name = o.Name, .Value = o.Value, .Help = o.Help});
    return options;
}

// The list of kob's options comes from the table, but the text around it is fixed: a change to the
// exit codes, the defaults or the rules of --add has to be made here by hand.
std::string command_usage_text() {
    std::string text = tr(
        "Usage: kob [--def FILE] [KOB-HOST OPTION]...\n"
        "       kob [--def FILE] --edit\n"
        "       kob [--def FILE] [--drive L=DIR]... --add FILE [--comment TEXT]\n"
        "Show the files listed in the definition file FILE as a menu, and open the\n"
        "ones chosen in $VISUAL, else $EDITOR, else vi.\n\n");
    text += option_help_lines(command_options());
    return text +
           tr("\nEvery other option is kob-host's and is passed on, e.g. --print,\n"
           "--print0, --drive D=DIR, --script FILE --transcript FILE (see kob-host\n"
           "--help). Drive C: is / unless --drive C=DIR maps it.\n"
           "The menu shows what Enter opens in a pane beside it at 120 columns or\n"
           "more; p shows or hides it, and --preview or --no-preview choose at start.\n"
           "Without a definition file, kob writes a commented starter in its place\n"
           "(the default one only) and exits with 125.\n"
           "--add writes FILE's DOS path on the drive whose folder holds it, in the\n"
           "definition file's own encoding and line end, with '?' (any one character)\n"
           "for a blank in FILE's name where that names FILE alone; it refuses any\n"
           "other blank, a '$', a ',' in the comment, a character CP932 cannot write\n"
           "or a name DOS cannot hold (125).\n"
           "Adds made at once keep every line (each holds FILE.lock while it writes);\n"
           "a read-only file, one with other names (hard links) or a link to nothing\n"
           "is refused (125), and a rewrite keeps the file's owner, group and mode.\n\n"
           "Exit status, as kob-host's:\n"
           "  0        files were chosen, and opened or printed\n"
           "  1        the choice opened nothing (a wildcard that matched nothing, an\n"
           "           empty or missing folder); a line names it\n"
           "  2        the definition file cannot be read (a folder, among others)\n"
           "  130      the menu was left without a choice, or Ctrl-C\n"
           "  127, 126 the editor (or kob-host) is not found, or cannot be run\n"
           "  N        the editor ended with the code N\n"
           "  125      a bad option, no definition file (a starter is written), or\n"
           "           kob-host's own failure\n");
}

// A relative or empty XDG_CONFIG_HOME is passed over in favour of HOME: "conf" with the home
// /home/a gives /home/a/.config/kob/kob.def, while "/conf" gives /conf/kob/kob.def. Without HOME
// the path starts at /.config.
std::string default_definition_path(const char* xdg_config_home, const char* home) {
    std::string config = xdg_config_home != nullptr && xdg_config_home[0] == '/'
                             ? std::string(xdg_config_home)
                             : std::string(home != nullptr ? home : "") + kConfigFolderInHome;
    return config + kDefinitionInConfig;
}

// For /home/a/kob.def the added line is "C:\home\a\kob.def ;this file: ...": the path's leading
// '/' becomes the '\' after the drive, so nothing is put between them.
std::string starter_definition(const std::string& path) {
    std::string text = kStarterText;
    if (!usable_in_entry(path)) return text;
    std::string entry = kStarterDrive + path;
    for (char& c : entry) {
        if (c == '/') c = '\\';
    }
    return text + entry + " ;this file: edit it to make the menu your own\n";
}

// The order is fixed: kob-host's own path, the definition file, "--drive C=/" when the options
// leave C: out, the options as they were typed, then "--" and the program.
std::vector<std::string> host_command(const std::string& host, const std::string& definition,
                                      const std::vector<std::string>& options, const std::string& program) {
    std::vector<std::string> command = {host, "--definition", definition};
    // kob-host maps C: to / only when no --drive is given; kob keeps it
    // there beside the person's other drives.
    if (!maps_drive_c(options)) command.insert(command.end(), {"--drive", kDefaultDriveC});
    command.insert(command.end(), options.begin(), options.end());
    // The "--" ends the options, so a program whose name starts with '-' is not read as one.
    command.push_back("--");
    command.push_back(program);
    return command;
}
