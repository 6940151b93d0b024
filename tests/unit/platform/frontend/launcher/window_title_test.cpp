// The window's title names the program and what backs each drive.
#include <gtest/gtest.h>

#include "platform/frontend/launcher/window_title.h"

namespace ravelton::platform {
namespace {

using Kind = DriveConfig::Kind;

TEST(WindowTitle, NamesEachDriveByWhatBacksIt) {
    const struct {
        std::vector<std::pair<char, DriveConfig>> drives;
        const char* title;
    } cases[] = {
        {{{'A', {Kind::Image, "/home/bob/img/floppy.img", true}}, {'C', {Kind::HostDirectory, "/home/bob/work", false}}},
         "Ravelton v2.7 - A: floppy.img  C: ~/work"},
        {{{'A', {Kind::EmptyRemovable, "", true}},
          {'C', {Kind::HostDirectory, "/home/bob", false}},
          {'D', {Kind::Image, "/dev/sdb", false, 2}}},
         "Ravelton v2.7 - C: ~  D: sdb@2"},
        {{{'C', {Kind::HostDirectory, "/home/bobby", false}}, {'E', {Kind::HostDirectory, "/", false}}},
         "Ravelton v2.7 - C: /home/bobby  E: /"},
        {{{'A', {Kind::EmptyRemovable, "", true}}}, "Ravelton v2.7"},
        // Text stays text; bytes that are not UTF-8, and control characters, are shown as "?".
        {{{'C', {Kind::HostDirectory, "/srv/caf\xC3\xA9", false}}, {'D', {Kind::HostDirectory, "/srv/l\xE9gacy\x1B[0m", false}}},
         "Ravelton v2.7 - C: /srv/caf\xC3\xA9  D: /srv/l?gacy?[0m"},
        {{{'C', {Kind::HostDirectory, "/srv/\xC0\xAF\xED\xA0\x80\xC2\x85", false}}}, "Ravelton v2.7 - C: /srv/???????"},
        // --read-only: said once for the run, empty drives included; a read-only drive among
        // writable ones says it itself.
        {{{'A', {Kind::EmptyRemovable, "", true, 0, true}},
          {'C', {Kind::HostDirectory, "/home/bob/work", false, 0, true}},
          {'D', {Kind::Image, "/home/bob/disk.img", false, 0, true}}},
         "Ravelton v2.7 (read-only) - C: ~/work  D: disk.img"},
        {{{'A', {Kind::EmptyRemovable, "", true, 0, true}}}, "Ravelton v2.7 (read-only)"},
        {{{'C', {Kind::HostDirectory, "/home/bob", false}}, {'D', {Kind::Image, "/dev/sdb", false, 2, true}}},
         "Ravelton v2.7 - C: ~  D: sdb@2 (read-only)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        MachineConfig config;
        for (const auto& [letter, drive] : c.drives) config.Drive(letter) = drive;
        EXPECT_EQ(WindowTitle("Ravelton v2.7", config, "/home/bob"), c.title);
    }
}

}  // namespace
}  // namespace ravelton::platform
