#include "platform/machine/machine_config.h"

namespace ravelton::platform {

MachineConfig MachineConfig::Default(const std::string& currentHostDirectory) {
    MachineConfig config;
    config.Drive('A') = {DriveConfig::Kind::EmptyRemovable, "", true};
    config.Drive('C') = {DriveConfig::Kind::HostDirectory, currentHostDirectory, false};
    config.startDrive = 'C';
    config.startDirectory = currentHostDirectory;
    config.printers[0].kind = PrinterConfig::Kind::File;
    config.printers[0].path = currentHostDirectory + "/LPT1.PRN";
    return config;
}

}  // namespace ravelton::platform
