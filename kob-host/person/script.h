// Script mode: the person's answers read from a file, one a line: `menu`,
// `open` and `list` queue the answers of their kind, used in order, and
// `hangup`, `reply-size` and `reply-version` spoil the reply to one call.
// The README's "Script lines" gives every line's form; kKeywords in
// script.cpp holds them, one row a line, so that a new line is a row, its
// parser, its answer in ScriptPerson and its words in the README.
//
// A word that begins with '#' starts a comment; blank lines are ignored. The
// file is UTF-8 and names are converted to CP932. A kind whose queue is
// empty answers as the person leaving the menu (-1) or, for open and list,
// from the drives, so no script can make a run wait for ever.

#ifndef KOB_KOB_HOST_PERSON_SCRIPT_H_
#define KOB_KOB_HOST_PERSON_SCRIPT_H_

#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kob-host/person/host_fault.h"
#include "kob-host/person/person.h"

// The largest script kob-host reads: far more than any test needs, and
// little enough to hold.
inline constexpr size_t kMaxScriptBytes = 16 * 1024 * 1024;
// The longest word of a script: room for a file list's name far past what
// KOB's host area holds.
inline constexpr size_t kMaxScriptWordBytes = 64 * 1024;

// A menu answer from the script.
struct ScriptMenu {
    int16_t Result;
    std::optional<int16_t> Cursor;  // none: the cursor the host was given
};

// A file-list answer from the script.
struct ScriptList {
    std::vector<std::string> Names;  // CP932
    ListFault Fault;
};

// The parsed script: a queue per kind, and the spoiled replies by call number.
struct Script {
    std::deque<ScriptMenu> Menus;
    std::deque<int16_t> Opens;
    std::deque<ScriptList> Lists;
    std::map<uint32_t, ReplyFault> Faults;
};

// Parses the text of a script named file_name. Returns false with
// "FILE:LINE: why" in *err at the first bad line, a word longer than
// kMaxScriptWordBytes among them. A word at fault is quoted by its start.
bool parse_script(std::string_view text, const std::string& file_name, Script* out, std::string* err);

// Reads and parses the script on fd, named path in messages, a line at a
// time: what load_script does once the file is open.
bool read_script(int fd, const std::string& path, Script* out, std::string* err);

// Reads and parses the script file at path, a line at a time. A file larger
// than kMaxScriptBytes, or one with a word too long, is refused as soon as
// reading finds it, without holding the rest.
bool load_script(const std::string& path, Script* out, std::string* err);

// The person whose answers come from a script, and who spoils the replies
// the script's fault lines name.
class ScriptPerson : public Person, public HostFaults {
  public:
    explicit ScriptPerson(Script script) : script_(std::move(script)) {}

    MenuReply menu(const MenuShown& shown) override;
    int16_t open(std::string_view dos_path, const std::string& local, uint8_t mode, int16_t fallback) override;
    std::optional<std::vector<std::string>> list() override;
    void message(const std::string&) override {}
    // Writes the notice on standard error, as UTF-8.
    void notice(const std::string& text) override;
    void signal(uint8_t) override {}
    bool reads_menu_entries() const override { return false; }
    ReplyFault reply_fault(uint32_t call) override;
    ListFault list_fault() override { return last_list_fault_; }

  private:
    Script script_;
    ListFault last_list_fault_;
};

#endif  // KOB_KOB_HOST_PERSON_SCRIPT_H_
