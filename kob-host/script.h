// Script mode: the person's answers read from a file.
//
// A script holds one answer a line, queued per kind and used in order:
//
//   menu RESULT [CURSOR]   host_menu answers RESULT, and CURSOR (default:
//                          the cursor it was given)
//   open RESULT            host_open answers RESULT
//   list [NAME ...]        host_file_list answers these names
//
// A word that begins with '#' starts a comment; blank lines are ignored. The
// file is UTF-8 and names are converted to CP932. A kind whose queue is
// empty answers as the person leaving the menu (-1) or, for open and list,
// from the drives, so no script can make a run wait for ever.

#ifndef KOB_HOST_SCRIPT_H_
#define KOB_HOST_SCRIPT_H_

#include <stdint.h>

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kob-host/person.h"

// A menu answer from the script.
struct ScriptMenu {
    int16_t Result;
    std::optional<int16_t> Cursor;  // none: the cursor the host was given
};

// The parsed script: a queue per kind.
struct Script {
    std::deque<ScriptMenu> Menus;
    std::deque<int16_t> Opens;
    std::deque<std::vector<std::string>> Lists;  // CP932 names
};

// Parses the text of a script named file_name. Returns false with
// "FILE:LINE: why" in *err at the first bad line.
bool parse_script(std::string_view text, const std::string& file_name, Script* out, std::string* err);

// Reads and parses the script file at path.
bool load_script(const std::string& path, Script* out, std::string* err);

// The person whose answers come from a script.
class ScriptPerson : public Person {
  public:
    explicit ScriptPerson(Script script) : script_(std::move(script)) {}

    MenuChoice menu(const MenuShown& shown) override;
    int16_t open(const std::string& local, uint8_t mode, int16_t fallback) override;
    std::optional<std::vector<std::string>> list() override;
    void message(const std::string&) override {}
    void signal(uint8_t) override {}

  private:
    Script script_;
};

#endif  // KOB_HOST_SCRIPT_H_
