// kob-host's command line.
//
//   kob-host [OPTIONS] [--] [PROGRAM [ARG...]]
//
// Options are GNU long options, given as "--name VALUE" or "--name=VALUE";
// the first word that is not an option, or the one after "--", is PROGRAM.
// The drive options become the DriveMap that DOS's drive services answer
// from (drives/drive_map.h).

#ifndef KOB_KOB_HOST_OPTIONS_H_
#define KOB_KOB_HOST_OPTIONS_H_

#include <stdint.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kob-host/drives/drive_map.h"
#include "kob-host/run/exit_codes.h"
#include "protocol/host_protocol.h"

// The command line as parsed; an option not given keeps its default.
struct Options {
    std::optional<std::string> ScriptPath;      // --script
    std::optional<std::string> TranscriptPath;  // --transcript
    std::optional<std::string> DosLogPath;      // --dos-log: convert KOBHOST's log, run nothing
    std::optional<std::string> ArgumentZero;    // --argv0: run PROGRAM under this argument zero
    std::optional<std::string> DefinitionPath;  // --definition: run PROGRAM on this definition file
    uint16_t HostVersion = kStandInHostVersion; // --host-version, as 100 x X + YY
    bool Absent = false;                        // --absent
    DriveOptions Drives;                        // --drive, --current, --drives
    bool Print = false;                         // --print or --print0
    bool PrintNul = false;                      // --print0: a NUL after each path
    // --preview (true) or --no-preview (false), the last one given; none:
    // the terminal shows the preview pane on a screen wide enough for it.
    std::optional<bool> Preview;
    bool Help = false;                          // --help
    bool Version = false;                       // --version
    std::vector<std::string> Program;           // PROGRAM and its arguments
};

// Parses the command line. Returns false with a message naming the option.
bool parse_options(int argc, char** argv, Options* out, std::string* err);

// A GNU long option word taken apart: "--name" or "--name=VALUE".
struct LongOption {
    std::string_view Name;              // without the leading "--"
    std::optional<std::string> Inline;  // the value after '=', when there is one
};
LongOption split_long_option(std::string_view word);

// The value of an option that takes one: its inline value, else the next
// word (moving *i past it). Returns false with a message when there is none.
bool take_option_value(int argc, char** argv, int* i, const LongOption& option, std::string* value,
                       std::string* err);

// One option as --help shows it: "--Name VALUE  Help".
struct OptionDescription {
    const char* Name;   // without the leading "--"
    const char* Value;  // the value's name ("FILE", "L=DIR"); null: takes none
    const char* Help;
};

// kob-host's options, the table --help is printed from.
std::vector<OptionDescription> host_options();

// The option lines of a --help text: "  --name VALUE" padded to one column,
// then the help.
std::string option_help_lines(const std::vector<OptionDescription>& options);

// The text --help prints.
std::string usage_text();

// The first line --version prints for program ("kob" or "kob-host"): KOB's
// version, the one the menu's title and the man pages give.
std::string version_line(const char* program);


#endif  // KOB_KOB_HOST_OPTIONS_H_
