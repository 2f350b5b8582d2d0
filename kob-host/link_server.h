// kob-host's end of the link: requests in, answers out.
//
// The program sends one request per INT 21h call over a SOCK_SEQPACKET
// socket (format in platform/link_wire.h); each is answered by the host
// service before the next is read. Serving ends when the program closes its
// end. A request in another wire version is refused with a message, and a
// malformed one ends serving with a message: closing the link makes the
// program stop with its own message instead of waiting. A script may ask
// for a reply to be spoiled or the link closed at a given call (a host at
// fault), so that tests can see what the program makes of it.

#ifndef KOB_KOB_HOST_LINK_SERVER_H_
#define KOB_KOB_HOST_LINK_SERVER_H_

#include "kob-host/host_service.h"

// Answers the requests that arrive on fd until the other end closes it, it
// sends what kob-host cannot answer, or a stop signal ends the run. Does not
// close fd.
void serve_link(int fd, HostService* service);

#endif  // KOB_KOB_HOST_LINK_SERVER_H_
