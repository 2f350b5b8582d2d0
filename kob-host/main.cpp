// kob-host: the stand-in for DOS and the resident host under which KOB runs.

#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "kob-host/child.h"
#include "kob-host/resident_log.h"
#include "kob-host/host_service.h"
#include "kob-host/interactive.h"
#include "kob-host/options.h"
#include "kob-host/script.h"
#include "kob-host/transcript.h"
#include "protocol/link_wire.h"

namespace {

int fail(int code, const std::string& why) {
    fprintf(stderr, "kob-host: %s\n", why.c_str());
    return code;
}

std::string working_folder() {
    char buf[4096];
    return getcwd(buf, sizeof buf) != nullptr ? buf : "/";
}

// The script's person; null with a message when the script is bad.
std::unique_ptr<Person> script_person(const std::string& path, std::string* err) {
    Script script;
    if (!load_script(path, &script, err)) return nullptr;
    return std::make_unique<ScriptPerson>(std::move(script));
}

int run(const Options& options) {
    std::string err;
    DriveMap drives;
    if (!make_drive_map(options, working_folder(), &drives, &err)) return fail(kExitUsage, err);
    Transcript transcript;
    if (options.TranscriptPath && !transcript.open(*options.TranscriptPath, &err)) return fail(kExitUsage, err);
    // The person at the keyboard: the script, or else the terminal, which is
    // started only once the program is known to be there.
    std::unique_ptr<Person> person;
    if (options.ScriptPath && !(person = script_person(*options.ScriptPath, &err))) return fail(kExitUsage, err);
    std::string path;
    std::string program = options.Program.empty() ? default_program() : options.Program[0];
    if (int code = find_program(program, &path, &err)) return fail(code, err);
    if (!person && !(person = start_interactive(options, &err))) return fail(kExitUsage, err);
    HostService service(HostSetup{.Version = options.HostVersion, .Absent = options.Absent}, &drives,
                        person.get(), &transcript);
    ChildEnd end;
    if (int code = run_with_link(path, options.Program, &service, &end, &err)) {
        person->finish(code);
        return fail(code, err);
    }
    service.finish(end.Signalled, end.Code);
    return person->finish(end.Signalled ? 128 + end.Code : end.Code);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string err;
    if (!parse_options(argc, argv, &options, &err)) {
        fprintf(stderr, "kob-host: %s\nTry 'kob-host --help' for more information.\n", err.c_str());
        return kExitUsage;
    }
    if (options.Help) {
        fputs(usage_text().c_str(), stdout);
        return 0;
    }
    if (options.Version) {
        printf("kob-host %s (link version %u)\n", kKobHostVersion, kLinkWireVersion);
        return 0;
    }
    if (options.DosLogPath) return dos_log_main(*options.DosLogPath, options.TranscriptPath);
    // Like a shell waiting for its command: the keyboard's interrupt and quit
    // are for the program, and kob-host stays to report how it ended.
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    return run(options);
}
