// The journal file itself: a record cut anywhere or damaged is left out and never misread, the
// next append takes its place, the oldest records go past the limit, and a file that is not a
// journal, or is damaged past a torn record, is never appended to.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cerrno>
#include <filesystem>

#include "platform/storage/journal_record.h"
#include "platform/storage/write_journal.h"
#include "tests/disk_images.h"

namespace ravelton::testing {
namespace {

using platform::JournalContents;
using platform::JournalRecord;
using platform::WriteJournal;

platform::JournalConfig At(const std::string& path, std::uint64_t limit = std::uint64_t{64} << 20) {
    platform::JournalConfig config;
    config.path = path;
    config.limitBytes = limit;
    config.report = [](const std::string&) {};
    return config;
}

// A write of `size` bytes whose old and new bytes tell which write it was.
JournalRecord Write(int n, std::size_t size = 16) {
    JournalRecord r;
    r.target = {"/images/disk" + std::to_string(n) + ".img", 64769, 1000u + static_cast<unsigned>(n), 32256};
    r.offset = 512u * static_cast<unsigned>(n);
    r.before.assign(size, static_cast<std::uint8_t>(n));
    r.after.assign(size, static_cast<std::uint8_t>(0x80 + n));
    return r;
}

JournalContents ReadAll(WriteJournal& journal) {
    auto read = journal.Read();
    EXPECT_TRUE(std::holds_alternative<JournalContents>(read)) << std::get<std::string>(read);
    return std::holds_alternative<JournalContents>(read) ? std::get<JournalContents>(read) : JournalContents{};
}

TEST(WriteJournal, ARecordCutOrDamagedAnywhereIsLeftOutAndTheNextAppendTakesItsPlace) {
    ImageDirectory dir;
    std::string path = dir.Path("journal");
    std::vector<JournalRecord> written;
    {
        WriteJournal journal(At(path));
        for (int n = 1; n <= 3; ++n) {
            written.push_back(Write(n, static_cast<std::size_t>(n) * 10));
            ASSERT_EQ(journal.Append(written.back()), std::nullopt);
        }
    }
    EXPECT_EQ(written[2].sequence, 3u);
    Bytes whole = ReadFile(path);
    std::size_t last = whole.size() - platform::EncodeRecord(written[2]).size();
    // Every length the last record can be cut to, and every byte of it changed.
    std::vector<Bytes> torn;
    for (std::size_t keep = last; keep < whole.size(); ++keep) torn.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep));
    for (std::size_t at = last; at < whole.size(); ++at) {
        torn.push_back(whole);
        torn.back()[at] ^= 0x01;
    }
    for (const Bytes& bytes : torn) {
        SCOPED_TRACE(::testing::Message() << bytes.size() << " bytes");
        WriteFile(path, bytes);
        WriteJournal journal(At(path));
        JournalContents contents = ReadAll(journal);
        ASSERT_EQ(contents.records.size(), 2u);
        EXPECT_EQ(contents.records[0], written[0]);
        EXPECT_EQ(contents.records[1], written[1]);
        EXPECT_EQ(contents.ignoredBytes, bytes.size() - last);
        EXPECT_FALSE(contents.damaged);
        JournalRecord next = Write(4);
        ASSERT_EQ(journal.Append(next), std::nullopt);
        EXPECT_EQ(next.sequence, 3u);
        contents = ReadAll(journal);
        ASSERT_EQ(contents.records.size(), 3u);
        EXPECT_EQ(contents.records[2], next);
        EXPECT_EQ(contents.ignoredBytes, 0u);
    }
}

TEST(WriteJournal, AFileThatIsNoJournalOrIsDamagedPastOneRecordIsNeverAppendedTo) {
    ImageDirectory dir;
    std::string notJournal = dir.Path("notes.txt");
    WriteFile(notJournal, Bytes{'n', 'o', 't', 'e', 's', '\n'});
    std::string damaged = dir.Path("journal");
    {
        WriteJournal journal(At(damaged));
        JournalRecord r = Write(1);
        ASSERT_EQ(journal.Append(r), std::nullopt);
    }
    // More after the last record than any record could be: not the torn end of one append.
    std::filesystem::resize_file(damaged, std::filesystem::file_size(damaged) + platform::journal_format::kMaxPayload + 100);
    for (const std::string& path : {notJournal, damaged}) {
        SCOPED_TRACE(path);
        Bytes before = ReadFile(path);
        std::string reported;
        platform::JournalConfig config = At(path);
        config.report = [&reported](const std::string& line) { reported += line + "\n"; };
        WriteJournal journal(config);
        Bytes bytes(16, 7);
        EXPECT_FALSE(journal.RecordWrite({"/images/a.img", 1, 2, 0}, 0, bytes, bytes));
        EXPECT_NE(reported.find("was not made"), std::string::npos) << reported;
        EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1);
        EXPECT_TRUE(ReadFile(path) == before) << "left as it was";
    }
    WriteJournal journal(At(damaged));
    JournalContents contents = ReadAll(journal);
    EXPECT_TRUE(contents.damaged);
    EXPECT_EQ(contents.records.size(), 1u) << "what comes before the damage is still read";
}

// A symlink as the journal is refused whatever it points at: to an empty file (not adopted), to
// a journal, or to nothing (once a loop of failed opens and creates, for ever).
TEST(WriteJournal, ASymlinkAsTheJournalIsRefusedNeverFollowed) {
    ImageDirectory dir;
    std::string empty = dir.Path("empty");
    WriteFile(empty, Bytes{});
    std::string real = dir.Path("real-journal");
    {
        WriteJournal journal(At(real));
        JournalRecord r = Write(1);
        ASSERT_EQ(journal.Append(r), std::nullopt);
    }
    Bytes realBefore = ReadFile(real);
    for (const std::string& target : {empty, real, dir.Path("nothing-here")}) {
        SCOPED_TRACE(target);
        std::string link = dir.Path("link");
        std::filesystem::remove(link);
        std::filesystem::create_symlink(target, link);
        std::string reported;
        platform::JournalConfig config = At(link);
        config.report = [&reported](const std::string& line) { reported += line + "\n"; };
        WriteJournal journal(config);
        auto read = journal.Read();
        ASSERT_TRUE(std::holds_alternative<std::string>(read));
        EXPECT_NE(std::get<std::string>(read).find("is a symbolic link"), std::string::npos) << std::get<std::string>(read);
        Bytes bytes(16, 7);
        EXPECT_FALSE(journal.RecordWrite({"/images/a.img", 1, 2, 0}, 0, bytes, bytes));
        EXPECT_NE(reported.find("is a symbolic link"), std::string::npos) << reported;
        EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1);
        EXPECT_TRUE(std::filesystem::is_symlink(link));
    }
    EXPECT_EQ(std::filesystem::file_size(empty), 0u) << "an empty file behind a link is not made a journal";
    EXPECT_TRUE(ReadFile(real) == realBefore);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("nothing-here")));
}

// An outcome keeps its error through the file; a write is framed as the previous version wrote
// it (its kind in 4 bytes, the last 3 zero), so journals from before outcomes read the same.
TEST(WriteJournal, AnOutcomeKeepsItsErrorAndOlderRecordsReadAsBefore) {
    JournalRecord outcome = Write(3, 0);
    outcome.kind = JournalRecord::Kind::Outcome;
    outcome.undoes = 7;
    outcome.error = EIO;
    EXPECT_EQ(platform::DecodeRecord(platform::EncodeRecord(outcome)), outcome);
    std::vector<std::uint8_t> write = platform::EncodeRecord(Write(1));
    EXPECT_EQ(std::vector<std::uint8_t>(write.begin() + 8, write.begin() + 12), (std::vector<std::uint8_t>{1, 0, 0, 0}));
    // An error on a write is no record this program made.
    write[9] = EIO;
    auto crc = static_cast<std::uint32_t>(::crc32(::crc32(0L, Z_NULL, 0), write.data(), static_cast<uInt>(write.size() - 4)));
    for (std::size_t i = 0; i < 4; ++i) write[write.size() - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    EXPECT_FALSE(platform::DecodeRecord(write));
}

TEST(WriteJournal, PastItsLimitTheOldestRecordsAreDroppedAndTheNumbersGoOn) {
    ImageDirectory dir;
    std::string path = dir.Path("journal");
    constexpr std::uint64_t kLimit = 1 << 20;
    WriteJournal journal(At(path, kLimit));
    int renamedOver = 0;  // each drop writes a new file and renames it over the old
    struct stat last {};
    for (int n = 1; n <= 60; ++n) {
        JournalRecord r = Write(n, 16 * 1024);
        ASSERT_EQ(journal.Append(r), std::nullopt);
        struct stat now {};
        ::stat(path.c_str(), &now);
        if (n > 1 && now.st_ino != last.st_ino) ++renamedOver;
        last = now;
        EXPECT_LE(std::filesystem::file_size(path), kLimit);
    }
    EXPECT_GE(renamedOver, 1);
    JournalContents contents = ReadAll(journal);
    ASSERT_FALSE(contents.records.empty());
    EXPECT_LT(contents.records.size(), 60u);
    EXPECT_EQ(contents.records.back().sequence, 60u);
    for (std::size_t i = 0; i < contents.records.size(); ++i)
        EXPECT_EQ(contents.records[i], [&] {
            JournalRecord expected = Write(static_cast<int>(61 - contents.records.size() + i), 16 * 1024);
            expected.sequence = expected.offset / 512;
            expected.time = contents.records[i].time;
            return expected;
        }()) << "the newest, whole and in order";
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

// Two runs at once, each with its journal object: neither number is given twice.
TEST(WriteJournal, TwoWritersNumberTheirRecordsOneAfterTheOther) {
    ImageDirectory dir;
    std::string path = dir.Path("journal");
    WriteJournal one(At(path)), other(At(path));
    for (int n = 1; n <= 6; ++n) {
        JournalRecord r = Write(n);
        ASSERT_EQ((n % 2 ? one : other).Append(r), std::nullopt);
        EXPECT_EQ(r.sequence, static_cast<std::uint64_t>(n));
    }
    EXPECT_EQ(ReadAll(one).records.size(), 6u);
}

}  // namespace
}  // namespace ravelton::testing
