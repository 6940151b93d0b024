#pragma once
#include <string>
#include <sys/types.h>

#include "platform/machine/machine_config.h"

namespace ravelton::platform {

// Opens a path relative to a directory descriptor without ever leaving that directory: no
// "..", absolute path or symlink can lead outside it. Returns the descriptor, or -errno.
int OpenBeneath(int rootFd, const std::string& relative, int flags, mode_t mode = 0,
                Confinement confinement = Confinement::Kernel);

// The confinement a drive over this directory can have: the kernel's where openat2 answers, else
// the walk.
Confinement UsableConfinement(int rootFd, Confinement wanted);

}  // namespace ravelton::platform
