// The kob command's command line: KOB on the person's own definition file.
//
//   kob [--def FILE] [kob-host OPTION]...
//   kob [--def FILE] --edit
//   kob [--def FILE] [--drive L=DIR]... --add PATH [--comment TEXT]
//
// kob runs kob.exe under kob-host on FILE, else on the definition file in
// the person's configuration folder, ${XDG_CONFIG_HOME:-~/.config}/kob/kob.def,
// through kob-host's --definition. Every other option is kob-host's and is
// passed on as given; kob checks them with kob-host's own parser first, so a
// mistake is reported before anything starts. --edit and --add work on the
// definition file instead of running KOB.

#ifndef KOB_KOB_COMMAND_LINE_H_
#define KOB_KOB_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <vector>

#include "kob-host/options.h"

// The command line as parsed.
struct CommandLine {
    std::optional<std::string> Definition;  // --def FILE
    std::optional<std::string> Add;         // --add PATH: the file to add an entry for
    std::optional<std::string> Comment;     // --comment TEXT: the added entry's comment
    bool Edit = false;                      // --edit
    std::vector<std::string> HostOptions;   // kob-host's options, in order
    bool Help = false;                      // --help
    bool Version = false;                   // --version
};

// Parses kob's command line. Returns false with a message naming the word at
// fault: a bad kob-host option, a word that is not an option, an option that
// kob sets itself, or options that do not go together (--comment without
// --add, --add with --edit).
bool parse_command_line(int argc, char** argv, CommandLine* out, std::string* err);

// kob's own options, the table --help is printed from (the completions are
// generated from it too).
std::vector<OptionDescription> command_options();

// The text --help prints.
std::string command_usage_text();

// The definition file used without --def, given the values of XDG_CONFIG_HOME
// and of the home folder (null or empty when unset). An XDG_CONFIG_HOME that
// is not absolute is ignored, as the XDG base directory rules say.
std::string default_definition_path(const char* xdg_config_home, const char* home);

// The commented starter file kob writes at path when there is none. It ends
// with an entry for the file itself where path can be one (an ASCII path of
// at most 77 bytes, without blanks, ';', ',' or '\'), so that the first menu
// already opens it.
std::string starter_definition(const std::string& path);

// kob-host's arguments, its argument zero first: host, --definition,
// "--drive C=/" unless the options map drive C themselves, the options as
// given, and the program after "--". REQUIRES: the options parse.
std::vector<std::string> host_command(const std::string& host, const std::string& definition,
                                      const std::vector<std::string>& options, const std::string& program);

#endif  // KOB_KOB_COMMAND_LINE_H_
