// Whose journal is trusted: only one of the running user's own, in a directory of that user's
// own, that no one else may write; and no write is added to one that others may read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/storage/journal_record.h"
#include "platform/storage/write_journal.h"
#include "tests/fixtures/disk_images.h"

namespace ravelton::testing {
namespace {

using platform::JournalRecord;
using platform::WriteJournal;

constexpr uid_t kOrdinaryUser = 65534;  // as AsOrdinaryUser becomes

// The callback keeps the pointer, not the text, so the string given as reported must outlive the
// journal made from this config. With a null pointer the lines are dropped. Each line gets a
// newline of its own, which lets a test count the reports by counting newlines.
platform::JournalConfig At(const std::string& path, std::string* reported = nullptr) {
    platform::JournalConfig config;
    config.path = path;
    config.report = [reported](const std::string& line) {
        if (reported) *reported += line + "\n";
    };
    return config;
}

// The journal file and its directory are left for WriteJournal to make, so their modes are the
// ones it chooses. False means that the append was refused, which the second test relies on.
bool AppendOne(const std::string& path) {
    WriteJournal journal(At(path));
    JournalRecord r;
    r.target = {"/images/a.img", 1, 2, 0};
    r.before.assign(16, 1);
    r.after.assign(16, 2);
    return journal.Append(r).has_value();
}

// An empty result stands for a read that succeeded, so one string comparison covers both outcomes.
std::string Refusal(const platform::Expected<platform::JournalContents, std::string>& read) {
    return read ? std::string() : read.error();
}

// Each row makes a good journal, spoils one thing about it or its directory, then opens it anew
// and tries a read and a write.
TEST(JournalOwner, AJournalOthersCouldHaveWrittenOrCanReadIsRefused) {
    ImageDirectory dir;
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        bool needsRoot;
        std::function<void(const std::string& directory, const std::string& journal)> spoil;
        // A row that refuses the read must refuse the write with the same text, so writeRefused
        // counts only where readRefused is empty.
        std::string readRefused, writeRefused;  // where the refusal ends; empty: allowed
    } cases[] = {
        {"another user's journal", true,
         [](const std::string&, const std::string& j) { ASSERT_EQ(::chown(j.c_str(), kOrdinaryUser, kOrdinaryUser), 0); },
         "belongs to another user; give one of your own with --journal", ""},
        {"another user's directory", true,
         [](const std::string& d, const std::string&) { ASSERT_EQ(::chown(d.c_str(), kOrdinaryUser, kOrdinaryUser), 0); },
         "belongs to another user; give a journal in a directory of your own with --journal", ""},
        {"a world-writable directory", false, [](const std::string& d, const std::string&) { ::chmod(d.c_str(), 0777); },
         "may be written by others; give a journal in a directory of your own with --journal", ""},
        {"a sticky world-writable directory, as /tmp", false,
         [](const std::string& d, const std::string&) { ::chmod(d.c_str(), 01777); },
         "may be written by others; give a journal in a directory of your own with --journal", ""},
        {"a group-writable directory", false, [](const std::string& d, const std::string&) { ::chmod(d.c_str(), 0770); },
         "may be written by others; give a journal in a directory of your own with --journal", ""},
        {"a journal others may write", false, [](const std::string&, const std::string& j) { ::chmod(j.c_str(), 0622); },
         "may be written by others; give one of your own with --journal", ""},
        {"a journal others may read", false, [](const std::string&, const std::string& j) { ::chmod(j.c_str(), 0644); }, "",
         "may be read by others, who would see what is written; chmod 600 it"},
        {"the user's own, 0600 in 0700", false, [](const std::string&, const std::string&) {}, "", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Giving a file to another user needs root, so without it these rows are passed over and
        // the others still run.
        if (c.needsRoot && !root) continue;
        // A directory for each row keeps one row's chmod or chown from causing the refusal in the
        // next.
        const std::string directory = dir.Path("case" + std::to_string(++n));
        const std::string path = directory + "/journal";
        ASSERT_TRUE(AppendOne(path));
        struct stat made {};
        ASSERT_EQ(::stat(directory.c_str(), &made), 0);
        // Checked before the spoiling, so that a later refusal can come only from what the row
        // changed. The mask drops the file type but keeps the sticky, setuid and setgid bits, so
        // 01700 would fail here.
        EXPECT_EQ(made.st_mode & 07777, 0700u);
        ASSERT_EQ(::stat(path.c_str(), &made), 0);
        EXPECT_EQ(made.st_mode & 07777, 0600u);
        c.spoil(directory, path);
        const Bytes before = ReadFile(path);
        std::string reported;
        // A new journal, opened after the spoiling, so nothing learned by the one in AppendOne can
        // carry over.
        WriteJournal journal(At(path, &reported));
        const std::string read = Refusal(journal.Read());
        // The row's text must follow the journal's path directly, so a refusal has to name the
        // journal even when its directory is the cause.
        if (c.readRefused.empty()) EXPECT_EQ(read, "");
        else EXPECT_NE(read.find(path + " " + c.readRefused), std::string::npos) << read;
        Bytes bytes(16, 7);
        // For the 0644 journal readRefused is empty: the read must succeed, while the write is
        // expected to fail with the chmod 600 advice.
        const std::string& writeRefused = c.readRefused.empty() ? c.writeRefused : c.readRefused;
        EXPECT_EQ(journal.RecordWrite({"/images/a.img", 1, 2, 0}, 0, bytes, bytes), writeRefused.empty());
        if (!writeRefused.empty()) {
            EXPECT_NE(reported.find(writeRefused + "\n"), std::string::npos) << reported;
            // The same string collects what Read and RecordWrite report, so one newline means one
            // report for both calls together.
            EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << reported;
            EXPECT_TRUE(ReadFile(path) == before) << "nothing appended";
        }
    }
}

// The other way round: root's journal, in a directory handed to an ordinary user, is not that
// user's to read or replay.
TEST(JournalOwner, AnOrdinaryUserRefusesAJournalOfRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs a journal of another user";
    ImageDirectory dir;
    const std::string directory = dir.Path("handed");
    const std::string path = directory + "/journal";
    ASSERT_TRUE(AppendOne(path));
    // Others may now pass through the parent directory without listing it. Otherwise the user
    // could not reach the journal, and the failure would say nothing about its owner.
    ASSERT_EQ(::chmod(std::filesystem::path(directory).parent_path().c_str(), 0711), 0);
    // This comes after AppendOne, because root too refuses a journal in a directory of another
    // user.
    ASSERT_EQ(::chown(directory.c_str(), kOrdinaryUser, kOrdinaryUser), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);  // that the user could read it
    auto check = [&path] {
        WriteJournal journal(At(path));
        const std::string read = Refusal(journal.Read());
        // The whole message is compared, so a plain failure to open the file does not pass for the
        // refusal wanted.
        if (read != "the journal " + path + " belongs to another user; give one of your own with --journal") return 1;
        return AppendOne(path) ? 2 : 0;
    };
    EXPECT_EQ(AsOrdinaryUser(check), 0) << "1: read or not refused so, 2: appended to, 9: no user";
}

}  // namespace
}  // namespace ravelton::testing
