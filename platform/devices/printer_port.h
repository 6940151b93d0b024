#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/machine/machine_config.h"
#include "platform/result/expected.h"

namespace ravelton::platform {

// One parallel port and what its printer is on the host: a file the bytes are appended to, or
// a command that gets them on its standard input. A print job (the bytes between opening and
// closing the device) is delivered whole at its end, so a failure never leaves half a dump.
class PrinterPort {
public:
    // Status bits of INT 17h.
    static constexpr std::uint8_t kNotBusy = 0x80, kSelected = 0x10, kOutOfPaper = 0x20, kIoError = 0x08;

    explicit PrinterPort(PrinterConfig config) : config_(std::move(config)) {}
    bool Present() const { return config_.kind != PrinterConfig::Kind::Absent; }
    std::uint8_t Status() const;
    // The BIOS's byte output (INT 17h AH=00h): the byte joins the job that the next
    // initialisation, device close or the end of the run delivers.
    std::uint8_t SendByte(std::uint8_t byte);

    // DOS device output.
    void AddToJob(std::span<const std::uint8_t> bytes) { job_.insert(job_.end(), bytes.begin(), bytes.end()); }
    std::size_t JobSize() const { return job_.size(); }
    // Delivers the job, or says why it could not.
    Expected<void, std::string> FinishJob();

private:
    Expected<void, std::string> Deliver(const std::vector<std::uint8_t>& bytes) const;
    PrinterConfig config_;
    std::vector<std::uint8_t> job_;
};

}  // namespace ravelton::platform
