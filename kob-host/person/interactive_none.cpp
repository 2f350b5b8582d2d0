// Interactive mode in a build without the terminal host.

#include "kob-host/person/interactive.h"

#include "kob-host/records/language.h"

std::unique_ptr<Person> start_interactive(HandOver, const PreviewChoice&, std::string* err) {
    *err = tr("this kob-host has no terminal host; give --script FILE");
    return nullptr;
}
