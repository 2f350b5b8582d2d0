// kob-host's end of the link: requests in, answers out.
//
// The program sends one request per INT 21h call over a SOCK_SEQPACKET
// socket (format in protocol/link_wire.h); each is answered by the host
// service before the next is read. Serving ends when the program closes its
// end. A request in another wire version is refused with a message, and a
// malformed one ends serving with a message: closing the link makes the
// program stop with its own message instead of waiting. A script may ask
// for a reply to be spoiled or the link closed at a given call (a host at
// fault), so that tests can see what the program makes of it.

#ifndef KOB_KOB_HOST_LINK_LINK_SERVER_H_
#define KOB_KOB_HOST_LINK_LINK_SERVER_H_

#include <string>

#include "kob-host/link/host_service.h"

// Answers the requests that arrive on fd until the other end closes it, it
// sends what kob-host cannot answer, or a stop signal ends the run. Does not
// close fd.
// program_fd, a pidfd of the program (-1 for none), ends serving when the
// program ends, even while a process it left behind holds the link open.
// Returns false when serving ended on a link fault (a malformed request, or
// another wire version), with its message in *fault: the caller tells it
// once the terminal is the person's again.
bool serve_link(int fd, int program_fd, HostService* service, std::string* fault);

// The link's format in two lines of text, for a reader that is not C++:
//   link header: version u16, kind u16, ..., registers 9 x u16, ... (28 bytes, ...)
//   link kinds: request 1, reply 2, refused 3
// The wire version itself is in the line before them, kob-host's version.
std::string link_format_text();

#endif  // KOB_KOB_HOST_LINK_LINK_SERVER_H_
