#pragma once
// What a printer is on the host: a file (or FIFO, or device node) that jobs are appended to, or a
// command that gets each job on its standard input. No sink may hold the machine up: each wait for
// one is bounded, and one that cannot take a job now reads as not ready.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/result/expected.h"

namespace ravelton::platform {

enum class SinkState { Ready, Busy, Failing };

// How long a sink may go without taking a byte, or a command without ending, before the job fails.
inline constexpr int kSinkStallMs = 2'000;

SinkState FileSinkState(const std::string& path);
SinkState CommandSinkState(const std::vector<std::string>& command);

// Deliver a whole job, or say why it failed. A file that cannot take the whole job is cut back to
// its length before the job.
Expected<void, std::string> AppendToFile(const std::string& path, std::span<const std::uint8_t> bytes);
Expected<void, std::string> PipeToCommand(const std::vector<std::string>& command, std::span<const std::uint8_t> bytes);

}  // namespace ravelton::platform
