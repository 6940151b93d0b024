#pragma once
#include <string>
#include <utility>
#include <vector>

#include "disk/boot_parameters.h"

namespace ravelton {

class Program;

// Info, Drive: CurrentDrive's boot-sector parameters, kind and size.
void DriveInfoScreen(Program& program);

// The screen's rows, label and value, for a boot sector and the drive's kind word.
std::vector<std::pair<std::string, std::string>> DriveInfoRows(const BootParameters& boot, const std::string& kind);

}  // namespace ravelton
