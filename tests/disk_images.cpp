#include "tests/disk_images.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <zlib.h>

#include "platform/frontend/headless/script.h"
#include "platform/storage/image_file.h"
#include "tests/support/built_machine.h"

namespace ravelton::testing {

ImageDirectory::ImageDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ravelton-disk-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    directory_ = made ? made : "/tmp";
}

ImageDirectory::~ImageDirectory() {
    std::error_code ec;
    if (directory_.find("ravelton-disk-") != std::string::npos) std::filesystem::remove_all(directory_, ec);
}

std::string ImageDirectory::MakeFat(const std::string& name, std::uint32_t kilobytes, const std::string& options) {
    std::string path = Path(name);
    std::string command = "mkfs.fat -C --invariant -i 1995C0DE " + options + " " + Quoted(path) + " " +
                          std::to_string(kilobytes) + " >/dev/null";
    EXPECT_TRUE(Shell(command)) << command;
    return path;
}

std::string ImageDirectory::MakeFatSectors(const std::string& name, std::uint64_t sectors, const std::string& options) {
    std::string path = Path(name);
    { std::ofstream create(path, std::ios::binary | std::ios::trunc); }
    std::filesystem::resize_file(path, sectors * 512);
    std::string command = "mkfs.fat -a --invariant -i 1995C0DE " + options + " " + Quoted(path) + " >/dev/null";
    EXPECT_TRUE(Shell(command)) << command;
    return path;
}

std::string ImageDirectory::MakePartitionedDisk(const std::string& name) {
    std::string fat16 = MakeFat(name + ".p1", kPart1Sectors / 2, "-F 16");
    std::string fat12 = MakeFat(name + ".p5", kLogicalSectors / 2, "-F 12");
    std::string path = Path(name);
    { std::ofstream create(path, std::ios::binary); }
    std::filesystem::resize_file(path, kDiskSectors * 512);
    Bytes mbr(512, 0);
    auto slot = [](Bytes& sector, int i, std::uint8_t type, std::uint64_t start, std::uint64_t count) {
        std::size_t at = 446 + 16 * static_cast<std::size_t>(i);
        sector[at + 4] = type;
        PutLe(sector, at + 8, start, 4);
        PutLe(sector, at + 12, count, 4);
    };
    slot(mbr, 0, 0x06, kPart1Start, kPart1Sectors);
    slot(mbr, 1, 0x05, kExtendedStart, kExtendedSectors);
    mbr[510] = 0x55;
    mbr[511] = 0xAA;
    WriteAt(path, 0, mbr);
    Bytes ebr(512, 0);
    slot(ebr, 0, 0x01, kLogicalStart - kExtendedStart, kLogicalSectors);
    ebr[510] = 0x55;
    ebr[511] = 0xAA;
    WriteAt(path, kExtendedStart * 512, ebr);
    WriteAt(path, kPart1Start * 512, ReadFile(fat16));
    WriteAt(path, kLogicalStart * 512, ReadFile(fat12));
    return path;
}

std::string ImageDirectory::MakeLogicalChainDisk(const std::string& name, std::uint8_t containerType,
                                                 std::uint8_t linkType) {
    std::string path = Path(name);
    { std::ofstream create(path, std::ios::binary); }
    std::filesystem::resize_file(path, kChainDiskSectors * 512);
    auto slot = [](Bytes& sector, int i, std::uint8_t type, std::uint64_t start, std::uint64_t count) {
        std::size_t at = 446 + 16 * static_cast<std::size_t>(i);
        sector[at + 4] = type;
        PutLe(sector, at + 8, start, 4);
        PutLe(sector, at + 12, count, 4);
        sector[510] = 0x55;
        sector[511] = 0xAA;
    };
    Bytes mbr(512, 0);
    slot(mbr, 0, containerType, kChainStart, kChainDiskSectors - kChainStart);
    WriteAt(path, 0, mbr);
    for (std::size_t i = 0; i < std::size(kChain); ++i) {
        const Logical& l = kChain[i];
        std::string volume = MakeFat(name + ".p" + std::to_string(l.number), static_cast<std::uint32_t>(l.count / 2),
                                     "-F 12 -n LOGICAL" + std::to_string(l.number));
        std::string text = Path(name + ".txt"), words = VolumeText(l.number);
        WriteFile(text, Bytes(words.begin(), words.end()));
        std::string copy = "mcopy -i " + Quoted(volume) + " " + Quoted(text) + " ::VOL.TXT";
        EXPECT_TRUE(Shell(copy)) << copy;
        WriteAt(path, l.first * 512, ReadFile(volume));
        // The partition is placed from its own record; the next record from the container.
        Bytes ebr(512, 0);
        slot(ebr, 0, 0x01, l.first - l.ebr, l.count);
        if (i + 1 < std::size(kChain)) {
            const Logical& next = kChain[i + 1];
            slot(ebr, 1, linkType, next.ebr - kChainStart, next.first + next.count - next.ebr);
        }
        WriteAt(path, l.ebr * 512, ebr);
    }
    return path;
}

std::string ImageDirectory::MakeGptDisk(const std::string& name, const GptLayout& layout) {
    std::string path = Path(name);
    { std::ofstream create(path, std::ios::binary | std::ios::trunc); }
    std::filesystem::resize_file(path, layout.Bytes());
    const char* kDiskGuid = "1995C0DE-0000-4000-8000-000000000001";
    auto partGuid = [](int n) { return std::string("1995C0DE-0000-4000-8000-00000000010") + std::to_string(n); };
    std::string script;
    if (layout.lbaSize == 512) {
        script = std::string("label: gpt\nlabel-id: ") + kDiskGuid + "\n";
        for (const GptPartitionLayout& p : layout.partitions)
            script += "start=" + std::to_string(p.firstLba) + ", size=" + std::to_string(p.lbaCount) + ", type=" +
                      p.typeGuid + ", uuid=" + partGuid(p.number) + ", name=\"" + p.name + "\"\n";
        WriteFile(Path(name + ".sfdisk"), Bytes(script.begin(), script.end()));
        std::string command = "sfdisk -q " + Quoted(path) + " < " + Quoted(Path(name + ".sfdisk")) + " >/dev/null";
        EXPECT_TRUE(Shell(command)) << command;
    } else {
        // fdisk's dialogue: a new GPT, each partition with its type, then in expert mode the
        // names and GUIDs.
        script = "g\n";
        for (const GptPartitionLayout& p : layout.partitions)
            script += "n\n" + std::to_string(p.number) + "\n" + std::to_string(p.firstLba) + "\n" +
                      std::to_string(p.firstLba + p.lbaCount - 1) + "\nt\n" + (p.number > 1 ? std::to_string(p.number) + "\n" : "") +
                      p.typeGuid + "\n";
        script += "x\ni\n" + std::string(kDiskGuid) + "\n";
        for (const GptPartitionLayout& p : layout.partitions)
            script += "n\n" + std::to_string(p.number) + "\n" + p.name + "\nu\n" + std::to_string(p.number) + "\n" +
                      partGuid(p.number) + "\n";
        script += "r\nw\n";
        WriteFile(Path(name + ".fdisk"), Bytes(script.begin(), script.end()));
        std::string command = "fdisk -b " + std::to_string(layout.lbaSize) + " " + Quoted(path) + " < " +
                              Quoted(Path(name + ".fdisk")) + " >/dev/null 2>&1";
        EXPECT_TRUE(Shell(command)) << command;
    }
    for (const GptPartitionLayout& p : layout.partitions) {
        // --offset counts sectors of the volume's size, which here is the disk's.
        std::string format = "mkfs.fat --invariant -i 1995C0DE -n " + std::string(p.label) + " " + p.fatOptions +
                             " --offset=" + std::to_string(p.firstLba) + " " + Quoted(path) + " " +
                             std::to_string(p.lbaCount * layout.lbaSize / 1024) + " >/dev/null 2>&1";
        EXPECT_TRUE(Shell(format)) << format;
        std::string text = Path(name + ".txt"), words = GptVolumeText(p.number);
        WriteFile(text, Bytes(words.begin(), words.end()));
        std::string copy = "mcopy -i " + Quoted(AtOffset(path, p.firstLba * layout.lbaSize)) + " " + Quoted(text) + " ::VOL.TXT";
        EXPECT_TRUE(Shell(copy)) << copy;
    }
    return path;
}

std::string AtOffset(const std::string& image, std::uint64_t offset) { return image + "@@" + std::to_string(offset); }

void SealGptHeader(platform::BlockDevice& disk, std::uint32_t lbaSize, std::uint64_t lba) {
    auto read = [&](std::uint64_t byte, std::size_t count) {
        Bytes bytes(count);
        if (byte % 512 || count % 512 || disk.Read({byte / 512}, bytes)) bytes.clear();
        return bytes;
    };
    auto crc = [](const Bytes& bytes) {
        return static_cast<std::uint32_t>(::crc32(::crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
    };
    auto le = [](const Bytes& b, std::size_t at, int width) {
        std::uint64_t value = 0;
        for (int i = width - 1; i >= 0; --i) value = (value << 8) | b[at + static_cast<std::size_t>(i)];
        return value;
    };
    Bytes header = read(lba * lbaSize, lbaSize);
    if (header.empty()) return;
    std::uint64_t entries = le(header, 72, 8), count = le(header, 80, 4), size = le(header, 84, 4);
    std::uint64_t bytes = count * size;
    if (bytes > 0 && bytes <= (4u << 20) && entries < disk.SectorCount() / (lbaSize / 512)) {
        Bytes array = read(entries * lbaSize, (bytes + lbaSize - 1) / lbaSize * lbaSize);
        if (!array.empty()) {
            array.resize(bytes);
            PutLe(header, 88, crc(array), 4);
        }
    }
    std::uint64_t headerSize = std::clamp<std::uint64_t>(le(header, 12, 4), 92, lbaSize);
    PutLe(header, 16, 0, 4);
    PutLe(header, 16, crc(Bytes(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(headerSize))), 4);
    EXPECT_FALSE(disk.Write({lba * lbaSize / 512}, header));
}

void SealGptHeader(const std::string& image, std::uint32_t lbaSize, std::uint64_t lba) {
    auto opened = platform::ImageFile::Open(image, false);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<platform::ImageFile>>(opened));
    SealGptHeader(*std::get<std::unique_ptr<platform::ImageFile>>(opened), lbaSize, lba);
}

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

bool FsckClean(const std::string& image) { return Shell("fsck.fat -n " + Quoted(image) + " >/dev/null 2>&1"); }

bool Label(const std::string& image, const std::string& label) {
    return Shell("TZ=UTC SOURCE_DATE_EPOCH=763739122 mlabel -i " + Quoted(image) + " ::" + label);
}

std::optional<std::string> ShellOutput(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    if (::pclose(pipe) != 0) return std::nullopt;
    return out;
}

std::optional<std::string> InChild(const std::function<std::string()>& body) {
    int pipe[2];
    if (::pipe(pipe) != 0) return std::nullopt;
    pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        std::string report = body();
        for (std::size_t done = 0; done < report.size();) {
            ssize_t n = ::write(pipe[1], report.data() + done, report.size() - done);
            if (n <= 0) ::_exit(1);
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);  // nothing of the parent's is torn down twice
    }
    ::close(pipe[1]);
    std::string report;
    char chunk[512];
    for (ssize_t n; (n = ::read(pipe[0], chunk, sizeof chunk)) > 0;) report.append(chunk, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return report;
}

int AsOrdinaryUser(const std::function<int()>& check) {
    if (::geteuid() != 0) return check();
    std::optional<std::string> code = InChild([&check] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) return std::string("9");
        return std::to_string(check());
    });
    return code ? std::stoi(*code) : -1;
}

FsckLayout FsckVerbose(const std::string& image) {
    std::istringstream lines(ShellOutput("fsck.fat -n -v " + Quoted(image) + " 2>/dev/null").value_or(""));
    FsckLayout layout;
    // A line matches a form only when the whole form was read (%n is set at its end).
    auto number = [](const std::string& line, const char* form, unsigned long long& n) {
        int end = -1;
        return std::sscanf(line.c_str(), form, &n, &end) == 1 && end > 0;
    };
    for (std::string line; std::getline(lines, line);) {
        unsigned long long n = 0;
        if (number(line, " %llu bytes per cluster%n", n)) layout.clusterBytes = static_cast<std::uint32_t>(n);
        if (number(line, " %*d FATs, %llu bit entries%n", n)) layout.entryBits = static_cast<int>(n);
        if (number(line, " %llu data clusters%n", n)) layout.clusters = n;
    }
    EXPECT_NE(layout.clusters, 0u) << "fsck.fat -v gave no cluster count for " << image;
    return layout;
}

Bytes Mtype(const std::string& image, const std::string& dosName) {
    std::string name = dosName;
    std::replace(name.begin(), name.end(), '\\', '/');
    std::optional<std::string> out = ShellOutput("mtype -i " + Quoted(image) + " " + Quoted("::" + name));
    EXPECT_TRUE(out) << "mtype of " << dosName << " failed";
    return out ? Bytes(out->begin(), out->end()) : Bytes{};
}

Bytes ReadFile(const std::string& path) {
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? Bytes{} : ReadAt(path, 0, static_cast<std::size_t>(size));
}

Bytes ReadAt(const std::string& path, std::uint64_t offset, std::size_t count) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    Bytes bytes(count);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

void WriteAt(const std::string& path, std::uint64_t offset, const Bytes& bytes) {
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void PutLe(Bytes& bytes, std::size_t at, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

MemoryDisk MemoryDisk::FromImage(const std::string& path) {
    Bytes bytes = ReadFile(path);
    MemoryDisk disk(bytes.size() / 512);
    for (std::uint64_t s = 0; s < disk.count_; ++s) {
        auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(s * 512);
        if (std::any_of(begin, begin + 512, [](std::uint8_t b) { return b != 0; }))
            std::copy(begin, begin + 512, disk.sectors_[s].begin());
    }
    return disk;
}

std::optional<platform::DiskError> MemoryDisk::Read(platform::SectorNumber first, std::span<std::uint8_t> into) {
    if (auto bad = CheckRun(first, into.size())) return bad;
    for (std::size_t i = 0; i < into.size() / 512; ++i) {
        auto found = sectors_.find(first.value + i);
        auto out = into.subspan(i * 512, 512);
        if (found == sectors_.end())
            std::fill(out.begin(), out.end(), 0);
        else
            std::copy(found->second.begin(), found->second.end(), out.begin());
    }
    return std::nullopt;
}

std::optional<platform::DiskError> MemoryDisk::Write(platform::SectorNumber first, std::span<const std::uint8_t> bytes) {
    if (auto bad = CheckRun(first, bytes.size())) return bad;
    for (std::size_t i = 0; i < bytes.size() / 512; ++i)
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i * 512), 512, sectors_[first.value + i].begin());
    return std::nullopt;
}

std::vector<std::uint64_t> MemoryDisk::Present() const {
    std::vector<std::uint64_t> present;
    for (const auto& entry : sectors_) present.push_back(entry.first);
    return present;
}

TestMachine::TestMachine(const platform::MachineConfig& config)
    : frontend_(std::get<std::vector<platform::ScriptLine>>(platform::ParseScript("wait 100\n"))),
      machine_(ravelton::testing::BuiltMachine(config, frontend_, trace_)) {}

platform::MachineConfig BareConfig() {
    platform::MachineConfig config;
    config.startDrive = 'C';
    config.clock = platform::ClockSetting{1995, 7, 8, 10, 20, 30};
    return config;
}

platform::DriveConfig ImageDrive(const std::string& path, int partition, bool readOnly, bool removable) {
    platform::DriveConfig drive;
    drive.kind = platform::DriveConfig::Kind::Image;
    drive.hostPath = path;
    drive.partition = partition;
    drive.readOnly = readOnly;
    drive.removable = removable;
    return drive;
}

std::vector<std::uint32_t> MshowfatClusters(const std::string& image, const std::string& name) {
    std::vector<std::uint32_t> clusters;
    std::string out = ShellOutput("mshowfat -i " + Quoted(image) + " ::" + name).value_or("");
    for (std::size_t at = out.find('<'); at != std::string::npos; at = out.find('<', at + 1)) {
        unsigned first = 0, last = 0;
        int got = std::sscanf(out.c_str() + at, "<%u-%u>", &first, &last);
        if (got < 1) break;
        for (unsigned c = first; c <= (got == 2 ? last : first); ++c) clusters.push_back(c);
    }
    return clusters;
}

void ForgetNextFree(const std::string& image) {
    Bytes boot = ReadAt(image, 0, 512);
    if (boot[22] != 0 || boot[23] != 0) return;  // FAT12/16: a 16-bit FAT size
    WriteAt(image, std::uint64_t(boot[48] | boot[49] << 8) * 512 + 0x1EC, Bytes{0xFF, 0xFF, 0xFF, 0xFF});
}

}  // namespace ravelton::testing
