// A host at fault: how kob-host spoils its replies when a script asks, so
// that tests can see what KOB does with a host that misbehaves.
//
// Answering is the Person's; spoiling is apart from it, and only the script
// person does it. A service given no HostFaults is an honest host.

#ifndef KOB_KOB_HOST_PERSON_HOST_FAULT_H_
#define KOB_KOB_HOST_PERSON_HOST_FAULT_H_

#include <stdint.h>

#include <optional>

// How a host at fault spoils its reply to one call.
struct ReplyFault {
    bool Hangup = false;              // close the link instead of answering
    std::optional<uint32_t> Bytes;    // cut or pad the reply to this many bytes
    std::optional<uint16_t> Version;  // the header's wire version
    bool Unterminated = false;        // the last name of a file list loses its NUL
};

// How a host at fault spoils the answer to a file list.
struct ListFault {
    std::optional<uint16_t> Count;  // the count the reply gives, whatever its names
    bool Unterminated = false;      // the last name goes without its NUL
};

class HostFaults {
  public:
    virtual ~HostFaults() = default;

    // How the reply to call number call (counted from 1, in the order the
    // calls arrive) is to be spoiled.
    virtual ReplyFault reply_fault(uint32_t call) = 0;

    // How the names the person's list() last gave are to be spoiled.
    virtual ListFault list_fault() = 0;
};

#endif  // KOB_KOB_HOST_PERSON_HOST_FAULT_H_
