// The journal file itself: a record cut anywhere or damaged is left out and never misread, the
// next append takes its place, the oldest records go past the limit, and a file that is not a
// journal, or is damaged past a torn record, is never appended to; damage amid the records loses
// none after it, and the journal is read newest first a piece at a time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cerrno>
#include <filesystem>

#include "platform/frontend/launcher/options.h"
#include "platform/host/unique_fd.h"
#include "platform/storage/journal_record.h"
#include "platform/storage/journal_undo.h"
#include "platform/storage/write_journal.h"
#include "tests/fixtures/disk_images.h"

namespace ravelton::testing {
namespace {

using platform::JournalContents;
using platform::JournalDamage;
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
    EXPECT_TRUE(read.has_value()) << read.error();
    return read.has_value() ? read.value() : JournalContents{};
}

TEST(WriteJournal, ARecordCutOrDamagedAnywhereIsLeftOutAndTheNextAppendTakesItsPlace) {
    ImageDirectory dir;
    std::string path = dir.Path("journal");
    std::vector<JournalRecord> written;
    {
        WriteJournal journal(At(path));
        for (int n = 1; n <= 3; ++n) {
            written.push_back(Write(n, static_cast<std::size_t>(n) * 10));
            ASSERT_TRUE(journal.Append(written.back()).has_value());
        }
    }
    EXPECT_EQ(written[2].sequence, 3u);
    Bytes whole = ReadFile(path);
    std::size_t last = whole.size() - platform::EncodeRecord(written[2]).size();
    // Every length the last record can be cut to, and every byte of it changed.
    std::vector<Bytes> torn;
    for (std::size_t keep = last; keep < whole.size(); ++keep)
        torn.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep));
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
        ASSERT_TRUE(journal.Append(next).has_value());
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
        ASSERT_TRUE(journal.Append(r).has_value());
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
        ASSERT_TRUE(journal.Append(r).has_value());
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
        ASSERT_FALSE(read.has_value());
        EXPECT_NE(read.error().find("is a symbolic link"), std::string::npos) << read.error();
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
        ASSERT_TRUE(journal.Append(r).has_value());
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

// Every record, newest first, as the commands read it.
std::vector<JournalRecord> NewestFirst(WriteJournal& journal, JournalContents* found = nullptr) {
    std::vector<JournalRecord> records;
    std::uint64_t last = ~std::uint64_t{0};
    auto read = journal.ReadNewestFirst([&](const JournalRecord& r, std::uint64_t at, bool) {
        EXPECT_LT(at, last) << "back to front";
        last = at;
        records.push_back(r);
        return true;
    });
    EXPECT_TRUE(read.has_value()) << read.error();
    if (found && read.has_value()) *found = read.value();
    return records;
}

// Bytes that are no record amid the journal: every whole record before and after them is read,
// back to front as well (across pieces, for the longer journal), each place is told, and while
// they are there no write is recorded and nothing is dropped or cut; an undo goes after the last
// record, numbered on.
TEST(WriteJournal, DamageAmidTheRecordsLosesNoneAfterItAndStopsEveryWrite) {
    struct Case {
        const char* name;
        int records;
        std::vector<int> damaged;  // records with a byte changed (numbered from 1)
        std::size_t size;          // bytes of each write
    } cases[] = {
        {"OneOfTen", 10, {3}, 16},
        {"OneBeforeTwoThousand", 2002, {3}, 1000},
        {"TheFirstAndTwoMore", 40, {1, 17, 18}, 100},
        {"TheLastButOne", 10, {9}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageDirectory dir;
        std::string path = dir.Path("journal");
        std::vector<JournalRecord> written;
        std::vector<std::uint64_t> starts;
        {
            WriteJournal journal(At(path));
            for (int n = 1; n <= c.records; ++n) {
                starts.push_back(n == 1 ? sizeof(platform::journal_format::kFileHeader) : std::filesystem::file_size(path));
                written.push_back(Write(n, c.size));
                ASSERT_TRUE(journal.Append(written.back()).has_value());
            }
        }
        Bytes bytes = ReadFile(path);
        std::vector<JournalRecord> intact;
        std::vector<JournalDamage> expected;
        for (int n = 1; n <= c.records; ++n) {
            bool damaged = std::count(c.damaged.begin(), c.damaged.end(), n) > 0;
            if (!damaged) intact.push_back(written[static_cast<std::size_t>(n - 1)]);
            if (damaged) bytes[starts[static_cast<std::size_t>(n - 1)] + 30] ^= 0x40;
            // Records damaged one after the other are one place.
            bool follows = damaged && n > 1 && std::count(c.damaged.begin(), c.damaged.end(), n - 1) > 0;
            if (damaged && !follows)
                expected.push_back({starts[static_cast<std::size_t>(n - 1)], static_cast<std::uint64_t>(n), 0});
        }
        for (JournalDamage& d : expected)
            d.intactAfter = static_cast<std::uint64_t>(
                std::count_if(intact.begin(), intact.end(), [&](const JournalRecord& r) { return r.sequence > d.record; }));
        WriteFile(path, bytes);

        WriteJournal journal(At(path));
        JournalContents contents = ReadAll(journal);
        EXPECT_EQ(contents.records, intact);
        EXPECT_EQ(contents.damage, expected);
        EXPECT_FALSE(contents.damaged);
        EXPECT_EQ(contents.ignoredBytes, 0u);
        JournalContents backwards;
        std::vector<JournalRecord> newestFirst = NewestFirst(journal, &backwards);
        EXPECT_TRUE(std::equal(newestFirst.begin(), newestFirst.end(), intact.rbegin(), intact.rend()));
        EXPECT_EQ(backwards.damage, expected);

        std::string reported;
        platform::JournalConfig config = At(path, 1024);  // past the limit: no dropping either
        config.report = [&reported](const std::string& line) { reported += line + "\n"; };
        WriteJournal writer(config);
        Bytes sector(16, 7);
        EXPECT_FALSE(writer.RecordWrite({"/images/a.img", 1, 2, 0}, 0, sector, sector));
        EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << reported;
        EXPECT_NE(reported.find("the journal " + path + " is damaged at byte " + std::to_string(expected[0].at)),
                  std::string::npos)
            << reported;
        EXPECT_NE(reported.find("move it aside, or run with --no-journal"), std::string::npos) << reported;
        EXPECT_TRUE(ReadFile(path) == bytes) << "left as it was";

        JournalRecord undo = Write(99);
        undo.kind = JournalRecord::Kind::Undo;
        undo.undoes = intact.back().sequence;
        ASSERT_TRUE(writer.Append(undo).has_value());
        EXPECT_EQ(undo.sequence, static_cast<std::uint64_t>(c.records + 1));
        Bytes after = ReadFile(path);
        ASSERT_EQ(after.size(), bytes.size() + platform::EncodeRecord(undo).size());
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), after.begin())) << "appended, nothing cut";
        EXPECT_TRUE(writer.IsUndone(undo.undoes).value_or(false));
        contents = ReadAll(journal);
        EXPECT_EQ(contents.records.size(), intact.size() + 1);
        EXPECT_EQ(contents.damage.front().intactAfter, expected.front().intactAfter + 1);
    }
}

// A listing holds the journal only while it reads it, not while its records are told (a pager
// that waits holds up no write): another run appends meanwhile, and the listing goes on with
// what it read.
TEST(WriteJournal, ReadingNewestFirstLetsOthersAppendWhileItTells) {
    ImageDirectory dir;
    std::string path = dir.Path("journal");
    WriteJournal journal(At(path)), other(At(path));
    for (int n = 1; n <= 1500; ++n) {  // more than one piece
        JournalRecord r = Write(n, 1000);
        ASSERT_TRUE(journal.Append(r).has_value());
    }
    platform::UniqueFd probe(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::vector<std::uint64_t> told;
    auto read = journal.ReadNewestFirst([&](const JournalRecord& r, std::uint64_t, bool) {
        if (told.empty() || told.size() == 1000) {
            bool free = ::flock(probe.Get(), LOCK_EX | LOCK_NB) == 0;
            EXPECT_TRUE(free) << "held while #" << r.sequence << " is told";
            ::flock(probe.Get(), LOCK_UN);
            JournalRecord more = Write(1);
            if (free) {  // else it would wait for ever
                EXPECT_TRUE(other.Append(more).has_value());
            }
        }
        told.push_back(r.sequence);
        return true;
    });
    ASSERT_TRUE(read.has_value()) << read.error();
    ASSERT_EQ(told.size(), 1500u);
    EXPECT_EQ(told.front(), 1500u);
    EXPECT_EQ(told.back(), 1u);
    EXPECT_EQ(ReadAll(journal).records.size(), 1502u);
}

// Whether a write is undone, asked by one run while another appends its undos: only what was
// appended since is read, and an undo taken out again is seen to be gone.
TEST(WriteJournal, IsUndoneSeesWhatAnotherRunAppendedOrTookOut) {
    ImageDirectory dir;
    std::string path = dir.Path("journal");
    WriteJournal one(At(path)), other(At(path));
    for (int n = 1; n <= 3; ++n) {
        JournalRecord r = Write(n);
        ASSERT_TRUE(one.Append(r).has_value());
    }
    using Answer = std::variant<bool, std::string>;
    auto asked = [](const platform::Expected<bool, std::string>& r) { return r ? Answer(*r) : Answer(r.error()); };
    EXPECT_EQ(asked(one.IsUndone(2)), Answer(false));
    JournalRecord undo = Write(2);
    undo.kind = JournalRecord::Kind::Undo;
    undo.undoes = 2;
    ASSERT_TRUE(other.Append(undo).has_value());
    {
        auto held = one.Lock();
        ASSERT_TRUE(held.has_value());
        EXPECT_EQ(asked(one.IsUndone(2)), Answer(true));
        EXPECT_EQ(asked(one.IsUndone(1)), Answer(false));
        EXPECT_EQ(asked(one.IsUndone(3)), Answer(false));
    }
    // Taken out, and another of the same length in its place.
    ASSERT_TRUE(other.DropLast(undo.sequence).has_value());
    JournalRecord instead = Write(1);
    instead.kind = JournalRecord::Kind::Undo;
    instead.undoes = 1;
    ASSERT_TRUE(other.Append(instead).has_value());
    EXPECT_EQ(instead.sequence, 4u) << "the number of the undo taken out is given again";
    ASSERT_EQ(platform::EncodeRecord(instead).size(), platform::EncodeRecord(undo).size());
    EXPECT_EQ(asked(one.IsUndone(2)), Answer(false));
    EXPECT_EQ(asked(one.IsUndone(1)), Answer(true));
}

// Only the last record is ever taken out (an undo whose bytes could not be written): asked for
// another, nothing goes.
TEST(WriteJournal, DropLastTakesOutOnlyTheLastRecord) {
    ImageDirectory dir;
    std::string path = dir.Path("journal");
    WriteJournal journal(At(path));
    for (int n = 1; n <= 3; ++n) {
        JournalRecord r = Write(n);
        ASSERT_TRUE(journal.Append(r).has_value());
    }
    const auto size = std::filesystem::file_size(path);
    EXPECT_FALSE(journal.DropLast(2).has_value());
    EXPECT_EQ(std::filesystem::file_size(path), size);
    EXPECT_TRUE(journal.DropLast(3).has_value());
    EXPECT_LT(std::filesystem::file_size(path), size);
}

// Past the limit exactly the newest records that fit three quarters of it with the header and
// the record being appended are kept, whole and numbered as before; a limit past 4 GiB is worked
// out in 64 bits.
TEST(WriteJournal, DroppingKeepsExactlyTheNewestThatFitThreeQuartersOfTheLimit) {
    constexpr std::uint64_t kHeader = sizeof(platform::journal_format::kFileHeader);
    struct Case {
        std::uint64_t limit, end, incoming, keepsFrom;
    } sums[] = {
        {1000, 800, 100, 800 - (750 - kHeader - 100)},
        {1000, 800, 742, 800},  // room for the new record alone
        {1000, 800, 5000, 800},
        {1000, 300, 100, kHeader},  // all of it fits
        {std::uint64_t{4096} << 20, std::uint64_t{4096} << 20, 1000, (std::uint64_t{1024} << 20) + kHeader + 1000},
        {std::uint64_t{1} << 40, (std::uint64_t{1} << 40) + 5, 100, (std::uint64_t{1} << 38) + 5 + kHeader + 100},
    };
    for (const Case& c : sums)
        EXPECT_EQ(platform::DropOldestKeepsFrom(c.limit, c.end, c.incoming), c.keepsFrom) << c.limit << " " << c.end;

    for (std::uint64_t limit : {std::uint64_t{40000}, std::uint64_t{65536}, std::uint64_t{100000}}) {
        SCOPED_TRACE(limit);
        ImageDirectory dir;
        std::string path = dir.Path("journal");
        WriteJournal journal(At(path, limit));
        std::vector<JournalRecord> written;
        std::vector<std::uint64_t> lengths;
        std::uint64_t size = kHeader;
        int n = 0;
        // Records of differing sizes up to the limit, and then one more.
        for (;;) {
            ++n;
            JournalRecord r = Write(n, 100 + static_cast<std::size_t>(n % 7) * 333);
            std::uint64_t length = platform::EncodeRecord([&] {
                                       JournalRecord numbered = r;
                                       numbered.sequence = static_cast<std::uint64_t>(n);
                                       return numbered;
                                   }())
                                       .size();
            bool drops = size + length > limit;
            ASSERT_TRUE(journal.Append(r).has_value());
            written.push_back(r);
            lengths.push_back(length);
            if (drops) break;
            size += length;
            ASSERT_EQ(std::filesystem::file_size(path), size);
        }
        std::uint64_t kept = kHeader + lengths.back();
        std::size_t first = written.size() - 1;
        while (first > 0 && kept + lengths[first - 1] <= limit / 4 * 3) kept += lengths[--first];
        EXPECT_EQ(std::filesystem::file_size(path), kept);
        JournalContents contents = ReadAll(journal);
        EXPECT_TRUE(std::equal(contents.records.begin(), contents.records.end(),
                               written.begin() + static_cast<std::ptrdiff_t>(first), written.end()));
        EXPECT_EQ(contents.records.size(), written.size() - first);
    }

    // 4097 MiB is 1 MiB in 32 bits: more than that is kept, nothing dropped.
    ImageDirectory dir;
    WriteJournal big(At(dir.Path("journal"), std::uint64_t{4097} << 20));
    for (int n = 1; n <= 40; ++n) {
        JournalRecord r = Write(n, 32 * 1024);
        ASSERT_TRUE(big.Append(r).has_value());
    }
    EXPECT_EQ(ReadAll(big).records.size(), 40u);

    // The option itself, as far as it goes.
    struct Given {
        const char* megabytes;
        std::uint64_t bytes;  // 0: refused
    } given[] = {{"4095", std::uint64_t{4095} << 20},
                 {"4096", std::uint64_t{4096} << 20},
                 {"4097", std::uint64_t{4097} << 20},
                 {"1048576", std::uint64_t{1} << 40},
                 {"1048577", 0},
                 {"4294967297", 0}};
    for (const Given& g : given) {
        platform::JournalConfig config;
        config.limitBytes = 0;
        auto parsed = platform::ParseJournalOptions({"/tmp/j", g.megabytes, false}, config);
        EXPECT_EQ(!parsed, g.bytes == 0) << g.megabytes;
        if (g.bytes) {
            EXPECT_EQ(config.limitBytes, g.bytes) << g.megabytes;
        }
    }
}

// More writes taken back than an undo holds at once: each once, newest first, and every byte
// as it was; one more than there are changes nothing.
TEST(WriteJournal, AnUndoOfManyLargeWritesTakesEachBackOnceNewestFirst) {
    ImageDirectory dir;
    std::string file = dir.Path("data.bin");
    constexpr std::size_t kWrite = 32 * 1024;
    constexpr int kWrites = 40;  // three pieces of a megabyte of old and new bytes
    Bytes original(kWrite * kWrites, 0x11);
    WriteFile(file, original);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    WriteJournal journal(At(dir.Path("journal")));
    platform::WriteTarget target{file, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), 0};
    Bytes now = original;
    for (int n = 0; n < kWrites; ++n) {
        Bytes after(kWrite, static_cast<std::uint8_t>(n));
        std::size_t at = static_cast<std::size_t>(n) * kWrite;
        ASSERT_TRUE(journal.RecordWrite(target, at, std::span(now).subspan(at, kWrite), after));
        std::copy(after.begin(), after.end(), now.begin() + static_cast<std::ptrdiff_t>(at));
    }
    WriteFile(file, now);
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    ASSERT_EQ(static_cast<std::uint64_t>(st.st_ino), target.inode) << "written in place";

    platform::UndoOutcome refused = platform::UndoWrites(journal, kWrites + 1);
    EXPECT_NE(refused.why.find("holds only 40 writes not yet undone"), std::string::npos) << refused.why;
    EXPECT_TRUE(ReadFile(file) == now);

    std::vector<std::uint64_t> told;
    platform::UndoOutcome outcome =
        platform::UndoWrites(journal, kWrites, [&](const platform::UndoneWrite& u) { told.push_back(u.write.sequence); });
    EXPECT_EQ(outcome.why, "");
    std::vector<std::uint64_t> newestFirst;
    for (int n = kWrites; n >= 1; --n) newestFirst.push_back(static_cast<std::uint64_t>(n));
    EXPECT_EQ(told, newestFirst);
    EXPECT_TRUE(ReadFile(file) == original);
}

// Two runs at once, each with its journal object: neither number is given twice.
TEST(WriteJournal, TwoWritersNumberTheirRecordsOneAfterTheOther) {
    ImageDirectory dir;
    std::string path = dir.Path("journal");
    WriteJournal one(At(path)), other(At(path));
    for (int n = 1; n <= 6; ++n) {
        JournalRecord r = Write(n);
        ASSERT_TRUE((n % 2 ? one : other).Append(r).has_value());
        EXPECT_EQ(r.sequence, static_cast<std::uint64_t>(n));
    }
    EXPECT_EQ(ReadAll(one).records.size(), 6u);
}

}  // namespace
}  // namespace ravelton::testing
