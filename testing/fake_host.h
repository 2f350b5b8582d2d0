// An in-process fake of the resident host and of DOS's drive services.
//
// A FakeHost hooks the INT 21h vector while it lives. It records every call
// with what was passed, and answers from queues that the test fills: menu
// results with cursors, open results and file lists. An empty queue answers
// as the person leaving (menu -1), a file that exists (open 0) and an empty
// list. It also puts the host registers, the far table and the platform's
// test hooks back into their start state, so each test begins from a clean
// run (a test builds its own run state: testing/run_parts.h).

#ifndef KOB_TESTING_FAKE_HOST_H_
#define KOB_TESTING_FAKE_HOST_H_

#include <stdint.h>

#include <deque>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "protocol/host_protocol.h"

// One call that reached the fake, as it was received.
struct RecordedCall {
    std::string Kind;  // check, signal, command, message, menu, open, file_list,
                       // get_drive, select_drive, unknown
    DosRegs Regs;      // the registers as received
    std::string Text;  // the text or path at ES:DX (CP932 bytes)
    uint8_t Width = 0;                 // menu: the record's width byte
    uint8_t Count = 0;                 // menu: the record's count byte
    std::vector<std::string> Entries;  // menu: the record's count + 1 strings
};

// A menu answer: the result (CX) and, unless KeepCursor, the cursor (BX).
struct MenuAnswer {
    int16_t Result;
    int16_t Cursor = 0;
    bool KeepCursor = false;
};

// A file-list answer. Count, when not -1, is answered instead of the number
// of names; Terminated false leaves the last name without its NUL at the end
// of the host's area. TableOffset is where the far pointers start in the
// host's area: a table that runs past offset FFFFh goes on at offset 0, as a
// 16-bit offset would, and a few names then follow where it ends.
struct ListAnswer {
    std::vector<std::string> Names;
    int Count = -1;
    bool Terminated = true;
    uint16_t TableOffset = 0;
};

class FakeHost {
  public:
    FakeHost();
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    // What the installation check answers.
    uint16_t Version = kStandInHostVersion;  // BL = Version / 100, BH = Version % 100
    bool Absent = false;     // answer nothing, as if no host were resident

    // DOS's drive state: the current drive (from 0) and the count reported.
    uint8_t Drive = 2;
    uint8_t DriveCount = 26;

    std::deque<MenuAnswer> MenuAnswers;
    std::deque<int16_t> OpenAnswers;
    std::deque<ListAnswer> ListAnswers;

    // Every call in order.
    std::vector<RecordedCall> Calls;

    // Queue helpers.
    void menu(int16_t result, int16_t cursor) { MenuAnswers.push_back({result, cursor, false}); }
    void leave() { MenuAnswers.push_back({kMenuLeft, 0, true}); }
    void open(int16_t result) { OpenAnswers.push_back(result); }
    void list(std::vector<std::string> names) { ListAnswers.push_back({std::move(names)}); }

    // The calls of one kind, in order.
    std::vector<RecordedCall> calls(const std::string& kind) const;
    // The kinds of all calls, joined by blanks: "check get_drive ...".
    std::string kinds() const;

  private:
    struct Answerer;
    static const Answerer kDosFunctions[];
    static const Answerer kServices[];

    static void handle(DosRegs* regs);
    void answer(DosRegs* regs);
    // Finds function in table, records the call's kind and answers it.
    void dispatch(std::span<const Answerer> table, uint8_t function, DosRegs* regs, RecordedCall* call);
    void answer_host(DosRegs* regs, RecordedCall* call);
    void answer_check(DosRegs* regs);
    void answer_get_drive(DosRegs* regs);
    void answer_select_drive(DosRegs* regs);
    void answer_menu(DosRegs* regs);
    void answer_open(DosRegs* regs);
    void answer_list(DosRegs* regs);

    Int21Handler previous_;
    std::vector<uint8_t> area_;  // the host's own memory, for file lists
};

// Reads a whole file into a string; "" when it cannot be read.
std::string read_file(const std::string& path);

// Writes bytes to a file, replacing it.
void write_file(const std::string& path, const std::string& bytes);

#endif  // KOB_TESTING_FAKE_HOST_H_
