// gen_completions: the shell completions of kob and kob-host, written from
// the option tables their --help is printed from, so that they cannot drift.
//
//   gen_completions FOLDER
//
// writes FOLDER/bash/{kob,kob-host}, FOLDER/zsh/{_kob,_kob-host} and
// FOLDER/fish/{kob,kob-host}.fish. Every option is completed; a FILE or LOG
// value completes file names, an L=DIR value the folders after "L=".

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "kob-host/options.h"
#include "kob/command_line.h"

namespace {

// What an option's value completes, by the value's name in the usage.
enum class ValueKind { None, NoCompletion, File, DriveFolder };

// The choice rests on the value's name in the usage text, so renaming a value there changes what
// the shells complete. A name not listed here still counts as a value, but one that gets no
// suggestions.
ValueKind value_kind(const OptionDescription& o) {
    if (o.Value == nullptr) return ValueKind::None;
    std::string_view value = o.Value;
    if (value == "FILE" || value == "LOG") return ValueKind::File;
    if (value == "L=DIR") return ValueKind::DriveFolder;
    return ValueKind::NoCompletion;
}

// The kob-host options kob refuses, since it sets them itself.
bool kob_sets_itself(std::string_view name) { return name == "definition" || name == "argv0"; }

// One command's completion: its name, its options, and whether words that
// are not options are files (kob-host's PROGRAM and its arguments).
struct Command {
    std::string Name;
    std::vector<OptionDescription> Options;
    bool FilesAfterOptions;
};

// Gives "_kob_host" for "kob-host". Only the function inside the script is renamed; the file and
// the completed command keep their hyphen.
std::string shell_function_name(const std::string& command) {
    std::string name = "_" + command;
    for (char& c : name) {
        if (c == '-') c = '_';
    }
    return name;
}

// Joins the options of one kind into a shell case pattern such as "--a|--b". The result is empty
// when there are none, and the caller must then leave the branch out, as a case branch without a
// pattern is a syntax error.
std::string names_of(const Command& c, ValueKind kind) {
    std::string names;
    for (const OptionDescription& o : c.Options) {
        if (value_kind(o) == kind) names += (names.empty() ? "--" : "|--") + std::string(o.Name);
    }
    return names;
}

// Builds the script in pieces around one case statement: the option being completed picks the
// branch, the branch fills found, and the tail turns found into what bash expects back.
std::string bash_completion(const Command& c) {
    std::string words;
    for (const OptionDescription& o : c.Options) words += (words.empty() ? "--" : " --") + std::string(o.Name);
    std::string f = shell_function_name(c.Name);
    std::string files = names_of(c, ValueKind::File), folders = names_of(c, ValueKind::DriveFolder),
                none = names_of(c, ValueKind::NoCompletion);
    std::string s = "# bash completion for " + c.Name + ", generated from its option table by gen_completions.\n";
    // The typed line is taken apart by hand: cur is the last word, and prev the one before it once
    // cur and the blanks are stripped. For "kob --def=/a" this gives option "--def" and value
    // "/a"; for "kob --def /a" the same pair comes from prev and cur.
    s += f + "() {\n"
         "    # The words as typed, '=' kept inside them (bash splits at '=').\n"
         "    local line=${COMP_LINE:0:COMP_POINT}\n"
         "    local cur=${line##*[[:space:]]}\n"
         "    line=${line%\"$cur\"}\n"
         "    line=${line%\"${line##*[^[:space:]]}\"}\n"
         "    local prev=${line##*[[:space:]]}\n"
         "    local value=$cur option=$prev\n"
         "    if [[ $cur == --*=* ]]; then option=${cur%%=*}; value=${cur#*=}; fi\n"
         "    local -a found=()\n"
         "    case $option in\n";
    if (!files.empty()) s += "    " + files + ")\n        mapfile -t found < <(compgen -f -- \"$value\");;\n";
    if (!folders.empty()) {
        // For "D=/tm" the folders are looked up from "/tm", and "D=" is then put back in front of
        // each. Until a letter and '=' are typed, nothing is offered.
        s += "    " + folders + ")\n"
             "        if [[ $value == [A-Za-z]=* ]]; then\n"
             "            mapfile -t found < <(compgen -d -- \"${value:2}\")\n"
             "            found=(\"${found[@]/#/${value:0:2}}\")\n"
             "        fi;;\n";
    }
    // The branch is empty on purpose in its effect: it catches these options before the default
    // branch, which would offer option names or files as their value.
    if (!none.empty()) s += "    " + none + ")\n        ;;\n";
    s += "    *)\n"
         "        if [[ $cur == -* ]]; then\n"
         "            mapfile -t found < <(compgen -W \"" + words + "\" -- \"$cur\")\n";
    // This else belongs to the test for a leading '-' written just above, and the "fi" that
    // follows closes it whether or not it was added.
    if (c.FilesAfterOptions) {
        s += "        else\n"
             "            mapfile -t found < <(compgen -f -- \"$cur\")\n";
    }
    // Setting value to cur makes the prefix put back below empty for whole words. For
    // "--drive=D=/tm" the match "D=/tmp" first becomes "--drive=D=/tmp"; if bash splits at '=',
    // everything up to the last '=' is then cut and "/tmp" is returned. Without that cut bash
    // would insert the start twice.
    s += "        fi\n"
         "        value=$cur;;\n"
         "    esac\n"
         "    # Give back only what follows bash's own start of the word, which\n"
         "    # is after the last '=' when COMP_WORDBREAKS holds one.\n"
         "    local -a full=(\"${found[@]/#/${cur%\"$value\"}}\")\n"
         "    if [[ $COMP_WORDBREAKS == *=* && $cur == *=* ]]; then\n"
         "        local head=${cur%\"${cur##*=}\"}\n"
         "        full=(\"${full[@]/#\"$head\"/}\")\n"
         "    fi\n"
         "    COMPREPLY=(\"${full[@]}\")\n"
         "    return 0\n"
         "}\n"
         "complete -o filenames -F " + f + " " + c.Name + "\n";
    return s;
}

// Text in a zsh _arguments description: the brackets and ':' it would
// read, and the single quotes of the argument around it.
std::string zsh_escaped(std::string_view text) {
    std::string out;
    for (char ch : text) {
        if (ch == '[' || ch == ']' || ch == ':' || ch == '\\') out += '\\';
        // A single-quoted shell string cannot hold a quote, so it is closed, a quoted quote added
        // and the string opened again: "don't" becomes "don'\''t". The continue keeps the bare
        // quote from being appended as well.
        if (ch == '\'') {
            out += "'\\''";
            continue;
        }
        out += ch;
    }
    return out;
}

std::string zsh_completion(const Command& c) {
    std::string f = shell_function_name(c.Name);
    std::string s = "#compdef " + c.Name + "\n# zsh completion for " + c.Name +
                    ", generated from its option table by gen_completions.\n\n";
    // compset moves the "D=" already typed out of the word being matched, so _files sees just the
    // folder part; -/ limits it to folders.
    s += f + "_drive() {\n"
         "    if compset -P '[A-Za-z]='; then _files -/; else _message 'L=DIR (a drive letter, = and a folder)'; fi\n"
         "}\n\n" +
         f + "() {\n    _arguments -s \\\n";
    for (const OptionDescription& o : c.Options) {
        ValueKind kind = value_kind(o);
        // The star lets an option be offered again after it was used, as several drives can be
        // mapped.
        std::string repeat = kind == ValueKind::DriveFolder ? "*" : "";
        // Builds one specification, such as "*--drive=[help]:L=DIR:_kob_drive". The '=' after the
        // name accepts the value in the same word or in the next one.
        std::string argument = repeat + "--" + o.Name + (kind == ValueKind::None ? "" : "=") + "[" + zsh_escaped(o.Help) + "]";
        if (kind != ValueKind::None) argument.append(":").append(o.Value).append(":");
        if (kind == ValueKind::File) argument.append("_files");
        if (kind == ValueKind::DriveFolder) argument.append(f).append("_drive");
        // An action of one space makes zsh show the value's name and offer no matches.
        if (kind == ValueKind::NoCompletion) argument.append(" ");
        s += "        '" + argument + "' \\\n";
    }
    // Each option line ends in a backslash, so a last line without one is needed to end the
    // _arguments command, even if it is blank.
    s += c.FilesAfterOptions ? "        '*:PROGRAM and its arguments:_files'\n" : "        \n";
    // zsh runs the file's body on the first completion, so the body must call the function it has
    // just defined.
    s += "}\n\n" + f + " \"$@\"\n";
    return s;
}

// Inside fish's single quotes only the quote and the backslash need a backslash, unlike the zsh
// form above.
std::string fish_quoted(std::string_view text) {
    std::string out = "'";
    for (char ch : text) {
        if (ch == '\'' || ch == '\\') out += '\\';
        out += ch;
    }
    return out + "'";
}

std::string fish_completion(const Command& c) {
    std::string f = shell_function_name(c.Name);
    std::string s = "# fish completion for " + c.Name + ", generated from its option table by gen_completions.\n\n";
    // Handles both "--drive=D=/t" and "D=/t" by stripping the option first. fish counts characters
    // from 1, so the folder starts at 3 and the first two are "D=". The option's name is spelled
    // out here and not read from the table.
    s += "function _" + f + "_drive\n"
         "    set -l token (commandline -ct)\n"
         "    string match -qr -- '^(--drive=)?[A-Za-z]=' $token; or return\n"
         "    set -l mapping (string replace -r -- '^--drive=' '' $token)\n"
         "    for folder in (__fish_complete_directories (string sub -s 3 -- $mapping))\n"
         "        echo (string sub -l 2 -- $mapping)$folder\n"
         "    end\n"
         "end\n\n";
    // For a command without file arguments -f turns file names off throughout; the -F given to a
    // file option below turns them on again for its value.
    s += "complete -c " + c.Name + (c.FilesAfterOptions ? "" : " -f") + "\n";
    for (const OptionDescription& o : c.Options) {
        s += "complete -c " + c.Name + " -l " + o.Name;
        switch (value_kind(o)) {
            case ValueKind::None: break;
            case ValueKind::File: s += " -r -F"; break;
            case ValueKind::DriveFolder: s += " -x -a '(_" + f + "_drive)'"; break;
            case ValueKind::NoCompletion: s += " -x"; break;
        }
        s += " -d " + fish_quoted(o.Help) + "\n";
    }
    return s;
}

// A failed open leaves the stream in its failed state, so the one test at the end covers that too.
bool write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_completions FOLDER\n");
        return 2;
    }
    // kob's own options come first, then the host's that kob neither defines nor sets itself. An
    // option in both tables is thus listed once, with kob's help text.
    std::vector<OptionDescription> kob_options = command_options();
    for (const OptionDescription& o : host_options()) {
        bool own = false;
        for (const OptionDescription& k : command_options()) own = own || std::string_view(k.Name) == o.Name;
        if (!own && !kob_sets_itself(o.Name)) kob_options.push_back(o);
    }
    const Command commands[] = {
        {.Name = "kob", .Options = kob_options, .FilesAfterOptions = false},
        {.Name = "kob-host", .Options = host_options(), .FilesAfterOptions = true},
    };
    std::string folder = argv[1];
    // The empty name makes FOLDER itself before its subfolders; its parent must already exist.
    // Results are ignored because the folders may be there from an earlier run, and a folder that
    // could not be made shows up when its file cannot be opened.
    for (const char* shell : {"", "/bash", "/zsh", "/fish"}) mkdir((folder + shell).c_str(), 0755);
    for (const Command& c : commands) {
        if (!write_file(folder + "/bash/" + c.Name, bash_completion(c)) ||
            !write_file(folder + "/zsh/_" + c.Name, zsh_completion(c)) ||
            !write_file(folder + "/fish/" + c.Name + ".fish", fish_completion(c))) {
            std::fprintf(stderr, "gen_completions: cannot write into %s\n", argv[1]);
            return 1;
        }
    }
    return 0;
}
