#include "kob/command_line.h"

#include <string_view>

#include "kob-host/options.h"

namespace {

// kob's own option, as "--def FILE" or "--def=FILE".
constexpr std::string_view kDefinitionOption = "--def";
// The definition file's place under the configuration folder.
constexpr char kConfigFolderInHome[] = "/.config";
constexpr char kDefinitionInConfig[] = "/kob/kob.def";
// The drive the starter's own entry is on: C:, which is / unless --drive says
// otherwise.
constexpr char kStarterDrive[] = "C:";
// The longest path an entry may have, as KOB takes it (79 bytes, the drive's
// "C:" included).
constexpr size_t kMaxEntryPath = 79;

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
    ";   - a path holds no blank or ',' and is at most 79 bytes long.\n"
    "; A line that does not start with a drive letter, as this one, is a\n"
    "; remark. Write the file in UTF-8 (or CP932).\n"
    ";\n";

bool usable_in_entry(const std::string& path) {
    if (path.size() + sizeof kStarterDrive - 1 > kMaxEntryPath) return false;
    for (char c : path) {
        bool printable_ascii = c > ' ' && c < '\x7f';
        if (!printable_ascii || c == ';' || c == ',' || c == '\\') return false;
    }
    return true;
}

// Checks the options kob passes on with kob-host's own parser.
bool check_host_options(const std::vector<std::string>& options, std::string* err) {
    std::vector<std::string> words = {"kob-host"};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    Options parsed;
    if (!parse_options(static_cast<int>(argv.size()), argv.data(), &parsed, err)) return false;
    if (!parsed.Program.empty()) {
        *err = "'" + parsed.Program[0] + "' is not an option (kob runs KOB itself)";
        return false;
    }
    if (parsed.DefinitionPath || parsed.ArgumentZero) {
        *err = "kob chooses the definition file and argument zero itself; give --def FILE";
        return false;
    }
    return true;
}

}  // namespace

bool parse_command_line(int argc, char** argv, CommandLine* out, std::string* err) {
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        if (word == "--help") {
            out->Help = true;
        } else if (word == kDefinitionOption) {
            if (i + 1 >= argc) {
                *err = "option '--def' requires an argument";
                return false;
            }
            out->Definition = argv[++i];
        } else if (word.starts_with(kDefinitionOption) && word[kDefinitionOption.size()] == '=') {
            out->Definition = std::string(word.substr(kDefinitionOption.size() + 1));
        } else {
            out->HostOptions.emplace_back(word);
        }
    }
    if (out->Definition && out->Definition->empty()) {
        *err = "option '--def' requires a file name";
        return false;
    }
    return check_host_options(out->HostOptions, err);
}

std::string command_usage_text() {
    return "Usage: kob [--def FILE] [KOB-HOST OPTION]...\n"
           "Show the files listed in the definition file FILE as a menu, and open the\n"
           "ones chosen in $VISUAL, else $EDITOR, else vi.\n\n"
           "  --def FILE            the definition file (${XDG_CONFIG_HOME:-~/.config}/kob/kob.def)\n"
           "  --help                show this help and exit\n\n"
           "Every other option is kob-host's and is passed on, e.g. --print,\n"
           "--drive D=DIR, --script FILE --transcript FILE (see kob-host --help).\n"
           "Without a definition file, kob writes a commented starter in its place\n"
           "(the default one only) and exits with 125.\n";
}

std::string default_definition_path(const char* xdg_config_home, const char* home) {
    std::string config = xdg_config_home != nullptr && xdg_config_home[0] == '/'
                             ? std::string(xdg_config_home)
                             : std::string(home != nullptr ? home : "") + kConfigFolderInHome;
    return config + kDefinitionInConfig;
}

std::string starter_definition(const std::string& path) {
    std::string text = kStarterText;
    if (!usable_in_entry(path)) return text;
    std::string entry = kStarterDrive + path;
    for (char& c : entry) {
        if (c == '/') c = '\\';
    }
    return text + entry + " ;this file: edit it to make the menu your own\n";
}

std::vector<std::string> host_command(const std::string& host, const std::string& definition,
                                      const std::vector<std::string>& options, const std::string& program) {
    std::vector<std::string> command = {host, "--definition", definition};
    command.insert(command.end(), options.begin(), options.end());
    command.push_back("--");
    command.push_back(program);
    return command;
}
