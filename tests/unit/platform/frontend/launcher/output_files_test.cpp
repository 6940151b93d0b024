// Which existing files a trace or a recording may write over: an earlier one of its own kind,
// known by its lines (a trace) or its first line (a recording), and nothing else.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "platform/frontend/launcher/output_files.h"
#include "tests/fixtures/disk_images.h"

namespace ravelton::testing {
namespace {

using platform::CheckOutputFiles;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(OutputFiles, AnExistingFileIsWrittenOverOnlyWhenAnEarlierOutputOfItsKind) {
    const std::string recording = std::string(platform::kRecordingHead) + "\n#   ravelton --headless\nat 1 0.5\nkey q\n";
    const struct {
        const char* what;
        bool trace;  // else the recording
        std::string contents;
        bool accepted;
    } cases[] = {
        {"empty", true, "", true},
        {"every trace line", true,
         "mode 12h\nbeep\nchirp\ntone 440\nalert 1 0 \"A \\\"b\\\"\" \"OK\" -> 1\nexec \"X\" \"\" -> error 2\nprint LPT1 "
         "12\nexit 0\n",
         true},
        {"a word that only begins like one", true, "beeper\n", false},
        {"a last line not ended", true, "mode 12h\nexit 0", false},
        {"a byte outside the trace's", true, "mode 12h\nexit 0\xE9\n", false},
        {"a script", true, "key q\n", false},
        {"a recording as the trace", true, recording, false},
        {"a recording", false, recording, true},
        {"a trace as the recording", false, "mode 12h\nexit 0\n", false},
        {"the comment line alone, not ended", false, platform::kRecordingHead, false},
        {"a script of the user's own", false, "# my tour\nkey q\n", false},
    };
    ImageDirectory dir;
    platform::MachineConfig machine;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir.Path("out");
        WriteFile(path, Text(c.contents));
        auto checked = c.trace ? CheckOutputFiles(path, "", machine) : CheckOutputFiles("", path, machine);
        const std::string refused = checked ? "" : checked.error();
        EXPECT_EQ(checked.has_value(), c.accepted) << refused;
        EXPECT_EQ(refused.find('\n'), std::string::npos) << "one line";
    }
}

// A device node is never an output, whoever may write it: a trace would go over a disk.
TEST(OutputFiles, ABlockDeviceIsRefused) {
    ImageDirectory dir;
    std::string node = dir.Path("disk");
    // A node of the loop driver's first device; nothing is opened, so no device need be there.
    if (::mknod(node.c_str(), S_IFBLK | 0600, ::makedev(7, 0)) != 0) GTEST_SKIP() << "cannot make a device node here (not root)";
    platform::MachineConfig machine;
    for (bool trace : {true, false}) {
        auto checked = trace ? CheckOutputFiles(node, "", machine) : CheckOutputFiles("", node, machine);
        ASSERT_FALSE(checked);
        EXPECT_NE(checked.error().find("is a block device"), std::string::npos) << checked.error();
    }
}

}  // namespace
}  // namespace ravelton::testing
