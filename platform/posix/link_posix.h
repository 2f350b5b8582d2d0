// KOB's end of the link to kob-host.
//
// kob-host starts KOB with one end of a SOCK_SEQPACKET socket pair and names
// it in KOB_HOST_FD. Once attached, the INT 21h vector leads to the link:
// every interrupt becomes one request (the registers, and the text, path or
// MenuRecord at ES:DX) and one reply (the registers, and the names of a file
// list, which the link keeps in the host area as far pointers until the next
// list). The format is in protocol/link_wire.h. A link that closes or answers nonsense
// ends KOB at once with a message on standard error and exit code 1: there is
// no way to go on without the host, and waiting could hang.

#ifndef KOB_PLATFORM_POSIX_LINK_POSIX_H_
#define KOB_PLATFORM_POSIX_LINK_POSIX_H_

#include <stdint.h>

// Attaches the link to the descriptor named in KOB_HOST_FD. Returns 0 when
// the link is attached; 1, with the vector left alone (so no host answers),
// when the variable is missing or malformed or does not name a connected
// SOCK_SEQPACKET socket.
int16_t link_start_from_environment();

// Attaches the link to fd and points the INT 21h vector at it. Returns 0, or
// 1 with nothing changed when fd is not a connected SOCK_SEQPACKET socket.
int16_t link_attach(int fd);

#endif  // KOB_PLATFORM_POSIX_LINK_POSIX_H_
