#include "kob-host/link/child.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>

#include "kob-host/link/link_server.h"
#include "kob-host/records/language.h"
#include "kob-host/run/exit_codes.h"
#include "kob-host/run/stop_signal.h"
#include "protocol/link_wire.h"

extern char** environ;

namespace {

// The program's file name, beside kob-host or in the installation's folder
// for it; KOB_PROGRAM_FOLDER_FROM_BIN (set by the build) leads from the
// installed bin/ to that folder.
constexpr char kProgramName[] = "kob.exe";

// How often the end of a program is looked for after a link fault, in ms.
constexpr unsigned kFaultPollMs = 20;

// The search path when PATH is not set, as execvp takes it.
constexpr char kDefaultSearchPath[] = "/usr/local/bin:/usr/bin:/bin";

// What a file on the search is: missing, there but not executable, or usable.
enum class FileState { kMissing, kNotExecutable, kExecutable };

FileState file_state(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return FileState::kMissing;
    if (S_ISDIR(st.st_mode) || access(path.c_str(), X_OK) != 0) return FileState::kNotExecutable;
    return FileState::kExecutable;
}

int state_code(FileState state, const std::string& shown, std::string* err) {
    if (state == FileState::kExecutable) return 0;
    bool missing = state == FileState::kMissing;
    *err = missing ? trf("%s: program not found", shown.c_str()) : trf("%s: program is not executable", shown.c_str());
    return missing ? kExitNotFound : kExitNotExecutable;
}

// The environment of the child, as execve takes it: kob-host's own strings,
// without one of the link's, then *link_variable, made here, naming fd.
std::vector<char*> child_environment(int fd, std::string* link_variable) {
    std::vector<char*> env;
    std::string prefix = std::string(kLinkEnvironment) + "=";
    for (char** e = environ; *e != nullptr; ++e) {
        if (strncmp(*e, prefix.c_str(), prefix.size()) != 0) env.push_back(*e);
    }
    *link_variable = prefix + std::to_string(fd);
    env.push_back(link_variable->data());
    env.push_back(nullptr);
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// In the child, between vfork and exec: the child runs in kob-host's own
// memory while kob-host waits, so only plain system calls, no allocation and
// no return. Every signal is held across the vfork (see start_child), so no
// handler of kob-host's runs here; the child takes the mask the program is
// to have once the stop signals are back at their defaults. The child dies
// with kob-host, even when kob-host is killed outright.
[[noreturn]] void exec_child(pid_t host, int link_fd, int report_fd, const char* path, char** argv,
                             char** envp, const sigset_t* mask) {
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != host) _exit(kExitNotExecutable);
    fcntl(link_fd, F_SETFD, 0);
    for (int sig : {SIGQUIT, SIGPIPE, SIGXFSZ}) signal(sig, SIG_DFL);
    stop_signal_child_defaults();
    sigprocmask(SIG_SETMASK, mask, nullptr);
    execve(path, argv, envp);
    int e = errno;
    ssize_t ignored = write(report_fd, &e, sizeof e);
    (void)ignored;
    _exit(kExitNotExecutable);
}

// Starts the child with vfork, which copies nothing of kob-host: kob-host
// waits until the child has started the program or failed to. Every signal
// is held meanwhile, and the mask as it was comes back after. The program
// gets the mask kob-host had before stop_signal_hold. Returns the child's
// pid, or -1 with errno.
pid_t start_child(pid_t host, int link_fd, int report_fd, const char* path, char** argv, char** envp) {
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_SETMASK, &all, &before);
    sigset_t program = before;
    stop_signal_unhold(&program);
    pid_t pid = vfork();
    if (pid == 0) exec_child(host, link_fd, report_fd, path, argv, envp, &program);
    int e = errno;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = e;
    return pid;
}

void close_all(std::initializer_list<int> fds) {
    for (int fd : fds) close(fd);
}

ChildEnd child_end(const siginfo_t& info) {
    ChildEnd end;
    end.Signalled = info.si_code != CLD_EXITED;
    end.Code = info.si_status;
    return end;
}

// Waits for the program to end, then reaps it. It is waited for first and
// reaped only once no signal can be passed on to it any more, so that a kill
// never reaches another process that took its pid.
ChildEnd wait_for(pid_t pid) {
    siginfo_t info = {};
    while (waitid(P_PID, pid, &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    stop_signal_forget();
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return child_end(info);
}

// After a link fault the program has the grace period to end on its own
// (KOB ends with its own message when the link closes); one still there is
// killed, so that a program that sent garbage and sleeps cannot hold the
// run. It is not reaped yet, so its pid is still its own.
void end_after_fault(pid_t pid) {
    for (unsigned waited = 0; waited < kStopGraceSeconds * 1000; waited += kFaultPollMs) {
        siginfo_t info = {};
        if (waitid(P_PID, pid, &info, WEXITED | WNOWAIT | WNOHANG) == 0 && info.si_pid == pid) return;
        usleep(kFaultPollMs * 1000);
    }
    kill(pid, SIGKILL);
}

// Ends a program whose run cannot go on before its first answer, as a stop
// signal does: SIGTERM, the grace period, then SIGKILL; and reaps it.
void end_unstarted(pid_t pid) {
    kill(pid, SIGTERM);
    end_after_fault(pid);
    wait_for(pid);
}

// How the run ended: as a stop signal kob-host received says, whatever the
// program made of it, else as the program ended.
ChildEnd run_end(const ChildEnd& program) {
    int sig = stop_signal();
    return sig != 0 ? ChildEnd{.Signalled = true, .Code = sig, .LinkFault = {}} : program;
}

}  // namespace

std::string own_folder() {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return ".";
    std::string exe(self, n);
    return exe.substr(0, exe.rfind('/'));
}

std::string default_program() {
    std::string dir = own_folder();
    std::string beside = dir + "/" + kProgramName;
    std::string installed = dir + "/" + KOB_PROGRAM_FOLDER_FROM_BIN + "/" + kProgramName;
    return file_state(beside) == FileState::kMissing && file_state(installed) != FileState::kMissing ? installed
                                                                                                   : beside;
}

int find_program(const std::string& program, std::string* path, std::string* err) {
    if (program.find('/') != std::string::npos) {
        *path = program;
        return state_code(file_state(program), program, err);
    }
    const char* search = getenv("PATH");
    std::string rest = search != nullptr ? search : kDefaultSearchPath;
    FileState best = FileState::kMissing;
    for (size_t start = 0; start <= rest.size();) {
        size_t end = std::min(rest.find(':', start), rest.size());
        std::string dir = rest.substr(start, end - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        FileState state = file_state(candidate);
        if (state == FileState::kExecutable) {
            *path = candidate;
            return 0;
        }
        if (state == FileState::kNotExecutable) best = state;
        start = end + 1;
    }
    return state_code(best, program, err);
}

int run_with_link(const std::string& path, const std::string& argument_zero, const std::vector<std::string>& args,
                  HostService* service, ChildEnd* end, std::string* err) {
    int link[2], report[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, link) != 0) {
        *err = trf("cannot make the link: %s", system_error(errno));
        return kExitUsage;
    }
    if (pipe2(report, O_CLOEXEC) != 0) {
        *err = trf("cannot make the link: %s", system_error(errno));
        close_all({link[0], link[1]});
        return kExitUsage;
    }
    std::vector<std::string> argv_strings = args.empty() ? std::vector<std::string>{path} : args;
    argv_strings[0] = argument_zero;
    std::string link_variable;
    std::vector<char*> envp = child_environment(link[1], &link_variable);
    std::vector<char*> argv = pointers(argv_strings);
    pid_t host = getpid();
    stop_signal_hold();
    pid_t pid = start_child(host, link[1], report[1], path.c_str(), argv.data(), envp.data());
    int e = errno;
    // The locale and the catalog, which the first frame needs and the
    // program's start does not, are loaded while the program starts: gettext
    // reads the catalog at its first lookup, which deciding the person's
    // language makes.
    start_messages();
    person_reads_japanese();
    if (pid < 0) {
        stop_signal_follow(0);
        *err = trf("cannot start %s: %s", path.c_str(), system_error(e));
        close_all({link[0], link[1], report[0], report[1]});
        return kExitNotExecutable;
    }
    stop_signal_follow(pid);
    close(link[1]);
    close(report[1]);
    int exec_errno = 0;
    ssize_t got;
    do {
        got = read(report[0], &exec_errno, sizeof exec_errno);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == sizeof exec_errno) {
        close(link[0]);
        wait_for(pid);
        *err = trf("cannot start %s: %s", path.c_str(), system_error(exec_errno));
        return exec_errno == ENOENT ? kExitNotFound : kExitNotExecutable;
    }
    // The program's own end, watched beside the link: a process it left
    // behind may hold the link open long after it. -1 where the kernel has
    // no pidfds; the link's end is watched alone then.
    int program_fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    // The person makes ready while the program starts. A person that cannot
    // ends the program as a stop signal does, before it has had an answer.
    if (!service->program_started(err)) {
        end_unstarted(pid);
        close(link[0]);
        if (program_fd >= 0) close(program_fd);
        return kExitUsage;
    }
    service->watch_link(link[0], program_fd);
    std::string fault;
    bool clean = serve_link(link[0], program_fd, service, &fault);
    close(link[0]);
    if (!clean) end_after_fault(pid);
    *end = run_end(wait_for(pid));
    end->LinkFault = std::move(fault);
    if (program_fd >= 0) close(program_fd);
    return 0;
}
