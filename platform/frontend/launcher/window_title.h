#pragma once
#include <string>

#include "platform/machine/machine_config.h"

namespace ravelton::platform {

// The window's title: the program's, then each drive with what backs it, so that the desktop's
// task list tells which letter is which ("Ravelton v2.7 - A: floppy.img  C: ~/work"). Images
// by their file name (and partition), directories by their path with `home` as "~"; empty
// drives are left out. A run whose drives are all read-only says "(read-only)" after the
// program's title; otherwise each read-only drive says it. Bytes that are not UTF-8 text show as "?".
std::string WindowTitle(const std::string& programTitle, const MachineConfig& config, const std::string& home);

}  // namespace ravelton::platform
