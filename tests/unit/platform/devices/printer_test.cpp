// The parallel ports: BIOS status, and DOS output to LPT1 reaching a real file or command.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/frontend/headless/headless_frontend.h"
#include "platform/machine/machine.h"
#include "tests/support/built_machine.h"

namespace ravelton::platform {
namespace {

namespace fs = std::filesystem;

class Printers : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ravelton-lpt-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        config_ = MachineConfig::Default(dir_);
    }
    void TearDown() override {
        machine_.reset();
        fs::remove_all(dir_);
    }
    Machine& Start() {
        machine_ = ravelton::testing::BuiltMachine(config_, frontend_, trace_);
        return *machine_;
    }
    Registers Bios(std::uint8_t ah, std::uint16_t port, std::uint8_t al = 0) {
        Registers r;
        r.setAh(ah);
        r.setAl(al);
        r.dx = port;
        machine_->Interrupt(0x17, r);
        return r;
    }
    // Opens LPT1: through DOS, writes the bytes and closes it; returns the close's registers.
    Registers PrintThroughDos(const std::string& bytes, const char* name = "LPT1:", int writes = 1) {
        Machine& m = *machine_;
        std::uint16_t seg = m.Image().dataSegment;
        m.Mem().WriteBytes(FarPointer{seg, 0x200}.Linear(), std::string(name) + '\0');
        m.Mem().WriteBytes(FarPointer{seg, 0x400}.Linear(), bytes);
        Registers r;
        r.ax = 0x3D01;
        r.ds = seg;
        r.dx = 0x200;
        m.Interrupt(0x21, r);
        EXPECT_FALSE(r.carry());
        std::uint16_t handle = r.ax;
        for (int i = 0; i < writes; ++i) {
            r = {};
            r.setAh(0x40);
            r.bx = handle;
            r.cx = static_cast<std::uint16_t>(bytes.size());
            r.ds = seg;
            r.dx = 0x400;
            m.Interrupt(0x21, r);
            EXPECT_FALSE(r.carry());
            EXPECT_EQ(r.ax, bytes.size());
        }
        r = {};
        r.setAh(0x3E);
        r.bx = handle;
        m.Interrupt(0x21, r);
        return r;
    }
    std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string dir_;
    MachineConfig config_;
    HeadlessFrontend frontend_{{}};
    std::ostringstream log_;
    Trace trace_{&log_};
    std::unique_ptr<Machine> machine_;
};

TEST_F(Printers, StatusByteTellsWhatTheSinkCanTake) {
    struct Case {
        const char* name;
        PrinterConfig lpt1;
        std::uint8_t expected;
    };
    PrinterConfig file{PrinterConfig::Kind::File, dir_ + "/out.prn", {}, {}};
    PrinterConfig unwritable{PrinterConfig::Kind::File, dir_ + "/no/such/dir/out.prn", {}, {}};
    PrinterConfig none{PrinterConfig::Kind::None, "", {}, {}};
    PrinterConfig command{PrinterConfig::Kind::Command, "", {"cat"}, {}};
    PrinterConfig missing{PrinterConfig::Kind::Command, "", {"no-such-printer-command"}, {}};
    PrinterConfig busy = file;
    busy.fixedStatus = 0x10;
    PrinterConfig failing = file;
    failing.fixedStatus = 0x98;  // not busy, but an I/O error
    const Case cases[] = {
        {"file", file, 0x90},           {"unwritable", unwritable, 0x38},   {"none", none, 0x00},
        {"command", command, 0x90},     {"missing command", missing, 0x18}, {"fixed", busy, 0x10},
        {"fixed error", failing, 0x98},
    };
    for (const Case& c : cases) {
        config_.printers[0] = c.lpt1;
        Start();
        EXPECT_EQ(Bios(0x02, 0).ah(), c.expected) << c.name;
        // A byte is taken only from a printer that is selected, not busy and without an error.
        EXPECT_EQ(Bios(0x00, 0, 'x').ah(), c.expected) << c.name;
        EXPECT_EQ(machine_->Printer(0).JobSize(), c.expected == 0x90 ? 1u : 0u) << c.name;
    }
    // No LPT2 and a port number past the table: the BIOS returns with AH as it was.
    EXPECT_EQ(Bios(0x02, 1).ah(), 0x02);
    EXPECT_EQ(Bios(0x02, 3).ah(), 0x02);
    EXPECT_EQ(machine_->Mem().Read16(0x410) >> 14, 1);  // the equipment word counts one printer
}

TEST_F(Printers, DosOutputIsAppendedWholeAtClose) {
    config_.printers[0] = {PrinterConfig::Kind::File, dir_ + "/out.prn", {}, {}};
    std::ofstream(dir_ + "/out.prn") << "before|";
    Start();
    Registers closed = PrintThroughDos(std::string("\x1b@dump\r\n\x0c", 9));
    EXPECT_FALSE(closed.carry());
    EXPECT_EQ(Read(dir_ + "/out.prn"), std::string("before|\x1b@dump\r\n\x0c", 16));
    EXPECT_NE(log_.str().find("print LPT1 9\n"), std::string::npos);
    PrintThroughDos("x", "PRN");
    EXPECT_EQ(Read(dir_ + "/out.prn").back(), 'x');
}

TEST_F(Printers, CommandGetsTheJobOnItsInput) {
    std::string out = dir_ + "/piped.bin";
    config_.printers[0] = {PrinterConfig::Kind::Command, "", {"dd", "of=" + out, "status=none"}, {}};
    Start();
    Registers closed = PrintThroughDos("hello printer");
    EXPECT_FALSE(closed.carry());
    EXPECT_EQ(Read(out), "hello printer");
}

TEST_F(Printers, CommandThatFailsOrLeavesPartOfTheJobUnreadIsAWriteFault) {
    const std::vector<std::string> commands[] = {
        {"false"},
        {"true"},                                // never reads
        {"head", "-c", "10"},                    // ends with most of the job unread
        {"sh", "-c", "cat >/dev/null; exit 1"},  // reads it all, then fails
    };
    for (const std::vector<std::string>& command : commands) {
        std::string name = command.back();
        config_.printers[0] = {PrinterConfig::Kind::Command, "", command, {}};
        Start();
        log_.str({});
        // A dump's size: far less than a socket holds, so only the command's end can tell.
        Registers closed = PrintThroughDos(std::string(2502, 'x'));
        EXPECT_TRUE(closed.carry()) << name;
        EXPECT_EQ(closed.ax, 0x1D) << name;
        EXPECT_NE(log_.str().find("print LPT1 failed: "), std::string::npos) << name << ": " << log_.str();
    }
}

// A FIFO as the printer file: without a reader, or with one that does not read, the port is busy
// at once and a job fails within the stall bound; the machine never waits on it.
TEST_F(Printers, FifoThatDoesNotReadIsBusyNotAHang) {
    std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    config_.printers[0] = {PrinterConfig::Kind::File, fifo, {}, {}};
    Start();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Bios(0x02, 0).ah(), 0x10) << "no reader";
    EXPECT_TRUE(PrintThroughDos("dump").carry()) << "no reader";

    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(Bios(0x02, 0).ah(), 0x90) << "a reader with room";
    log_.str({});
    EXPECT_TRUE(PrintThroughDos(std::string(60000, 'x'), "LPT1:", 2).carry()) << "more than the FIFO holds";
    EXPECT_NE(log_.str().find("print LPT1 failed: "), std::string::npos) << log_.str();
    EXPECT_EQ(Bios(0x02, 0).ah(), 0x10) << "full";
    ::close(reader);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// Under a file-size limit the append fails part-way: the file is cut back to what it held, the
// port reports it cannot take more once the file is at the limit, and the run goes on.
TEST_F(Printers, AppendPastTheFileSizeLimitIsTakenBack) {
    std::string out = dir_ + "/out.prn";
    config_.printers[0] = {PrinterConfig::Kind::File, out, {}, {}};
    std::ofstream(out) << std::string(3000, 'a');
    Start();
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limit = saved;
    limit.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    Registers closed = PrintThroughDos(std::string(2502, 'x'));
    std::uintmax_t afterJob = fs::file_size(out);
    std::ofstream(out, std::ios::app) << std::string(1096, 'b');  // up to the limit
    std::uint8_t atLimit = Bios(0x02, 0).ah();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_TRUE(closed.carry());
    EXPECT_EQ(closed.ax, 0x1D);
    EXPECT_EQ(afterJob, 3000u);
    EXPECT_EQ(atLimit, 0x38);
    EXPECT_NE(log_.str().find("print LPT1 failed: "), std::string::npos) << log_.str();
}

TEST_F(Printers, MissingPortsAreNotDevices) {
    config_.printers[0] = {};
    Start();
    Machine& m = *machine_;
    std::uint16_t seg = m.Image().dataSegment;
    m.Mem().WriteBytes(FarPointer{seg, 0x200}.Linear(), std::string("LPT1\0", 5));
    Registers r;
    r.ax = 0x3D01;
    r.ds = seg;
    r.dx = 0x200;
    m.Interrupt(0x21, r);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, 2);
}

}  // namespace
}  // namespace ravelton::platform
