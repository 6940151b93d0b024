// Writes to host files on a full disk. The disk is a small tmpfs of the test's own, mounted in
// a mount namespace of a child process, so nothing outside the child ever sees it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "tests/fixtures/disk_images.h"
#include "tests/fixtures/dos_calls.h"
#include "tests/fixtures/scenario.h"
#include "tests/support/child_process.h"

namespace ravelton::testing {
namespace {

namespace fs = std::filesystem;

// What the child found: numbers by name, or why it could not mount its disk.
struct ChildReport {
    std::string noDisk;
    std::map<std::string, long> values;
};

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

// Root needs only a mount namespace; anyone else gets one inside a user namespace of their own.
std::string EnterMountNamespace() {
    if (::unshare(CLONE_NEWNS) == 0) return "";
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return std::string("no mount namespace: ") + std::strerror(errno);
    if (!WriteText("/proc/self/setgroups", "deny") || !WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        return "the user namespace's ids cannot be mapped";
    return "";
}

// Runs `body` in a child with a tmpfs of `bytes` mounted at `directory` and returns its report.
// The body's lines are "NAME VALUE".
ChildReport WithSmallDisk(const std::string& directory, std::size_t bytes, const std::function<std::string()>& body) {
    std::optional<std::string> text = InChild([&] {
        std::string why = EnterMountNamespace();
        // Private first, so that the mount does not reach the namespace the test came from.
        if (why.empty() &&
            (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
             ::mount("tmpfs", directory.c_str(), "tmpfs", 0, ("size=" + std::to_string(bytes) + ",huge=never").c_str()) != 0))
            why = std::string("no tmpfs: ") + std::strerror(errno);
        return why.empty() ? body() : "nodisk " + why;
    });
    if (!text) return {"the child did not report", {}};
    if (text->starts_with("nodisk ")) return {text->substr(7), {}};
    ChildReport result;
    std::istringstream lines(*text);
    std::string name;
    long value = 0;
    while (lines >> name >> value) result.values[name] = value;
    return result;
}

// Fills the disk of `directory` until it takes no more bytes.
void Fill(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::string block(4096, 'f');
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {}
    if (fd >= 0) ::close(fd);
}

Bytes Numbered(std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>('A' + i % 23);
    return bytes;
}

TEST(HostFullDisk, AWriteThatDoesNotFitReportsOnlyTheBytesStored) {
    ImageDirectory dir;
    const std::string disk = dir.Path("disk");
    fs::create_directory(disk);
    const long page = ::sysconf(_SC_PAGESIZE);
    constexpr std::uint16_t kAppend = 5000, kIntoHole = 200;
    ChildReport report = WithSmallDisk(disk, 16 * static_cast<std::size_t>(page), [&] {
        // Each file holds one page of the disk; the filler takes every other page.
        const std::string drive = disk + "/drive";
        fs::create_directory(drive);
        WriteFile(drive + "/APPEND.TXT", Bytes(100, '.'));
        WriteFile(drive + "/SPARSE.BIN", Bytes(static_cast<std::size_t>(page), '.'));
        fs::resize_file(drive + "/SPARSE.BIN", 2 * static_cast<std::uintmax_t>(page));  // the second page a hole
        Fill(disk + "/filler");

        platform::MachineConfig config = BareConfig();
        config.Drive('C') = {platform::DriveConfig::Kind::HostDirectory, drive, false};
        TestMachine machine(config);
        DosCalls dos(*machine);
        std::ostringstream out;
        auto put = [&](const std::string& name, const Registers& r) {
            out << name << ".ax " << r.ax << "\n" << name << ".carry " << r.carry() << "\n";
        };
        // Past the end of a file: the rest of its page takes bytes, the next page is not there.
        Registers opened = dos.Call(0x3D02, "APPEND.TXT");
        dos.Seek(opened.ax, 100);
        put("append", dos.Write(opened.ax, Numbered(kAppend)));
        put("again", dos.Write(opened.ax, Numbered(10)));
        dos.Call(0x3E00, "", 0, opened.ax);
        // In place, across the end of the stored page into the hole after it.
        opened = dos.Call(0x3D02, "SPARSE.BIN");
        dos.Seek(opened.ax, static_cast<std::uint32_t>(page - 50));
        put("hole", dos.Write(opened.ax, Numbered(kIntoHole)));
        dos.Call(0x3E00, "", 0, opened.ax);

        Bytes appended = ReadFile(drive + "/APPEND.TXT");
        Bytes sparse = ReadFile(drive + "/SPARSE.BIN");
        Bytes wantAppended(100, '.');
        Bytes numbered = Numbered(kAppend);
        wantAppended.insert(wantAppended.end(), numbered.begin(), numbered.begin() + std::min<long>(page - 100, kAppend));
        Bytes wantSparse(static_cast<std::size_t>(page), '.');
        std::copy_n(numbered.begin(), 50, wantSparse.end() - 50);
        wantSparse.resize(2 * static_cast<std::size_t>(page), 0);
        out << "appended.size " << appended.size() << "\nappended.same " << (appended == wantAppended) << "\n";
        out << "sparse.size " << sparse.size() << "\nsparse.same " << (sparse == wantSparse) << "\n";
        return out.str();
    });
    if (!report.noDisk.empty()) GTEST_SKIP() << "no small disk can be mounted here: " << report.noDisk;
    auto& v = report.values;
    // DOS reports a full disk as fewer bytes written than asked, without an error.
    EXPECT_EQ(v["append.carry"], 0);
    EXPECT_EQ(v["append.ax"], page - 100) << "the bytes that fit, never all " << kAppend;
    EXPECT_EQ(v["appended.size"], page);
    EXPECT_EQ(v["appended.same"], 1) << "the bytes stored are the first ones asked for";
    EXPECT_EQ(v["again.carry"], 0);
    EXPECT_EQ(v["again.ax"], 0);
    EXPECT_EQ(v["hole.carry"], 0);
    EXPECT_EQ(v["hole.ax"], 50) << "the bytes up to the hole, never all " << kIntoHole;
    EXPECT_EQ(v["sparse.size"], 2 * page);
    EXPECT_EQ(v["sparse.same"], 1);
}

TEST(HostFullDisk, TheFileEditorShowsAWriteThatDidNotFitAsAWriteFault) {
    ImageDirectory dir;
    const std::string disk = dir.Path("disk");
    fs::create_directory(disk);
    const long page = ::sysconf(_SC_PAGESIZE);
    ChildReport report = WithSmallDisk(disk, 16 * static_cast<std::size_t>(page), [&] {
        const std::string drive = disk + "/drive";
        fs::create_directory(drive);
        WriteFile(drive + "/SPARSE.BIN", Bytes(static_cast<std::size_t>(page), '.'));
        fs::resize_file(drive + "/SPARSE.BIN", 2 * static_cast<std::uintmax_t>(page));
        Fill(disk + "/filler");
        Scenario s;
        s.config.Drive('C') = {platform::DriveConfig::Kind::HostDirectory, drive, false};
        // The editor's page from 64 bytes before the stored page's end runs on into the hole.
        std::string at = std::to_string(page - 64);
        int exit = s.Run("click 600 400\nkey f\nkey Enter\nkey g\ntype " + at +
                         "\nkey Enter\nclick 84 35\ntype 9\nkey Enter\nkey w\nkey c\nkey Enter\n");
        std::ostringstream out;
        out << "exit " << exit << "\nfault " << s.TraceHas(R"(alert 3 1 "Ravelton v2.7||Error #29|Write fault" "_OK!" -> 1)")
            << "\nsize " << fs::file_size(drive + "/SPARSE.BIN") << "\n";
        return out.str();
    });
    if (!report.noDisk.empty()) GTEST_SKIP() << "no small disk can be mounted here: " << report.noDisk;
    EXPECT_EQ(report.values["exit"], 3);
    EXPECT_EQ(report.values["fault"], 1) << "the write that stored 64 of 512 bytes is shown as failed";
    EXPECT_EQ(report.values["size"], 2 * page);
}

// A file-size limit (ulimit -f) is a full disk for that file: the bytes up to the limit are
// stored and counted, the next write stores none, and nothing ends the run.
TEST(HostFullDisk, AFileSizeLimitReportsOnlyTheBytesStored) {
    ImageDirectory dir;
    const std::string drive = dir.Path("drive");
    fs::create_directory(drive);
    WriteFile(drive + "/LIMIT.TXT", Bytes(64000, '.'));
    std::optional<std::string> text = InChild([&] {
        platform::MachineConfig config = BareConfig();
        config.Drive('C') = {platform::DriveConfig::Kind::HostDirectory, drive, false};
        config.journal.path = dir.Path("journal");
        TestMachine machine(config);  // the machine takes SIGXFSZ as a write error
        rlimit limit{65536, 65536};   // room for the journal's records too
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("nolimit 1\n");
        DosCalls dos(*machine);
        Registers opened = dos.Call(0x3D02, "LIMIT.TXT");
        dos.Seek(opened.ax, 64000);
        Registers first = dos.Write(opened.ax, Numbered(5000));
        Registers again = dos.Write(opened.ax, Numbered(10));
        dos.Call(0x3E00, "", 0, opened.ax);
        std::ostringstream out;
        out << "first.ax " << first.ax << "\nfirst.carry " << first.carry() << "\nagain.ax " << again.ax << "\nagain.carry "
            << again.carry() << "\nsize " << fs::file_size(drive + "/LIMIT.TXT") << "\n";
        return out.str();
    });
    ASSERT_TRUE(text) << "the child did not report";
    std::map<std::string, long> v;
    std::istringstream lines(*text);
    std::string name;
    long value = 0;
    while (lines >> name >> value) v[name] = value;
    ASSERT_EQ(v.count("nolimit"), 0u) << "no file-size limit can be set here";
    EXPECT_EQ(v["first.carry"], 0);
    EXPECT_EQ(v["first.ax"], 65536 - 64000);
    EXPECT_EQ(v["again.carry"], 0);
    EXPECT_EQ(v["again.ax"], 0);
    EXPECT_EQ(v["size"], 65536);
    // Each journaled write cut short says so, rather than "written".
    Finished history = RunToEnd({RAVELTON_BINARY, "--journal", dir.Path("journal"), "--history"}, {});
    EXPECT_EQ(std::count(history.output.begin(), history.output.end(), '\n'), 2) << history.output;
    std::size_t failed = 0;
    for (std::size_t at = 0; (at = history.output.find("failed: File too large", at)) != std::string::npos; ++at) ++failed;
    EXPECT_EQ(failed, 2u) << history.output;
}

}  // namespace
}  // namespace ravelton::testing
