// KOB's end of the link: each INT 21h call as one request and one reply on
// the socket that kob-host handed down. See protocol/link_wire.h for the format.

#include "platform/posix/link_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "kob_texts.h"
#include "platform/posix/far_posix.h"
#include "platform/platform.h"
#include "protocol/host_protocol.h"
#include "protocol/link_wire.h"
#include "protocol/menu_record.h"

namespace {

// How long KOB looks for a reply before it sleeps in the receive. kob-host
// answers most calls within a few microseconds, while waking a sleeping
// receive costs tens of them when the two programs run on different CPUs;
// a longer answer (the person at the menu, a large file list) costs this
// much CPU time at most, once a call.
constexpr int64_t kSpinNanoseconds = 100 * 1000;

int LinkFd = -1;
uint8_t Outgoing[kLinkMaxMessage];
// One byte more than the largest message, so that a longer one shows.
uint8_t Incoming[kLinkMaxMessage + 1];
// The host area: the far pointers of the last file list, then its names.
uint8_t ListArea[kLinkListAreaBytes];

[[noreturn]] void link_fail(const char* why) {
    platform_print(kStandardError, kTextLinkFailed, why);
    _exit(1);
}

// Ends the run for a message that breaks the format, saying how.
[[noreturn]] void link_nonsense(const char* how) {
    char why[128];
    platform_format(why, sizeof why, kTextLinkMalformed, how);
    link_fail(why);
}

[[noreturn]] void link_wrong_version(uint16_t version) {
    char why[128];
    platform_format(why, sizeof why, kTextLinkOtherVersion, version, kLinkWireVersion);
    link_fail(why);
}

bool is_service(const DosRegs& regs) {
    return regs.AX == kHostFunction && (regs.BX & 0xFF) == kHostServiceGroup;
}

HostPayload payload_kind(const DosRegs& regs) {
    if (regs.AX != kHostFunction) return kNoPayload;
    return host_payload_of(static_cast<uint8_t>(regs.BX & 0xFF), static_cast<uint8_t>(regs.BX >> 8));
}

bool is_file_list(const DosRegs& regs) {
    return is_service(regs) && (regs.BX >> 8) == kHostFileListService;
}

// The bytes of the NUL-terminated text at p, without the NUL, at most limit.
uint32_t text_bytes(const uint8_t* p, uint32_t limit) {
    const void* nul = memchr(p, '\0', limit);
    return nul != nullptr ? static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - p) : limit;
}

// Copies what ES:DX points at for this call behind the header; returns its size.
uint32_t copy_payload(const DosRegs& regs, uint8_t* out) {
    HostPayload kind = payload_kind(regs);
    if (kind == kNoPayload) return 0;
    uint32_t available;
    const uint8_t* p = far_resolve(FarPtr{regs.ES, regs.DX}, &available);
    if (p == nullptr) return 0;
    uint32_t limit = available < kLinkMaxPayload ? available : kLinkMaxPayload;
    if (kind == kRecordPayload) limit = measure_menu_record(MenuRecordBytes{p}, limit).Length;
    uint32_t n = kind == kTextPayload ? text_bytes(p, limit) : limit;
    memcpy(out, p, n);
    return n;
}

void send_request(const DosRegs& regs) {
    LinkHeader header = {};
    header.Version = kLinkWireVersion;
    header.Kind = kLinkRequest;
    header.Regs = regs;
    header.PayloadBytes = copy_payload(regs, Outgoing + sizeof header);
    memcpy(Outgoing, &header, sizeof header);
    size_t size = sizeof header + header.PayloadBytes;
    ssize_t sent;
    do {
        sent = send(LinkFd, Outgoing, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0 && (errno == EPIPE || errno == ECONNRESET)) link_fail(kTextLinkClosed);
    if (sent < 0) {
        char why[128];
        platform_format(why, sizeof why, kTextLinkCannotSend, strerror(errno));
        link_fail(why);
    }
}

int64_t monotonic_nanoseconds() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Tries for the reply without waiting until kSpinNanoseconds have passed,
// giving the CPU away between tries: on one CPU the yield is what lets
// kob-host run and answer. Returns false when no reply came in time, else
// true with what the receive returned in *got.
bool receive_spinning(ssize_t* got) {
    int64_t until = monotonic_nanoseconds() + kSpinNanoseconds;
    for (;;) {
        *got = recv(LinkFd, Incoming, sizeof Incoming, MSG_TRUNC | MSG_DONTWAIT);
        if (*got >= 0 || (errno != EAGAIN && errno != EINTR)) return true;
        if (monotonic_nanoseconds() >= until) return false;
        sched_yield();
    }
}

// Receives one reply and returns its size; ends the run when there is none.
// A reply that is not there after the spin is waited for asleep.
size_t receive_reply() {
    ssize_t got;
    if (!receive_spinning(&got)) {
        do {
            got = recv(LinkFd, Incoming, sizeof Incoming, MSG_TRUNC);
        } while (got < 0 && errno == EINTR);
    }
    if (got <= 0) link_fail(kTextLinkClosed);
    return static_cast<size_t>(got);
}

// Lays the names of a file-list reply out in the host area: CX far pointers,
// then the names. Returns nullptr, or what is wrong with the list when the
// payload is not CX names each with its NUL or they do not fit.
const char* store_list(const uint8_t* names, uint32_t size, uint16_t count) {
    uint32_t at = count * kFarPointerBytes;
    if (at + size > kLinkListAreaBytes) return kTextLinkListTooLarge;
    memcpy(ListArea + at, names, size);
    uint32_t end = at + size;
    for (uint16_t i = 0; i < count; ++i) {
        if (at >= end) return kTextLinkListTooFewNames;
        uint8_t* pointer = ListArea + i * kFarPointerBytes;
        pointer[0] = at & 0xFF;
        pointer[1] = (at >> 8) & 0xFF;
        pointer[2] = kHostAreaSegment & 0xFF;
        pointer[3] = kHostAreaSegment >> 8;
        const void* nul = memchr(ListArea + at, '\0', end - at);
        if (nul == nullptr) return kTextLinkListNameWithoutNul;
        at = static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - ListArea) + 1;
    }
    if (at != end) return kTextLinkListTooManyNames;
    far_set_host_area(ListArea, end);
    return nullptr;
}

// Checks a reply to the request in *regs and writes its answer there.
void accept_reply(size_t size, DosRegs* regs) {
    LinkHeader header;
    if (size < sizeof header) link_nonsense(kTextLinkShorterThanHeader);
    if (size > kLinkMaxMessage) link_nonsense(kTextLinkLongerThanAnyMessage);
    memcpy(&header, Incoming, sizeof header);
    if (header.Version != kLinkWireVersion || header.Kind == kLinkRefused) {
        link_wrong_version(header.Version);
    }
    if (header.Kind != kLinkReply) link_nonsense(kTextLinkNotAReply);
    if (header.PayloadBytes != size - sizeof header) link_nonsense(kTextLinkWrongLength);
    bool list = is_file_list(*regs);
    if (!list && header.PayloadBytes != 0) link_nonsense(kTextLinkUnexpectedNames);
    const char* bad_list = list ? store_list(Incoming + sizeof header, header.PayloadBytes, header.Regs.CX) : nullptr;
    if (bad_list != nullptr) link_nonsense(bad_list);
    *regs = header.Regs;
    if (list) {
        regs->ES = kHostAreaSegment;
        regs->BX = 0;
    }
}

void link_int21(DosRegs* regs) {
    send_request(*regs);
    accept_reply(receive_reply(), regs);
}

// Parses a descriptor number: decimal digits only, within an int.
int parse_descriptor(const char* text) {
    if (text == nullptr || *text == '\0') return -1;
    long value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return -1;
        value = value * 10 + (*p - '0');
        if (value > INT_MAX) return -1;
    }
    return static_cast<int>(value);
}

bool is_connected_packet_socket(int fd) {
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
    int type = 0;
    socklen_t length = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_SEQPACKET) {
        return false;
    }
    struct sockaddr_storage peer;
    socklen_t peer_length = sizeof peer;
    return getpeername(fd, reinterpret_cast<struct sockaddr*>(&peer), &peer_length) == 0;
}

}  // namespace

int16_t link_attach(int fd) {
    if (!is_connected_packet_socket(fd)) return 1;
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    LinkFd = fd;
    platform_set_int21(link_int21);
    return 0;
}

int16_t link_start_from_environment() {
    return link_attach(parse_descriptor(getenv(kLinkEnvironment)));
}
