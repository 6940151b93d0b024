#pragma once
#include "platform/machine/machine_config.h"

namespace ravelton::platform {

// The host's wall clock and time zone now. The zone is looked at afresh each time: the C
// library keeps the zone it first read, and would not see /etc/localtime changed (or the file
// it points to replaced by a new zone database) while the program runs. A zone named by TZ is
// read again only when TZ's text changes, which nothing does in a running program.
HostTime ReadHostClock();

}  // namespace ravelton::platform
