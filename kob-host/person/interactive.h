// Interactive mode: the person at the keyboard is at a terminal.
//
// Without --script kob-host shows menus and messages on the terminal and
// records the files KOB opens; when KOB has ended it hands them to the
// user's editor, or with --print writes their paths to standard output. A
// build without the terminal host refuses interactive mode with a message.

#ifndef KOB_KOB_HOST_PERSON_INTERACTIVE_H_
#define KOB_KOB_HOST_PERSON_INTERACTIVE_H_

#include <memory>
#include <string>

#include "kob-host/options.h"
#include "kob-host/person/person.h"

// Starts the terminal and returns its person; null with a message in *err
// when there is no terminal to run on.
std::unique_ptr<Person> start_interactive(const Options& options, std::string* err);

#endif  // KOB_KOB_HOST_PERSON_INTERACTIVE_H_
