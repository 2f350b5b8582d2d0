// The person at the keyboard: who answers the calls that need a human.
//
// kob-host answers most calls itself, from its options and drives. A menu,
// and where they choose to, an open or a file list, are answered by a
// Person: the script in script mode, the terminal otherwise. Messages and
// signals are shown to the person; they need no answer.

#ifndef KOB_HOST_PERSON_H_
#define KOB_HOST_PERSON_H_

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

// A menu as the host received it.
struct MenuShown {
    uint8_t Width;                     // the record's width byte
    std::vector<std::string> Entries;  // title, then the items (CP932)
    uint8_t Cursor;                    // the CL received: the starting position
    uint16_t HostVersion;              // what the installation check reports
};

// What the person did with a menu: CX and BX as the host answers them.
struct MenuChoice {
    int16_t Result;
    int16_t Cursor;
};

class Person {
  public:
    virtual ~Person() = default;

    // Answers a menu.
    virtual MenuChoice menu(const MenuShown& shown) = 0;

    // Answers host_open of a file whose local path is local ("" when it does
    // not resolve), with mode the CL received; fallback is the drives' answer.
    virtual int16_t open(const std::string& local, uint8_t mode, int16_t fallback) = 0;

    // The names to answer a file list with (CP932), or nothing to let the
    // drives answer.
    virtual std::optional<std::vector<std::string>> list() = 0;

    // Shows a message text (CP932).
    virtual void message(const std::string& text) = 0;

    // Receives a signal code.
    virtual void signal(uint8_t code) = 0;

    // Called once when the program has ended with exit_code (kob-host's code
    // for it: 128 + N after signal N). Returns the code kob-host exits with.
    virtual int finish(int exit_code) { return exit_code; }
};

#endif  // KOB_HOST_PERSON_H_
