#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/frontend/headless/headless_run.h"
#include "platform/machine/machine_config.h"

namespace ravelton::platform {

// One run of the program in a window on the desktop.
struct WindowRun {
    MachineConfig config;
    std::ostream* trace = nullptr;
    int scale = 0;                   // 640x480 times this; 0 for the largest that fits the desktop
    std::ostream* record = nullptr;  // where the user's input goes as a headless script (--record)
    std::string title;               // the window's: the program's title and the drives
    // The moment the machine's time 0 is: on host time, the one config.clock was read at.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    // The image drives the launcher attached to check them, for the machine to take; nullptr:
    // the machine attaches its own.
    std::shared_ptr<DiskDrives> drives = nullptr;
};

// Opens the window, runs the program in it and returns the exit code (2 when no window can be
// opened). Only the programs that show a window link the one that does this.
using WindowRunner = std::function<int(const WindowRun&, const ProgramEntry&)>;

}  // namespace ravelton::platform
