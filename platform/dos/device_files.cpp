#include "platform/dos/device_files.h"

#include <cctype>
#include <string>

#include "platform/dos/dos_services.h"

namespace ravelton::platform {
namespace {

// A printer port as DOS's LPTn device: what is written goes to the port's job, delivered on close.
class PrinterDevice final : public OpenFile {
public:
    PrinterDevice(DosMachine& pc, int port) : pc_(pc), port_(port) {}
    Expected<std::uint16_t, DosError> Read(std::span<std::uint8_t>) override { return std::uint16_t{0}; }
    Expected<std::uint16_t, DosError> Write(std::span<const std::uint8_t> bytes) override {
        pc_.Printer(port_).AddToJob(bytes);
        return static_cast<std::uint16_t>(bytes.size());
    }
    Expected<std::uint32_t, DosError> Seek(std::int32_t, int) override { return std::uint32_t{0}; }
    Expected<void, DosError> Close() override {
        if (!pc_.FinishPrintJob(port_)) return Fail(DosError::WriteFault);
        return {};
    }
    bool IsDevice() const override { return true; }

private:
    DosMachine& pc_;
    int port_;
};

class NulDevice final : public OpenFile {
public:
    Expected<std::uint16_t, DosError> Read(std::span<std::uint8_t>) override { return std::uint16_t{0}; }
    Expected<std::uint16_t, DosError> Write(std::span<const std::uint8_t> bytes) override {
        return static_cast<std::uint16_t>(bytes.size());
    }
    Expected<std::uint32_t, DosError> Seek(std::int32_t, int) override { return std::uint32_t{0}; }
    Expected<void, DosError> Close() override { return {}; }
    bool IsDevice() const override { return true; }
};

std::string BaseName(std::string_view path) {
    std::size_t slash = path.find_last_of("\\/:");
    // "LPT1:" ends in the colon: the name is before it.
    if (!path.empty() && path.back() == ':') {
        path.remove_suffix(1);
        slash = path.find_last_of("\\/:");
    }
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    std::string upper;
    for (char c : name) upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    while (!upper.empty() && upper.back() == ' ') upper.pop_back();
    return upper;
}

}  // namespace

std::unique_ptr<OpenFile> OpenDevice(DosMachine& pc, std::string_view dosPath) {
    struct Device {
        const char* name;
        int port;  // -1 for NUL
    };
    static constexpr Device kDevices[] = {{"LPT1", 0}, {"PRN", 0}, {"LPT2", 1}, {"LPT3", 2}, {"NUL", -1}};
    std::string base = BaseName(dosPath);
    for (const Device& d : kDevices) {
        if (base != d.name) continue;
        if (d.port < 0) return std::make_unique<NulDevice>();
        if (!pc.Printer(d.port).Present()) return nullptr;
        return std::make_unique<PrinterDevice>(pc, d.port);
    }
    return nullptr;
}

}  // namespace ravelton::platform
