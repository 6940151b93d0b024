// Every screen of the program, rendered headless on one fixed fixture and compared with the PNG
// stored in tests/screens/. A deliberate change of a screen updates its PNG in the same commit:
// run this test with RAVELTON_UPDATE_SCREENS=1 to write them anew, then look at each one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/fixtures/disk_images.h"
#include "tests/fixtures/scenario.h"

namespace ravelton::testing {
namespace {

namespace fs = std::filesystem;

// Takes one picture for each table row and compares it byte for byte with the stored PNG. Each run
// builds the same floppy image and host files, with fixed contents and dates, then plays the row's
// script and ends it with a shot into a temporary directory. In update mode the shot is first
// copied over the stored file, so the comparison then passes. Whatever a screen shows has to be
// fixed by this set-up, because a date taken from the real clock would change the picture.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Host files with fixed contents and dates (in UTC, so the dates shown do not follow the machine).
void PutFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    std::tm when{};
    when.tm_year = 95;
    when.tm_mon = 5;
    when.tm_mday = 14;
    when.tm_hour = 9;
    when.tm_min = 41;
    when.tm_sec = 12;
    // timegm reads the fields as UTC, where mktime would apply the local zone. Years count from
    // 1900 and months from 0, so this is 14 June 1995, 09:41:12.
    std::time_t at = timegm(&when);
    timespec times[2] = {{at, 0}, {at, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

struct Screen {
    const char* name;
    std::string script;                                  // from the start of the run up to the moment of the shot
    // Rows that leave this out run on the full machine.
    enum Machine { Full, Ega, NoMouse } machine = Full;  // the last two: the start-up alerts
};

const std::string kPastAbout = "click 600 400\n";

// The about row and the two alerts leave out kPastAbout, since they show what appears before that
// click.
const Screen kScreens[] = {
    {"about", "wait 2\n"},
    {"main", kPastAbout},
    {"menu_info", kPastAbout + "key F1\n"},
    {"menu_edit", kPastAbout + "key F1\nkey Right\n"},
    {"menu_help", kPastAbout + "key F1\nkey Right\nkey Right\n"},
    {"system_info", kPastAbout + "key y\nwait 2\n"},
    {"chooser", kPastAbout + "key p\n"},
    {"program_info", kPastAbout + "key p\nkey Down\nkey Enter\nwait 2\n"},
    {"drive_selector", kPastAbout + "key d\n"},
    {"insert_disk", kPastAbout + "key d\ntype a\n"},
    {"drive_info", kPastAbout + "key d\ntype a\nkey c\nwait 2\n"},
    {"memory_editor_entry", kPastAbout + "key m\nclick 80 44\ntype 90\n"},
    {"memory_editor", kPastAbout + "key m\nclick 80 44\ntype 90\nkey Enter\n"},
    {"memory_editor_goto", kPastAbout + "key m\nkey g\ntype 12\n"},
    {"file_editor", kPastAbout + "key f\nkey Down\nkey Enter\nclick 104 44\ntype 41\nkey Enter\n"},
    {"file_editor_write", kPastAbout + "key f\nkey Down\nkey Enter\nclick 104 44\ntype 41\nkey Enter\nkey w\n"},
    {"sector_editor", kPastAbout + "key a\ntype a\nkey c\nclick 80 56\ntype 255\nkey Enter\n"},
    {"sector_editor_goto", kPastAbout + "key a\ntype a\nkey c\nkey g\n"},
    {"sector_editor_find", kPastAbout + "key a\ntype a\nkey c\nkey f\ntype $4D 5A ?? 00\n"},
    {"file_editor_found", kPastAbout + "key f\nkey Down\nkey Enter\nkey f\ntype $6B 72 79\nkey Enter\n"},
    {"memory_editor_not_found", kPastAbout + "key m\nkey f\ntype zqxzq\nkey Enter\n"},
    {"help", kPastAbout + "key h\n"},
    {"vga_alert", "wait 2\n", Screen::Ega},
    {"mouse_alert", "wait 2\n", Screen::NoMouse},
};

class Screens : public ::testing::TestWithParam<Screen> {
protected:
    static void SetUpTestSuite() {
        // Set once before the suite's first test, so that the local times shown match the UTC
        // dates given by PutFile().
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

TEST_P(Screens, LookAsStored) {
    const Screen& screen = GetParam();
    ImageDirectory images;
    std::string floppy = images.MakeFloppy("a.img");
    std::string note = images.Path("NOTE.TXT");
    PutFile(note, "A floppy of the fixture.\r\n");
    // The -m keeps the note's modification time; otherwise the entry on the floppy would carry the
    // time of the copy.
    ASSERT_TRUE(Shell("mcopy -m -i " + Quoted(floppy) + " " + Quoted(note) + " ::/"));

    Scenario s;
    if (screen.machine == Screen::Ega) s.config.video = platform::VideoAdapter::Ega;
    if (screen.machine == Screen::NoMouse) s.config.mouseButtons = 0;
    s.config.Drive('A') = ImageDrive(floppy, 0, false, true);
    const std::string& c = s.HostDirectory();
    std::string pattern(1300, '\0');
    // The values step by 7 modulo 256, so 256 bytes pass before any value repeats. The bytes 6B 72
    // 79 that file_editor_found looks for follow that step and first occur at offset 88: 88 * 7 +
    // 3 = 619, whose low byte is 6Bh. The 1300 bytes make two full pages of 512 and a partial one
    // of 276.
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<char>(i * 7 + 3);
    PutFile(c + "/data.bin", pattern);
    PutFile(c + "/readme.txt", "Fixture for the screens.\r\n");
    std::string help;
    for (int line = 1; line <= 40; ++line) help += "Line " + std::to_string(line) + " of the fixture's help text.\r\n";
    PutFile(c + "/ravelton.doc", help);
    fs::create_directory(c + "/docs");

    fs::path shotDir = fs::temp_directory_path() / "ravelton-screens";
    fs::create_directories(shotDir);
    fs::path shot = shotDir / (std::string(screen.name) + ".png");
    // The shot is the last command, so it catches the screen exactly as the row's script leaves
    // it.
    s.Run(screen.script + "shot " + shot.string() + "\n");
    ASSERT_TRUE(fs::exists(shot));

    fs::path stored = fs::path(RAVELTON_SOURCE_DIR) / "tests" / "screens" / (std::string(screen.name) + ".png");
    // Only the presence of the variable counts: 0 or an empty value also turns updating on.
    if (std::getenv("RAVELTON_UPDATE_SCREENS")) {
        fs::create_directories(stored.parent_path());
        fs::copy_file(shot, stored, fs::copy_options::overwrite_existing);
    }
    ASSERT_TRUE(fs::exists(stored)) << stored << " is missing; the shot is " << shot;
    // Whole files are compared, so a change in how the PNG is encoded fails too, even with equal
    // pixels. EXPECT_TRUE keeps the binary contents out of the message, which names both paths
    // instead.
    EXPECT_TRUE(ReadBytes(shot) == ReadBytes(stored)) << screen.name << " differs from " << stored << "; the shot is " << shot;
}

INSTANTIATE_TEST_SUITE_P(Every, Screens, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravelton::testing
