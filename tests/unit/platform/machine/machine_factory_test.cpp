// The one way a machine is built: the drives a caller attached to check them are taken as they
// are, and a drive that cannot be attached is a message, not an exception.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

#include "platform/frontend/headless/headless_frontend.h"
#include "platform/machine/machine.h"
#include "platform/storage/attach_disk.h"
#include "tests/fixtures/disk_images.h"

namespace ravelton::testing {
namespace {

using platform::Machine;

// Counts the reads that take in sector 0, where a drive's attaching starts.
class BootReadCounter final : public platform::BlockDevice {
public:
    BootReadCounter(std::unique_ptr<platform::BlockDevice> disk, int& reads) : disk_(std::move(disk)), reads_(reads) {}
    std::uint32_t SectorSize() const override { return disk_->SectorSize(); }
    std::uint64_t SectorCount() const override { return disk_->SectorCount(); }
    bool ReadOnly() const override { return disk_->ReadOnly(); }
    platform::Expected<void, platform::DiskError> Read(platform::SectorNumber first, std::span<std::uint8_t> into) override {
        if (first.value == 0) ++reads_;
        return disk_->Read(first, into);
    }
    platform::Expected<void, platform::DiskError> Write(platform::SectorNumber first,
                                                        std::span<const std::uint8_t> bytes) override {
        return disk_->Write(first, bytes);
    }

private:
    std::unique_ptr<platform::BlockDevice> disk_;
    int& reads_;
};

TEST(MachineFactory, TakesTheDrivesItsCallerAttachedWithoutReadingOrOpeningThemAgain) {
    ImageDirectory dir;
    const std::string image = dir.MakeFloppy("a.img");
    int bootReads = 0;
    auto volume = platform::AttachVolume(
        std::make_unique<BootReadCounter>(std::make_unique<MemoryDisk>(MemoryDisk::FromImage(image)), bootReads), 0);
    ASSERT_TRUE(volume.has_value()) << volume.error();
    const int readsToCheck = bootReads;
    ASSERT_GT(readsToCheck, 0);

    // The configured path is gone since the check: the machine must not need it.
    platform::MachineConfig config = BareConfig();
    config.Drive('D') = ImageDrive(dir.Path("moved.img"));
    platform::DiskDrives drives;
    drives['D' - 'A'] = std::move(volume.value());
    platform::HeadlessFrontend frontend({});
    platform::Trace trace;
    auto built = Machine::Create(config, frontend, trace, std::move(drives));
    ASSERT_TRUE(built.has_value()) << built.error();
    Machine& machine = *built.value();
    EXPECT_EQ(bootReads, readsToCheck) << "the boot sector was read again";
    EXPECT_NE(machine.Files(3), nullptr) << "the checked FAT drive serves files";
    ASSERT_NE(machine.Disk(3), nullptr);

    // Left to attach its own, the machine opens the path, and says why it cannot.
    auto unattached = Machine::Create(config, frontend, trace);
    ASSERT_FALSE(unattached.has_value());
    EXPECT_NE(unattached.error().find("drive D:"), std::string::npos) << unattached.error();
}

// A host directory that cannot be opened when the machine starts is the reason, naming the drive.
TEST(MachineFactory, AHostDirectoryThatCannotBeOpenedIsTheReason) {
    ImageDirectory dir;
    platform::HeadlessFrontend frontend({});
    platform::Trace trace;
    auto built = Machine::Create(platform::MachineConfig::Default(dir.Path("gone")), frontend, trace);
    ASSERT_FALSE(built.has_value());
    EXPECT_EQ(built.error().rfind("drive C: ", 0), 0u) << built.error();
}

}  // namespace
}  // namespace ravelton::testing
