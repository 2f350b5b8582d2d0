/*
 * Replays a binary log record by record through a HostService, so that the service itself produces
 * the transcript. The whole file is read into memory, its header is checked and sets up the
 * service, and a view then moves over the records. Before each call is handed over, its logged
 * answer is loaded into the ReplayPerson and the DriveMap, which the service consults while
 * answering; both live as long as the replay. A bad record stops the replay with an error, after
 * the earlier records have already gone through the service.
 */
#include "kob-host/link/resident_log.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "kob-host/link/host_service.h"
#include "kob-host/person/person.h"
#include "kob-host/records/language.h"
#include "kob-host/records/shown_text.h"
#include "kob-host/run/exit_codes.h"
#include "protocol/resident_log.h"

namespace {

// The person who answers what KOBHOST answered to the record being replayed.
class ReplayPerson : public Person {
  public:
    // Must run before the service answers the record, or the person would repeat the previous
    // record's answer.
    void set(const DosLogRecord& record, std::vector<std::string> names) {
        answered_ = record.Answered;
        names_ = std::move(names);
    }
    MenuReply menu(const MenuShown&) override {
        // The registers are unsigned and the reply is signed, so a CX of 0xFFFF becomes a Result
        // of -1.
        return MenuReply{.Result = static_cast<int16_t>(answered_.CX), .Cursor = static_cast<int16_t>(answered_.BX)};
    }
    int16_t open(std::string_view, const std::string&, uint8_t, int16_t) override { return static_cast<int16_t>(answered_.BX); }
    // An empty list is still returned as a list, not as nullopt.
    std::optional<std::vector<std::string>> list() override { return names_; }
    void message(const std::string&) override {}
    void notice(const std::string&) override {}
    void signal(uint8_t) override {}

  private:
    DosRegs answered_ = {};
    std::vector<std::string> names_;
};

// The names of a file-list answer: NUL-terminated, one after another.
std::vector<std::string> split_names(std::string_view bytes) {
    std::vector<std::string> names;
    while (!bytes.empty()) {
        // Without a closing NUL, find gives npos and the minimum takes the rest as the last name.
        // "A\0B" gives "A" and "B"; "A\0\0" gives "A" and an empty name.
        size_t nul = std::min(bytes.find('\0'), bytes.size());
        names.emplace_back(bytes.substr(0, nul));
        bytes.remove_prefix(std::min(nul + 1, bytes.size()));
    }
    return names;
}

// Reads the log's header. Returns false with the reason in *why.
bool read_header(std::string_view log, DosLogHeader* out, std::string* why) {
    // The size is tested first, so memcmp and the copy below stay inside the log.
    if (log.size() < sizeof *out || memcmp(log.data(), kDosLogMagic, sizeof kDosLogMagic) != 0) {
        *why = tr("not a KOBHOST log");
        return false;
    }
    memcpy(out, log.data(), sizeof *out);
    if (out->Version != kDosLogVersion) {
        *why = trf("log format version %d, this kob-host reads version %d", static_cast<int>(out->Version),
                   static_cast<int>(kDosLogVersion));
        return false;
    }
    return true;
}

// Reads the whole file at path into *out. Returns false with errno when it
// cannot be opened or read. (A plain read, not a stream: the streams would
// bring the C++ library's locales into kob-host, which every run loads.)
bool read_whole_file(const std::string& path, std::string* out) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    constexpr size_t kReadBytes = 64 * 1024;
    char buf[kReadBytes];
    for (;;) {
        ssize_t got = read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // close may overwrite errno, which the caller puts into its message.
            int error = errno;
            close(fd);
            errno = error;
            return got == 0;
        }
        out->append(buf, static_cast<size_t>(got));
    }
}

// Sets the drives so that HostService answers a drive service as DOS did.
void take_drive_answer(const DosLogRecord& record, DriveMap* drives) {
    // The function is AH and the drive answer AL: 0x1900 answered with 0x1902 sets Current to 2,
    // and 0x0E00 answered with 0x0E03 sets Count to 3.
    uint8_t function = record.Asked.AX >> 8;
    uint8_t al = record.Answered.AX & 0xFF;
    if (function == kDosGetDrive) drives->Current = al;
    if (function == kDosSelectDrive) drives->Count = al;
}

}  // namespace

bool dos_log_to_transcript(const std::string& log_path, Transcript* transcript, std::string* err) {
    std::string log;
    if (!read_whole_file(log_path, &log)) {
        *err = trf("cannot open log %s: %s", log_path.c_str(), system_error(errno));
        return false;
    }
    DosLogHeader header;
    std::string why;
    if (!read_header(log, &header, &why)) {
        *err = log_path + ": " + why;
        return false;
    }
    DriveMap drives;
    ReplayPerson person;
    HostService service(HostSetup{.Version = header.HostVersion, .Absent = (header.Flags & kDosLogAbsent) != 0},
                        &drives, &person, transcript);
    // A view into log, which must stay unchanged while records are cut from it.
    std::string_view rest = std::string_view(log).substr(sizeof header);
    for (int number = 1; !rest.empty(); ++number) {
        DosLogRecord record;
        if (rest.size() < sizeof record) {
            *err = trf("%s: record %d is cut short", log_path.c_str(), number);
            return false;
        }
        memcpy(&record, rest.data(), sizeof record);
        rest.remove_prefix(sizeof record);
        // The first length is widened to size_t before the addition. This test must precede the
        // substr calls, which rely on both lengths fitting in rest.
        if (rest.size() < size_t{record.PassedBytes} + record.AnswerBytes ||
            (record.Kind != kDosLogCall && record.Kind != kDosLogExit)) {
            *err = trf("%s: record %d is malformed", log_path.c_str(), number);
            return false;
        }
        std::string_view passed = rest.substr(0, record.PassedBytes);
        std::string_view answer = rest.substr(record.PassedBytes, record.AnswerBytes);
        rest.remove_prefix(record.PassedBytes + record.AnswerBytes);
        if (record.Kind == kDosLogExit) {
            // The exit code is the low byte of AX: 0x4C07 finishes with 7.
            service.finish(false, record.Asked.AX & 0xFF);
            continue;
        }
        person.set(record, split_names(answer));
        take_drive_answer(record, &drives);
        // A copy, because the service answers in place; the registers and names it returns are
        // then dropped, as only the transcript matters here.
        DosRegs regs = record.Asked;
        std::vector<std::string> names;
        service.answer(&regs, passed, &names);
    }
    return true;
}

int dos_log_main(const std::string& log_path, const std::optional<std::string>& transcript_path) {
    Transcript transcript;
    std::string err;
    if (!transcript.open(transcript_path.value_or("/dev/stdout"), &err) ||
        !dos_log_to_transcript(log_path, &transcript, &err)) {
        tell("kob-host", err);
        return kExitUsage;
    }
    // The replay does not report failed transcript writes itself, so they are looked for once it
    // has ended.
    if (transcript.failed()) {
        tell("kob-host", transcript.error());
        return kExitUsage;
    }
    return 0;
}
