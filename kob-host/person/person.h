// The person at the keyboard: who answers the calls that need a human.
//
// kob-host answers most calls itself, from its options and drives. A menu,
// and where they choose to, an open or a file list, are answered by a
// Person: the script in script mode, the terminal otherwise. Messages and
// signals are shown to the person; they need no answer.

#ifndef KOB_KOB_HOST_PERSON_PERSON_H_
#define KOB_KOB_HOST_PERSON_PERSON_H_

#include <stdint.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/host_protocol.h"

// A menu as the host received it.
struct MenuShown {
    uint8_t Width;                     // the record's width byte
    std::vector<std::string> Entries;  // title, then the items (CP932)
    uint8_t Cursor;                    // the CL received: the starting position
    uint16_t HostVersion;              // what the installation check reports
};

class Person {
  public:
    virtual ~Person() = default;

    // Answers a menu.
    virtual MenuReply menu(const MenuShown& shown) = 0;

    // Answers host_open of dos_path (CP932), whose local path is local (""
    // when it does not resolve), with mode the CL received; fallback is the
    // drives' answer.
    virtual int16_t open(std::string_view dos_path, const std::string& local, uint8_t mode, int16_t fallback) = 0;

    // The names to answer a file list with (CP932), or nothing to let the
    // drives answer.
    virtual std::optional<std::vector<std::string>> list() = 0;

    // True when menu() reads the entries; when neither the person nor the
    // transcript does, the host does not copy them out of the record.
    virtual bool reads_menu_entries() const { return true; }

    // Told, once a file list of pattern (CP932) has been answered, how many
    // names the answer handed over.
    virtual void listed(std::string_view, size_t) {}

    // Shows a message text (CP932).
    virtual void message(const std::string& text) = 0;

    // Tells the person what the host did that KOB itself cannot show, such
    // as names left out of a file list (kob-host's own UTF-8 text, which may
    // hold the characters a person wrote).
    virtual void notice(const std::string& text) = 0;

    // Told the definition file KOB reads its entries from (a local path;
    // empty for none), for what the person is shown beside the menu.
    virtual void entries_at(const std::string&) {}

    // Told the warnings kob-host wrote on standard error before the program
    // started (UTF-8 lines), for a person who would not see them there until
    // the run is over.
    virtual void warn_at_start(const std::vector<std::string>&) {}

    // Called once the program has been started, before its first call is
    // answered: what the person needs before the first answer is made ready
    // here, while the program starts (the terminal enters curses mode).
    // False with a message in *err ends the run, and the program with it.
    virtual bool ready(std::string*) { return true; }

    // Receives a signal code.
    virtual void signal(uint8_t code) = 0;

    // Told fd before the first call: a pidfd of the program, or where there
    // is none kob-host's end of the link. A person who waits for keys
    // watches it too, to notice when the program ends: it becomes readable
    // or hangs up then.
    virtual void watch_link(int) {}

    // Called once when the program has ended with exit_code (kob-host's code
    // for it: 128 + N after signal N). Returns the code kob-host exits with.
    virtual int finish(int exit_code) { return exit_code; }
};

#endif  // KOB_KOB_HOST_PERSON_PERSON_H_
