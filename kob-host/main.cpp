// kob-host: the stand-in for DOS and the resident host under which KOB runs.

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <new>
#include <string>

#include "kob-host/link/child.h"
#include "kob-host/link/host_service.h"
#include "kob-host/records/cp932.h"
#include "kob-host/link/link_server.h"
#include "kob-host/link/resident_log.h"
#include "kob-host/options.h"
#include "kob-host/person/interactive.h"
#include "kob-host/person/script.h"
#include "kob-host/records/language.h"
#include "kob-host/records/shown_text.h"
#include "kob-host/records/transcript.h"
#include "kob-host/run/run_folder.h"
#include "kob-host/run/stop_signal.h"
#include "kob_texts.h"
#include "protocol/link_wire.h"

namespace {

// What the person at the terminal does with the files: --print and --print0
// write their paths, else they open in the editor.
HandOver hand_over_for(const Options& options) {
    if (!options.Print) return HandOver::Editor;
    return options.PrintNul ? HandOver::Print0 : HandOver::Print;
}

int fail(int code, const std::string& why) {
    tell("kob-host", why);
    return code;
}

// The end of a run whose setup failed: a stop signal that came while a
// file was being opened (a FIFO waits for its other end) ends it as a stop
// signal ends any run; anything else is kob-host's own failure.
int stopped_or_failed(const std::string& why) {
    if (stop_signal() != 0) return kSignalExitBase + stop_signal();
    return fail(kExitUsage, why);
}

// Opens the transcript, unless a stop signal came first: a FIFO's open
// would wait for a reader for ever.
bool open_transcript(const std::string& path, Transcript* transcript, std::string* err) {
    return stop_signal() == 0 && transcript->open(path, err);
}

// path with its folder resolved ("/usr/bin/../libexec/kob/kob.exe" is
// "/usr/libexec/kob/kob.exe"), its own name kept; as it is when the folder
// cannot be resolved. KOB names its definition file after it.
std::string tidy_folder(const std::string& path) {
    size_t slash = path.rfind('/');
    char real[PATH_MAX];
    if (slash == std::string::npos || realpath(path.substr(0, slash).c_str(), real) == nullptr) return path;
    return std::string(real) + path.substr(slash);
}

std::string working_folder() {
    char buf[4096];
    return getcwd(buf, sizeof buf) != nullptr ? buf : "/";
}

// The script's person; null with a message when the script is bad.
std::unique_ptr<ScriptPerson> script_person(const std::string& path, std::string* err) {
    Script script;
    if (!load_script(path, &script, err)) return nullptr;
    return std::make_unique<ScriptPerson>(std::move(script));
}

// Opens /dev/null on whichever of standard input, output and error is
// closed, so that nothing kob-host opens later (the transcript, the link)
// takes its number and KOB's writes to it go there.
bool open_standard_descriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        if (open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd) return false;
    }
    return true;
}

// Writes --help's or --version's text to standard output; a write that fails
// is kob-host's failure.
int print_text(const std::string& text) {
    if (fputs(text.c_str(), stdout) < 0 || fflush(stdout) != 0) {
        return fail(kExitUsage, trf("cannot write standard output: %s", system_error(errno)));
    }
    return 0;
}

// The definition file KOB derives from argument zero: everything after its
// last '.' made "def" (none without a '.').
std::string derived_definition(const std::string& argument_zero) {
    size_t dot = argument_zero.rfind('.');
    return dot == std::string::npos ? std::string() : argument_zero.substr(0, dot + 1) + kTextDefinitionExtension;
}

// The argument zero to run the program at path under: with --definition
// the name in the run's own folder, which this makes; else --argv0's, or
// the path. The lines KOB will leave out of the definition file (or out of
// its copy) are named on standard error and in *warnings (UTF-8). Returns
// false with a message.
bool choose_argument_zero(const Options& options, const std::string& path, RunFolder* folder,
                          std::string* argument_zero, std::vector<std::string>* warnings, std::string* err) {
    std::vector<LeftOutLine> left_out;
    std::string named;  // the file they are in, as the person names it
    if (options.DefinitionPath) {
        if (!folder->make(path, *options.DefinitionPath, working_folder(), &left_out, err)) return false;
        *argument_zero = folder->argument_zero();
        named = *options.DefinitionPath;
    } else {
        *argument_zero = options.ArgumentZero.value_or(path);
        named = derived_definition(*argument_zero);
        if (!named.empty()) note_lines_kob_leaves_out_of(named, &left_out);
    }
    for (const LeftOutLine& line : left_out) {
        warnings->push_back(left_out_message(named, line));
        tell("kob-host", utf8_to_locale(warnings->back()));
    }
    return true;
}

// The definition file KOB reads: the run folder's with --definition, else
// the one it derives from argument zero.
std::string definition_kob_reads(const Options& options, const RunFolder& folder, const std::string& argument_zero) {
    return options.DefinitionPath ? folder.definition_path() : derived_definition(argument_zero);
}

// The line that names the definition file KOB could not read (named in
// CP932 as KOB's message gave it): the person's own file with --definition.
std::string unread_definition_line(const std::string& cp932_path, const Options& options) {
    std::string path;
    if (options.DefinitionPath) {
        path = *options.DefinitionPath;
    } else if (!cp932_to_utf8(cp932_path, &path)) {
        path = shown_cp932_text(cp932_path);
    }
    struct stat st;
    bool gone = stat(path.c_str(), &st) != 0;
    std::string why = gone ? system_error(errno) : S_ISREG(st.st_mode) ? tr("it could not be read while KOB ran")
                                                                   : tr("not a regular file");
    return trf("%s: cannot read the definition file: %s", path.c_str(), why.c_str());
}

int run(const Options& options) {
    std::string err;
    DriveMap drives;
    if (!make_drive_map(options.Drives, working_folder(), &drives, &err)) return fail(kExitUsage, err);
    // Warnings go to standard error at once, and are shown again over the
    // first menu, which would otherwise hide them until the run is over
    // (in UTF-8, as the person wrote the definition file's lines).
    std::vector<std::string> warnings;
    for (const std::string& warning : drive_map_warnings(drives)) {
        tell("kob-host", trf("warning: %s", warning.c_str()));
        warnings.push_back(locale_to_utf8(warning));
    }
    Transcript transcript;
    if (options.TranscriptPath && !open_transcript(*options.TranscriptPath, &transcript, &err)) {
        return stopped_or_failed(err);
    }
    // The person at the keyboard: the script, or else the terminal, which is
    // opened only once the program is known to be there, and enters curses
    // mode while the program starts.
    std::unique_ptr<Person> person;
    HostFaults* faults = nullptr;  // only a script spoils replies
    if (options.ScriptPath) {
        std::unique_ptr<ScriptPerson> scripted = script_person(*options.ScriptPath, &err);
        if (!scripted) return stopped_or_failed(err);
        faults = scripted.get();
        person = std::move(scripted);
    }
    std::string path;
    std::string program = options.Program.empty() ? tidy_folder(default_program()) : options.Program[0];
    if (int code = find_program(program, &path, &err)) return fail(code, err);
    RunFolder folder;
    std::string argument_zero;
    if (!choose_argument_zero(options, path, &folder, &argument_zero, &warnings, &err)) {
        // Ctrl-C while a piped definition was still coming: the run ends as
        // a stop signal ends it, nothing started.
        if (stop_signal() != 0) return kSignalExitBase + stop_signal();
        return fail(folder.definition_unread() ? kExitDefinitionUnread : kExitUsage, err);
    }
    PreviewChoice preview = {.Drives = &drives, .Shown = options.Preview};
    if (!person && !(person = start_interactive(hand_over_for(options), preview, &err))) return fail(kExitUsage, err);
    person->warn_at_start(warnings);
    person->entries_at(definition_kob_reads(options, folder, argument_zero));
    HostService service(HostSetup{.Version = options.HostVersion, .Absent = options.Absent}, &drives,
                        person.get(), &transcript);
    service.inject_faults(faults);
    std::string run_definition, person_definition;
    if (options.DefinitionPath && utf8_to_cp932(folder.definition_path(), &run_definition) &&
        utf8_to_cp932(*options.DefinitionPath, &person_definition)) {
        service.name_definition(run_definition, person_definition);
    }
    if (options.DefinitionPath) service.watch_definition(&folder, *options.DefinitionPath);
    ChildEnd end;
    if (int code = run_with_link(path, argument_zero, options.Program, &service, &end, &err)) {
        person->finish(code);
        return fail(code, err);
    }
    service.finish(end.Signalled, end.Code);
    int code = person->finish(end.Signalled ? kSignalExitBase + end.Code : end.Code);
    // Told now that the terminal is the person's again: on the alternate
    // screen it would vanish with it.
    if (!end.LinkFault.empty()) tell("kob-host", end.LinkFault);
    if (transcript.failed()) return fail(kExitUsage, transcript.error());
    if (service.unread_definition() && !end.Signalled && stop_signal() == 0) {
        return fail(kExitDefinitionUnread, unread_definition_line(*service.unread_definition(), options));
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    if (!open_standard_descriptors()) return kExitUsage;
    // The locale and the catalogs are loaded by the first message, or else
    // while the program starts (run_with_link): a run that starts it well
    // has needed neither before.
    place_messages(own_folder());
    Options options;
    std::string err;
    if (!parse_options(argc, argv, &options, &err)) {
        tell("kob-host", err);
        fprintf(stderr, "%s\n", tr("Try 'kob-host --help' for more information."));
        return kExitUsage;
    }
    if (options.Help) return print_text(usage_text());
    if (options.Version) {
        return print_text(version_line("kob-host") + " (link version " + std::to_string(kLinkWireVersion) +
                          ")\n" + link_format_text());
    }
    if (options.DosLogPath) {
        start_messages();  // no program to start meanwhile
        return dos_log_main(*options.DosLogPath, options.TranscriptPath);
    }
    // Like a shell waiting for its command: the keyboard's quit is for the
    // program, and kob-host stays to report how it ended. Interrupt, hangup
    // and terminate end the whole run.
    signal(SIGQUIT, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    // A file-size limit makes a write fail with EFBIG, reported as any
    // failed write is, instead of killing kob-host with the terminal in
    // curses mode and the run folder left behind.
    signal(SIGXFSZ, SIG_IGN);
    stop_signal_install();
    run_folder_remove_on_crash();
    // Out of memory unwinds the whole run: the terminal is restored and the
    // run folder removed on the way, and the program dies with kob-host.
    try {
        return run(options);
    } catch (const std::bad_alloc&) {
        return fail(kExitUsage, tr("out of memory"));
    }
}
