#include "platform/frontend/launcher/journal_commands.h"

#include <csignal>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>

#include "platform/storage/journal_undo.h"
#include "platform/storage/write_journal.h"
#include "platform/text/printable.h"

namespace ravelton::platform {
namespace {

std::string LocalTime(std::int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// "#12  2025-03-01 14:22:05  /home/u/disk.img  offset 16896  512 bytes"
std::string Describe(const JournalRecord& r) {
    std::string target = r.target.path;
    if (r.target.partitionStart != 0) target += " (partition at byte " + std::to_string(r.target.partitionStart) + ")";
    return Printable("#" + std::to_string(r.sequence) + "  " + LocalTime(r.time) + "  " + target + "  offset " +
                     std::to_string(r.offset) + "  " + std::to_string(r.after.size()) + " bytes");
}

void Complain(const std::string& message) { std::cerr << "ravelton: " << Printable(message) << '\n'; }

int History(WriteJournal& journal) {
    // Newest first, so an outcome comes before its write: a failure is kept only until its write
    // is listed.
    std::map<std::uint64_t, int> failed;  // a write's number, and the errno it failed with
    bool any = false;
    auto read = journal.ReadNewestFirst([&](const JournalRecord& r, std::uint64_t, bool undone) {
        // An outcome is told as the state of its write, not as a line of its own.
        if (r.kind == JournalRecord::Kind::Outcome) {
            if (r.error != 0) failed.emplace(r.undoes, r.error);
            return true;
        }
        any = true;
        std::string state;
        if (r.kind == JournalRecord::Kind::Undo) {
            state = "undo of #" + std::to_string(r.undoes);
        } else {
            auto fault = failed.find(r.sequence);
            state = undone                  ? "undone"
                    : fault != failed.end() ? std::string("failed: ") + std::strerror(fault->second)
                                            : "written";
            if (fault != failed.end()) failed.erase(fault);
        }
        std::cout << Describe(r) << "  " << state << '\n';
        return true;
    });
    if (!read) {
        Complain("--history: " + read.error());
        return 2;
    }
    const JournalContents& contents = *read;
    if (!any) std::cout << Printable("the journal " + journal.Path() + " holds no writes") << '\n';
    for (const JournalDamage& d : contents.damage)
        std::cout << "record " << d.record << " at byte " << d.at << " is damaged; " << d.intactAfter << " record"
                  << (d.intactAfter == 1 ? "" : "s") << " after it " << (d.intactAfter == 1 ? "is" : "are") << " intact\n";
    if (contents.damaged) {
        Complain("--history: " + journal.Damaged());
        return 2;
    }
    if (contents.ignoredBytes > 0)
        std::cout << "(the last " << contents.ignoredBytes << " bytes of the journal are an unfinished record, left out)\n";
    return contents.damage.empty() ? 0 : 2;
}

void Told(const UndoneWrite& u) {
    if (u.finished)
        std::cout << "finished the undo of " << Describe(u.write) << ", cut short before its bytes were written back\n";
    else
        std::cout << "undone " << Describe(u.write)
                  << (u.wasNotThere ? "  (its bytes never reached the file; marked undone)" : "") << '\n';
}

int Undo(WriteJournal& journal, std::uint32_t count) {
    UndoOutcome outcome = UndoWrites(journal, count, Told);
    if (outcome.stoppedAt) {
        Complain("undo stopped at " + Describe(*outcome.stoppedAt) + ": " + outcome.why + "; nothing more was changed");
        return 2;
    }
    if (!outcome.why.empty()) {
        Complain("--undo: " + outcome.why + "; nothing was changed");
        return 2;
    }
    return 0;
}

}  // namespace

int RunJournalCommand(const LaunchOptions& options) {
    // A file-size limit reached is a write that failed, reported as such, not the end of the run.
    std::signal(SIGXFSZ, SIG_IGN);
    WriteJournal journal(options.machine.journal);
    return options.journalCommand == JournalCommand::History ? History(journal) : Undo(journal, options.undoCount);
}

}  // namespace ravelton::platform
