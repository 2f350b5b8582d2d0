// Interactive mode: the person at the keyboard is at a terminal.
//
// Without --script kob-host shows menus and messages on the terminal and
// records the files KOB opens; when KOB has ended it hands them to the
// user's editor, or with --print writes their paths to standard output. A
// build without the terminal host refuses interactive mode with a message.

#ifndef KOB_KOB_HOST_PERSON_INTERACTIVE_H_
#define KOB_KOB_HOST_PERSON_INTERACTIVE_H_

#include <stdint.h>

#include <memory>
#include <optional>
#include <string>

#include "kob-host/drives/drive_paths.h"
#include "kob-host/person/person.h"

// What becomes of the files when KOB has ended.
enum class HandOver : uint8_t {
    Editor,  // they open in the user's editor
    Print,   // --print: their paths, one a line
    Print0,  // --print0: their paths, each followed by a NUL
};

// What the menus' preview of what Enter opens is shown with.
struct PreviewChoice {
    const DriveMap* Drives = nullptr;  // the run's drives, which outlive the person
    std::optional<bool> Shown;         // --preview, --no-preview; none: on a wide screen
};

// Opens the terminal and returns its person, who hands the files over as
// hand_over says and shows the preview as preview says; null with a message
// in *err when there is no terminal to run on. Curses starts once the
// program has (Person::ready).
std::unique_ptr<Person> start_interactive(HandOver hand_over, const PreviewChoice& preview, std::string* err);

#endif  // KOB_KOB_HOST_PERSON_INTERACTIVE_H_
