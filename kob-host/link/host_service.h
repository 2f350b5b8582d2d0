// The resident host and DOS's drive services, as kob-host answers them.
//
// Every INT 21h call that reaches kob-host comes here with its registers and
// the bytes KOB passed at ES:DX: the installation check, signals, commands,
// messages, menus, opens and file lists of the host (AX = 20CAh), and DOS's
// get-drive (AH = 19h) and select-drive (AH = 0Eh). The answer goes back in
// the registers, with the names of a file list beside them. The person at
// the keyboard answers menus (and may answer opens and lists); every call is
// written to the transcript once it has been answered. A script may also
// spoil replies (person/host_fault.h).

#ifndef KOB_KOB_HOST_LINK_HOST_SERVICE_H_
#define KOB_KOB_HOST_LINK_HOST_SERVICE_H_

#include <stdint.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kob-host/drives/drive_paths.h"
#include "kob-host/person/host_fault.h"
#include "kob-host/person/person.h"
#include "kob-host/records/transcript.h"
#include "kob-host/run/run_folder.h"
#include "protocol/dos_regs.h"
#include "protocol/host_protocol.h"

// How the host presents itself.
struct HostSetup {
    uint16_t Version = kStandInHostVersion;  // BL = Version / 100, BH = Version % 100
    bool Absent = false;     // leave the installation check unanswered
};

// One call on its way through: the registers (answered in place), the bytes
// at ES:DX, the names of a file-list answer, the transcript's line, and how
// the reply is to be spoiled.
struct HostCall {
    DosRegs* Regs;
    std::string_view Payload;
    std::vector<std::string>* Names;
    JsonLine Line;
    ReplyFault* Fault;
};

class HostService {
  public:
    // The service keeps the pointers; they must outlive it.
    HostService(const HostSetup& setup, DriveMap* drives, Person* person, Transcript* transcript)
        : setup_(setup), drives_(drives), person_(person), transcript_(transcript) {}

    // Answers one call: *regs as received, payload the bytes at ES:DX (text
    // without its NUL, or the MenuRecord). Writes the answer into *regs and,
    // for a file list, its names into *names (cleared otherwise). Returns how
    // the person wants the reply spoiled; a call that is hung up is not
    // answered at all, and neither is one during which a stop signal came or
    // whose transcript line could not be written.
    ReplyFault answer(DosRegs* regs, std::string_view payload, std::vector<std::string>* names);

    // Spoils the replies as faults says (the script person); without it the
    // host is honest. faults must outlive the service.
    void inject_faults(HostFaults* faults) { faults_ = faults; }

    // Takes kob-host's end of the link and a pidfd of the program (-1 for
    // none), to see whether the program is still there, and hands the
    // person the one that tells it best (Person::watch_link).
    // The program has started: the person makes ready (Person::ready).
    bool program_started(std::string* err) { return person_->ready(err); }

    void watch_link(int fd, int program_fd) {
        link_fd_ = fd;
        program_fd_ = program_fd;
        person_->watch_link(program_fd >= 0 ? program_fd : fd);
    }

    // Names the person's own definition file (person_path) wherever a
    // message KOB shows names the copy or link it reads (run_path), as when
    // the file was deleted during the run: the person never saw the run
    // folder. Both are CP932; the transcript keeps KOB's text as it came.
    void name_definition(std::string run_path, std::string person_path) {
        run_definition_ = std::move(run_path);
        person_definition_ = std::move(person_path);
    }

    // Has the run folder's definition placed afresh, when the person's file
    // (named person_path, UTF-8) has changed, once each menu is answered and
    // before KOB hears the answer: KOB's next reading then sees the change.
    // The lines the new copy leaves out are told to the person. folder must
    // outlive the service.
    void watch_definition(RunFolder* folder, std::string person_path) {
        definition_folder_ = folder;
        definition_name_ = std::move(person_path);
    }

    // The definition file KOB said it cannot read (CP932, named as the
    // person knows it), or nothing when it read it.
    const std::optional<std::string>& unread_definition() const { return unread_definition_; }

    // Writes the transcript's last line: {"exit":N}, or {"signal":N}.
    void finish(bool signalled, int code);

    // The answerers of the host's services (BL = 4), by their BH.
    void command(HostCall* call);
    void message(HostCall* call);
    void menu(HostCall* call);
    void open(HostCall* call);
    void file_list(HostCall* call);

  private:
    // True when the program's end of the link has closed: it died while its
    // call was being answered.
    bool program_gone() const;

    void check(HostCall* call);
    void signal(HostCall* call);
    void get_drive(HostCall* call);
    void select_drive(HostCall* call);
    void unknown(HostCall* call);
    void dispatch(HostCall* call);
    void refresh_definition();
    // Keeps the path of a message that says KOB cannot read its definition.
    void note_unread_definition(std::string_view text);

    HostSetup setup_;
    DriveMap* drives_;
    Person* person_;
    HostFaults* faults_ = nullptr;  // none: every reply is honest
    int link_fd_ = -1;  // kob-host's end of the link, or -1 when none is watched
    int program_fd_ = -1;  // a pidfd of the program, or -1
    Transcript* transcript_;
    uint32_t calls_ = 0;  // the calls received so far
    std::string run_definition_;     // see name_definition; "" for none
    std::string person_definition_;
    std::optional<std::string> unread_definition_;  // see unread_definition
    RunFolder* definition_folder_ = nullptr;  // see watch_definition; null for none
    std::string definition_name_;
};

#endif  // KOB_KOB_HOST_LINK_HOST_SERVICE_H_
