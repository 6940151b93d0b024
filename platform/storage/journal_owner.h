// Whether a journal may be trusted: one another user could have written, or could write, would
// have --undo replay that user's bytes into this user's files.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/result/expected.h"

namespace ravelton::platform {

// Refused unless the directory belongs to the running user and no one else may write in it.
Expected<void, std::string> RefuseUnsafeJournalDirectory(const std::string& journal, const std::string& directory);
// Refused unless the journal belongs to the running user and no one else may write it; to be
// appended to, no one else may read it either, for it holds the bytes written.
Expected<void, std::string> RefuseUnsafeJournal(const std::string& journal, const struct stat& file, bool appending);

}  // namespace ravelton::platform
