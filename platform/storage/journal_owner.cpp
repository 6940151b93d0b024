/*
 * Checks the owner and permission bits of a journal's directory, looked up by path, and of the
 * journal file, from a stat the caller has taken. A refusal comes back as a message for the user.
 */
#include "platform/storage/journal_owner.h"

#include <unistd.h>

namespace ravelton::platform {
namespace {

constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;
constexpr mode_t kReadableByOthers = S_IRGRP | S_IROTH;

}  // namespace

Expected<void, std::string> RefuseUnsafeJournalDirectory(const std::string& journal, const std::string& directory) {
    struct stat st {};
    if (::stat(directory.c_str(), &st) != 0) return {};  // not there yet: made 0700
    const std::string named = "the directory " + directory + " of the journal " + journal;
    // The effective user is compared, with no exception for root: it too is refused a directory of
    // another user.
    if (st.st_uid != ::geteuid())
        return Fail(named + " belongs to another user; give a journal in a directory of your own with --journal");
    // Either bit is enough: mode 0775 is refused for its group bit, 0755 passes.
    if (st.st_mode & kWritableByOthers)
        return Fail(named + " may be written by others; give a journal in a directory of your own with --journal");
    return {};
}

Expected<void, std::string> RefuseUnsafeJournal(const std::string& journal, const struct stat& file, bool appending) {
    if (file.st_uid != ::geteuid())
        return Fail("the journal " + journal + " belongs to another user; give one of your own with --journal");
    if (file.st_mode & kWritableByOthers)
        return Fail("the journal " + journal + " may be written by others; give one of your own with --journal");
    // A journal of mode 0644 may thus be read from but not appended to; 0600 passes both ways.
    if (appending && (file.st_mode & kReadableByOthers))
        return Fail("the journal " + journal + " may be read by others, who would see what is written; chmod 600 it");
    return {};
}

}  // namespace ravelton::platform
