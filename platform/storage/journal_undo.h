#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/write_journal.h"

namespace ravelton::platform {

// A write taken back, or found with its bytes already as they were before it (a write the
// program was killed before making).
struct UndoneWrite {
    JournalRecord write;
    bool wasNotThere = false;
    bool finished = false;  // the write of an undo cut short by a crash, finished first
};

struct UndoOutcome {
    std::vector<UndoneWrite> undone;         // newest first
    std::optional<JournalRecord> stoppedAt;  // the write that could not be taken back
    std::string why;                         // empty: all were undone
    // An undo cut short by a crash that was finished first: the write it takes back.
    std::optional<JournalRecord> finished;
};

// Takes back the last `count` writes of the journal not yet undone, newest first. Each is
// reverted only when its target still holds exactly the bytes it put there, and each undo is
// recorded before its bytes are written. At the first that cannot be, nothing more is changed.
// Fewer such writes than `count` changes nothing at all. With `tell`, each write taken back (and
// first one whose undo was finished) is told to it as it is, instead of kept in the outcome; the
// journal is read newest first in its window, and locked only while it is read.
UndoOutcome UndoWrites(WriteJournal& journal, std::uint32_t count, const std::function<void(const UndoneWrite&)>& tell = {});

}  // namespace ravelton::platform
