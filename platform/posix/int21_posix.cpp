// The POSIX side of the seam: the INT 21h vector. Without a host behind it,
// every register comes back as it went, so the installation check finds no
// "VM". The link to kob-host (link_posix.cpp) or a test's fake host sets it.

#include "platform/platform.h"

namespace {

void no_host(DosRegs*) {}

Int21Handler Vector = no_host;

}  // namespace

void platform_int21(DosRegs* regs) { Vector(regs); }

Int21Handler platform_set_int21(Int21Handler handler) {
    Int21Handler old = Vector;
    Vector = handler != nullptr ? handler : no_host;
    return old;
}
