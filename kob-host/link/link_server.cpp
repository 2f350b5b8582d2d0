#include "kob-host/link/link_server.h"

#include <errno.h>
#include <poll.h>
#include <sched.h>
#include <stddef.h>
#include <string.h>
#include <sys/socket.h>

#include <chrono>
#include <memory>
#include <vector>

#include "kob-host/records/language.h"
#include "kob-host/run/stop_signal.h"
#include "protocol/link_wire.h"

namespace {

// How long kob-host looks for the program's next request before it sleeps in
// poll. The program sends it within microseconds of a reply when it has
// little to do in between, and waking a sleeping poll costs tens of them
// when the two run on different CPUs; a program that works longer costs this
// much CPU time at most, once a call. The person's keys are waited for
// elsewhere, asleep.
constexpr std::chrono::microseconds kSpinTime{100};

// Room for the largest request and a byte more, which tells one too large.
constexpr size_t kReceiveBytes = kLinkMaxMessage + 1;

// Where requests are received: size bytes at Bytes.
struct ReceiveBuffer {
    char* Bytes;
    size_t Size;
};

// Tries for the next request without waiting until kSpinTime has passed,
// giving the CPU away between tries: on one CPU the yield is what lets the
// program run and send it. Returns false when none came in time, or a stop
// signal came; else true with what the receive returned in *got.
bool receive_spinning(int fd, ReceiveBuffer buf, ssize_t* got) {
    auto until = std::chrono::steady_clock::now() + kSpinTime;
    for (;;) {
        *got = recv(fd, buf.Bytes, buf.Size, MSG_TRUNC | MSG_DONTWAIT);
        if (*got >= 0 || (errno != EAGAIN && errno != EINTR)) return true;
        if (stop_signal() != 0 || std::chrono::steady_clock::now() >= until) return false;
        sched_yield();
    }
}

// Receives one message into buf; returns its full size (which may exceed
// the buffer), 0 when the other end has closed, the program has ended
// (program_fd, a pidfd, is readable: a process the program left behind may
// still hold the link open) or a stop signal came.
size_t receive(int fd, int program_fd, ReceiveBuffer buf) {
    ssize_t spun;
    if (receive_spinning(fd, buf, &spun)) return spun > 0 ? static_cast<size_t>(spun) : 0;
    if (stop_signal() != 0) return 0;
    for (;;) {
        struct pollfd fds[2] = {{.fd = fd, .events = POLLIN, .revents = 0},
                                {.fd = program_fd, .events = POLLIN, .revents = 0}};
        int ready = poll(fds, program_fd >= 0 ? 2 : 1, -1);
        if (ready < 0 && (errno != EINTR || stop_signal() != 0)) return 0;
        if (ready <= 0) continue;
        if (fds[1].revents != 0) return 0;
        ssize_t got = recv(fd, buf.Bytes, buf.Size, MSG_TRUNC | MSG_DONTWAIT);
        if (got >= 0) return static_cast<size_t>(got);
        if (errno != EAGAIN && errno != EINTR) return 0;
        if (stop_signal() != 0) return 0;
    }
}

bool send_message(int fd, const std::vector<char>& message) {
    ssize_t sent;
    do {
        sent = send(fd, message.data(), message.size(), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(message.size());
}

void append_header(std::vector<char>* out, uint16_t kind, const DosRegs& regs, uint32_t payload) {
    LinkHeader header = {};
    header.Version = kLinkWireVersion;
    header.Kind = kind;
    header.PayloadBytes = payload;
    header.Regs = regs;
    const char* p = reinterpret_cast<const char*>(&header);
    out->insert(out->end(), p, p + sizeof header);
}

// Checks a request; returns false with a message in *fault, after telling
// the program when it speaks another version.
bool valid_request(int fd, const LinkHeader& header, size_t size, std::string* fault) {
    if (header.Version != kLinkWireVersion) {
        *fault = trf("the program speaks link version %d; kob-host speaks version %d", static_cast<int>(header.Version),
                     static_cast<int>(kLinkWireVersion));
        std::vector<char> refusal;
        append_header(&refusal, kLinkRefused, header.Regs, 0);
        send_message(fd, refusal);
        return false;
    }
    const char* why = nullptr;
    if (size > kLinkMaxMessage) {
        why = N_("the program sent a malformed request (longer than any message)");
    } else if (header.Kind != kLinkRequest) {
        why = N_("the program sent a malformed request (not a request)");
    } else if (header.PayloadBytes != size - sizeof header) {
        why = N_("the program sent a malformed request (wrong length)");
    }
    if (why != nullptr) *fault = tr(why);
    return why == nullptr;
}

// Builds the reply to a call into *out: the header with the answered
// registers, then the names of a file list, each with its NUL; spoiled as the
// fault says.
void build_reply(const DosRegs& regs, const std::vector<std::string>& names, const ReplyFault& fault,
                 std::vector<char>* out) {
    uint32_t payload = 0;
    for (const std::string& name : names) payload += static_cast<uint32_t>(name.size()) + 1;
    bool unterminated = fault.Unterminated && payload > 0;
    if (unterminated) --payload;
    out->clear();
    append_header(out, kLinkReply, regs, payload);
    for (const std::string& name : names) out->insert(out->end(), name.c_str(), name.c_str() + name.size() + 1);
    if (unterminated) out->pop_back();
    if (fault.Version) {
        uint16_t version = *fault.Version;
        memcpy(out->data() + offsetof(LinkHeader, Version), &version, sizeof version);
    }
    if (fault.Bytes) out->resize(*fault.Bytes);
}

}  // namespace

bool serve_link(int fd, int program_fd, HostService* service, std::string* fault) {
    // Left as the allocator gives it, not zeroed: only the pages that a
    // message reaches are ever touched, the first few for most runs.
    std::unique_ptr<char[]> in(new char[kReceiveBytes]);
    std::vector<char> out;
    std::vector<std::string> names;
    for (;;) {
        size_t size = receive(fd, program_fd, ReceiveBuffer{.Bytes = in.get(), .Size = kReceiveBytes});
        if (size == 0) return true;
        LinkHeader header;
        if (size < sizeof header) {
            *fault = tr("the program sent a malformed request (shorter than its header)");
            return false;
        }
        memcpy(&header, in.get(), sizeof header);
        if (!valid_request(fd, header, size, fault)) return false;
        DosRegs regs = header.Regs;
        ReplyFault fault =
            service->answer(&regs, std::string_view(in.get() + sizeof header, header.PayloadBytes), &names);
        if (fault.Hangup) return true;
        build_reply(regs, names, fault, &out);
        if (!send_message(fd, out)) return true;
    }
}

std::string link_format_text() {
    std::string text = "link header: ";
    for (const LinkHeaderField& field : kLinkHeaderFields) {
        if (&field != kLinkHeaderFields) text += ", ";
        // Appended piece by piece: GCC 12 misjudges "text" + std::string&&
        // as an overlapping copy (-Wrestrict) when it inlines it.
        text.append(field.Name).append(" ");
        if (field.Words > 1) text.append(std::to_string(field.Words)).append(" x ");
        text.append("u").append(std::to_string(8 * field.WordBytes));
    }
    text.append(" (").append(std::to_string(sizeof(LinkHeader)));
    text += " bytes, in this machine's byte order)\nlink kinds: ";
    for (const LinkKindName& kind : kLinkKindNames) {
        if (&kind != kLinkKindNames) text += ", ";
        text += std::string(kind.Name) + " " + std::to_string(kind.Kind);
    }
    return text + "\n";
}
