#include "platform/devices/printer_port.h"

#include "platform/devices/printer_sinks.h"

namespace ravelton::platform {

std::uint8_t PrinterPort::Status() const {
    if (config_.fixedStatus) return *config_.fixedStatus;
    switch (config_.kind) {
        case PrinterConfig::Kind::Absent:
        case PrinterConfig::Kind::None: return 0x00;  // nothing selected
        case PrinterConfig::Kind::File:
            switch (FileSinkState(config_.path)) {
                case SinkState::Ready: return kNotBusy | kSelected;
                case SinkState::Busy: return kSelected;
                case SinkState::Failing: return kSelected | kOutOfPaper | kIoError;
            }
            break;
        case PrinterConfig::Kind::Command:
            return CommandSinkState(config_.command) == SinkState::Ready ? kNotBusy | kSelected : kSelected | kIoError;
    }
    return 0;
}

std::uint8_t PrinterPort::SendByte(std::uint8_t byte) {
    std::uint8_t status = Status();
    if ((status & (kSelected | kNotBusy)) != (kSelected | kNotBusy) || (status & (kIoError | kOutOfPaper))) return status;
    job_.push_back(byte);
    return status;
}

Expected<void, std::string> PrinterPort::Deliver(const std::vector<std::uint8_t>& bytes) const {
    switch (config_.kind) {
        case PrinterConfig::Kind::File: return AppendToFile(config_.path, bytes);
        case PrinterConfig::Kind::Command: return PipeToCommand(config_.command, bytes);
        default: return Fail(std::string("no printer"));
    }
}

Expected<void, std::string> PrinterPort::FinishJob() {
    std::vector<std::uint8_t> job = std::move(job_);
    job_.clear();
    if (job.empty()) return {};
    return Deliver(job);
}

}  // namespace ravelton::platform
