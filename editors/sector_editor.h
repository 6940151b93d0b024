#pragma once
#include <cstdint>
#include <string>

#include "disk/boot_parameters.h"

namespace ravelton {

class Program;

// Edit, Sector: one logical sector of a drive at a time, from its boot sector to the last.
void SectorEditor(Program& program);

// Where the volume's regions begin, from its boot sector, fixed for a run of the editor.
struct VolumeLayout {
    std::int32_t totalSectors = 0;
    std::int32_t reservedSectors = 0;
    std::int32_t rootStart = 0;
    std::int32_t dataStart = 0;

    explicit VolumeLayout(const BootParameters& boot);
    // "(Boot)", "(FAT)", "(Root)" or "(Data)".
    std::string RegionLabel(std::int32_t sector) const;
};

}  // namespace ravelton
