#pragma once
#include <string>

namespace ravelton {

class Program;

// "removeable" or "nonremoveable" for CurrentDrive, by the removable-media IOCTL; a drive
// DOS rejects the call for counts as nonremoveable.
std::string DriveKindText(Program& program);
// The question before a removable drive is read: 1 Cont, 2 Abort, 0 Esc.
int AskForDisk(Program& program);

}  // namespace ravelton
