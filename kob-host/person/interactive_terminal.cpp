// Interactive mode on the terminal host.

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unordered_set>
#include <vector>

#include "kob-host/drives/drive_paths.h"
#include "kob-host/person/choice_outcome.h"
#include "kob-host/records/cp932.h"
#include "kob-host/person/interactive.h"
#include "kob-host/records/language.h"
#include "kob-host/records/shown_text.h"
#include "kob-host/run/exit_codes.h"
#include "kob-host/run/stop_signal.h"
#include "kob-host/terminal/editor_command.h"
#include "kob-host/terminal/path_print.h"
#include "kob-host/terminal/preview_pane.h"
#include "kob-host/terminal/terminal_host.h"
#include "kob_texts.h"
#include "protocol/host_protocol.h"

namespace {

// kob-host's code when the person left the menu without choosing, as fzf's.
constexpr int kExitLeft = 130;

// A message for the box, in the person's language: the box shows CP932.
std::string shown(const char* msgid) { return utf8_to_cp932_shown(tr_utf8(msgid)); }

class TerminalPerson : public Person {
  public:
    explicit TerminalPerson(HandOver hand_over) : hand_over_(hand_over) {}

    // Only the terminal is opened at first: curses starts in ready(), while
    // the program starts.
    bool open(std::string* err) { return terminal_.open(err); }

    bool ready(std::string* err) override { return terminal_.start(err); }

    void set_preview(const PreviewChoice& preview) {
        terminal_.set_preview(PaneSetup{.Drives = preview.Drives, .Shown = preview.Shown});
    }

    MenuReply menu(const MenuShown& shown) override {
        MenuReply reply = terminal_.menu(shown.Width, shown.Entries, shown.Cursor, shown.HostVersion);
        left_ = reply.Result == kMenuLeft;
        outcome_.menu_answered(reply.Result == kMenuChosen);
        return reply;
    }

    int16_t open(std::string_view dos_path, const std::string& local, uint8_t mode, int16_t fallback) override {
        // A FIFO, a device or a link loop would hang the editor or mean
        // nothing to a --print reader: the person is told, and it is left.
        if (std::string fault = local_file_fault(local); !local.empty() && !fault.empty()) {
            std::string why = trf(": %s; it is not opened", fault.c_str());
            terminal_.message(std::string(dos_path) + utf8_to_cp932_shown(locale_to_utf8(why)));
            outcome_.refused(dos_path, fault);
            return fallback;
        }
        struct stat st;
        bool folder = stat(local.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        outcome_.open(dos_path, local, folder);
        folder_ = folder ? std::string(dos_path) : std::string();
        unmapped_ = local.empty() ? std::string(dos_path) : std::string();
        if (!local.empty() && !folder && opened_paths_.insert(local).second) {
            opened_.push_back(OpenedFile{local, mode == kOpenReadOnly});
        }
        return fallback;
    }

    std::optional<std::vector<std::string>> list() override { return std::nullopt; }

    void listed(std::string_view pattern, size_t names) override { outcome_.listed(pattern, names); }

    // KOB tells a path that did not open as a file it opens anew; one on no
    // mapped drive opens nothing at all, which the box says too. A folder
    // named without its closing '\' is no new file either: the box says
    // instead how to write it.
    void message(const std::string& text) override {
        bool unmapped = !unmapped_.empty() && text.find(unmapped_) != std::string::npos;
        bool folder = !folder_.empty() && text.find(folder_) != std::string::npos;
        std::string folder_path = std::move(folder_);
        unmapped_.clear();
        folder_.clear();
        if (folder) {
            terminal_.message(utf8_to_cp932_shown(shown_text(locale_to_utf8(folder_named_as_file(folder_path)))));
            return;
        }
        std::string read = box_line(kob_text_for_person(text));
        terminal_.message(unmapped ? read + "\n" + shown(kTextTermUnmappedNote) : read);
    }

    void notice(const std::string& text) override { terminal_.notice(shown_text(text)); }

    void signal(uint8_t code) override {
        if (code == kBellSignal) terminal_.bell();
    }

    void watch_link(int fd) override { terminal_.watch_link(fd); }

    void entries_at(const std::string& path) override { terminal_.read_entries_from(path); }

    // The warnings are shown in a box over the first menu.
    void warn_at_start(const std::vector<std::string>& lines) override {
        std::string text;
        for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + shown_text(line);
        if (!text.empty()) terminal_.notice_at_first_menu(text);
    }

    // KOB's own code stands when it is not 0; else the code says how the
    // person's run ended (see hand_over).
    int finish(int exit_code) override {
        terminal_.stop();
        // A run that a stop signal ended opens and prints nothing.
        if (stop_signal() != 0) return exit_code;
        int code = hand_over();
        return exit_code != 0 ? exit_code : code;
    }

  private:
    // A line of CP932 text that carries a name, for a box: its controls
    // escaped as on standard error (records/shown_text.h).
    static std::string box_line(const std::string& cp932) { return utf8_to_cp932_shown(shown_cp932_text(cp932)); }

    // Opens or prints the files. Returns 0 when there were files and they
    // were opened or printed; kExitLeft when the person left the menu without
    // choosing; kExitNothingOpened when the choice opened nothing; else the
    // editor's code (see open_in_editor), with its message. Every path of
    // the choice that came to nothing is named on standard error.
    int hand_over() {
        for (const std::string& line : outcome_.lines()) tell("kob-host", line);
        if (outcome_.opened_nothing()) return kExitNothingOpened;
        if (opened_.empty()) return left_ ? kExitLeft : 0;
        if (hand_over_ != HandOver::Editor) return print();
        std::string err;
        int code = open_in_editor(opened_, &err);
        if (code != 0) tell("kob-host", err);
        return code;
    }

    // Writes the paths on standard output; a write that fails (a full disk,
    // a closed pipe) is kob-host's own failure.
    int print() {
        std::vector<std::string> paths;
        for (const OpenedFile& f : opened_) paths.push_back(f.Path);
        PrintForm form = hand_over_ == HandOver::Print0 ? PrintForm::Nul : PrintForm::Lines;
        std::string text = print_paths(paths, form, isatty(STDOUT_FILENO));
        if (fwrite(text.data(), 1, text.size(), stdout) == text.size() && fflush(stdout) == 0) return 0;
        // A reader that closed the pipe chose to (--print | head -1): a quiet
        // end, with the code of a writer that SIGPIPE ended, as coreutils'.
        if (errno == EPIPE) return kSignalExitBase + SIGPIPE;
        tell("kob-host", trf("cannot write standard output: %s", system_error(errno)));
        return kExitUsage;
    }

    HandOver hand_over_;
    bool left_ = false;  // the last menu was left without a choice
    TerminalHost terminal_;
    std::vector<OpenedFile> opened_;            // in the order they were opened
    std::unordered_set<std::string> opened_paths_;  // the same paths, to find one at once
    ChoiceOutcome outcome_;
    std::string unmapped_;  // the path of the last open, when it is on no mapped drive
    std::string folder_;    // the path of the last open, when it is a folder
};

}  // namespace

std::unique_ptr<Person> start_interactive(HandOver hand_over, const PreviewChoice& preview, std::string* err) {
    auto person = std::make_unique<TerminalPerson>(hand_over);
    if (!person->open(err)) return nullptr;
    person->set_preview(preview);
    return person;
}
