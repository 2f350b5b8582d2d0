// Starting PROGRAM with the link, as the DOS command interpreter would.
//
// The program is found as given when the name holds a '/', else on PATH,
// and started with argument zero set to the path at which it was found. It
// inherits one end of a SOCK_SEQPACKET socket pair, named in KOB_HOST_FD;
// kob-host keeps the other, close-on-exec, so nothing else it starts holds
// the link.

#ifndef KOB_KOB_HOST_LINK_CHILD_H_
#define KOB_KOB_HOST_LINK_CHILD_H_

#include <string>
#include <vector>

#include "kob-host/link/host_service.h"

// How the program, or the run, ended.
struct ChildEnd {
    bool Signalled = false;  // a signal ended it
    int Code = 0;            // its exit code, or the signal's number
    std::string LinkFault;   // why serving the link ended early, or ""
};

// The folder of the running program's own file ("." when it cannot be told).
std::string own_folder();

// The program kob-host starts by default: kob.exe in kob-host's own folder
// (the build folder), else where an installation keeps it, libexec/kob/
// beside kob-host's bin/.
std::string default_program();

// Finds the program file. Returns 0 with its path in *path, or kExitNotFound
// or kExitNotExecutable with a message in *err.
int find_program(const std::string& program, std::string* path, std::string* err);

// Starts the program at path with args (args[0] is replaced by
// argument_zero) and the link, lets the person make ready while it starts
// (HostService::program_started), tells service the link's descriptor
// (HostService::watch_link), answers its calls through service until it
// ends, and waits for it. The program dies with kob-host, and a stop signal
// (stop_signal.h) is passed on to it. Returns 0 with *end filled (a run that
// a stop signal ended says so, whatever the program did), or kob-host's exit
// code for a program that could not be started, or a person that could not
// make ready (the program is then ended), with a message in *err.
int run_with_link(const std::string& path, const std::string& argument_zero, const std::vector<std::string>& args,
                  HostService* service, ChildEnd* end, std::string* err);

#endif  // KOB_KOB_HOST_LINK_CHILD_H_
