// Interactive mode on the terminal host.

#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "kob-host/interactive.h"
#include "kob-host/stop_signal.h"
#include "kob-host/terminal/terminal_host.h"
#include "protocol/host_protocol.h"

namespace {

// Passes menus, messages and the bell to the terminal, and gathers the files the program opens.
// They are printed or handed to the editor only in finish(), once the terminal host has stopped.
class TerminalPerson : public Person {
  public:
    explicit TerminalPerson(bool print) : print_(print) {}

    // The terminal is started only if it is available.
    bool start(std::string* err) { return TerminalHost::available(err) && terminal_.start(err); }

    MenuChoice menu(const MenuShown& shown) override {
        TerminalMenuReply reply = terminal_.menu(shown.Width, shown.Entries, shown.Cursor, shown.HostVersion);
        return MenuChoice{.Result = reply.Result, .Cursor = reply.Cursor};
    }

    // Notes the file and lets the default answer stand.
    int16_t open(const std::string& local, uint8_t mode, int16_t fallback) override {
        struct stat st;
        // A path that stat cannot read is no folder, so a file that does not exist yet is still
        // noted.
        bool folder = stat(local.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        // A path is kept once, with the mode of its first open.
        bool known = std::any_of(opened_.begin(), opened_.end(), [&](const OpenedFile& f) { return f.Path == local; });
        if (!local.empty() && !folder && !known) opened_.push_back(OpenedFile{local, mode == kOpenReadOnly});
        return fallback;
    }

    // Leaves the list to HostService::file_list(), which then reads the drives.
    std::optional<std::vector<std::string>> list() override { return std::nullopt; }

    void message(const std::string& text) override { terminal_.message(text); }

    void notice(const std::string& text) override { terminal_.message(text); }

    void signal(uint8_t code) override {
        // Other signal codes are ignored.
        if (code == kBellSignal) terminal_.bell();
    }

    void watch_link(int fd) override { terminal_.watch_link(fd); }

    int finish(int exit_code) override {
        // Comes first on every path, so the terminal is stopped even after a stop signal and
        // before any output.
        terminal_.stop();
        // A run that a stop signal ended opens and prints nothing.
        if (stop_signal() != 0) return exit_code;
        if (print_) {
            for (const OpenedFile& f : opened_) printf("%s\n", f.Path.c_str());
            fflush(stdout);
        } else if (!opened_.empty()) {
            std::string err;
            // A failed editor is reported on stderr but does not change the exit code.
            if (open_in_editor(opened_, &err) < 0) fprintf(stderr, "kob-host: %s\n", err.c_str());
        }
        return exit_code;
    }

  private:
    bool print_;
    TerminalHost terminal_;
    std::vector<OpenedFile> opened_;
};

}  // namespace

std::unique_ptr<Person> start_interactive(const Options& options, std::string* err) {
    auto person = std::make_unique<TerminalPerson>(options.Print);
    // On failure the person is destroyed here, and the caller gets null.
    if (!person->start(err)) return nullptr;
    return person;
}
