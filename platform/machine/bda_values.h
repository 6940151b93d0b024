#pragma once
#include <cstdint>

#include "platform/machine/machine_config.h"

namespace ravelton::platform {

// The equipment word INT 11h reports for a machine.
std::uint16_t EquipmentWord(const MachineConfig& config);

}  // namespace ravelton::platform
