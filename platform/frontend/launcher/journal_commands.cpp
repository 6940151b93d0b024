#include "platform/frontend/launcher/journal_commands.h"

#include <csignal>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
#include <set>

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
    auto read = journal.Read();
    if (auto* why = std::get_if<std::string>(&read)) {
        Complain("--history: " + *why);
        return 2;
    }
    const JournalContents& contents = std::get<JournalContents>(read);
    std::set<std::uint64_t> undone;
    std::map<std::uint64_t, int> failed;  // a write's number, and the errno it failed with
    for (const JournalRecord& r : contents.records) {
        if (r.kind == JournalRecord::Kind::Undo) undone.insert(r.undoes);
        if (r.kind == JournalRecord::Kind::Outcome && r.error != 0) failed[r.undoes] = r.error;
    }
    if (contents.records.empty()) std::cout << Printable("the journal " + journal.Path() + " holds no writes") << '\n';
    for (auto r = contents.records.rbegin(); r != contents.records.rend(); ++r) {
        // An outcome is told as the state of its write, not as a line of its own.
        if (r->kind == JournalRecord::Kind::Outcome) continue;
        auto fault = failed.find(r->sequence);
        std::string state = r->kind == JournalRecord::Kind::Undo ? "undo of #" + std::to_string(r->undoes)
                            : undone.count(r->sequence)          ? "undone"
                            : fault != failed.end()              ? std::string("failed: ") + std::strerror(fault->second)
                                                                 : "written";
        std::cout << Describe(*r) << "  " << state << '\n';
    }
    if (contents.damaged) {
        Complain("--history: " + journal.Damaged());
        return 2;
    }
    if (contents.ignoredBytes > 0)
        std::cout << "(the last " << contents.ignoredBytes << " bytes of the journal are an unfinished record, left out)\n";
    return 0;
}

int Undo(WriteJournal& journal, std::uint32_t count) {
    UndoOutcome outcome = UndoWrites(journal, count);
    if (outcome.finished)
        std::cout << "finished the undo of " << Describe(*outcome.finished) << ", cut short before its bytes were written back\n";
    for (const UndoneWrite& u : outcome.undone)
        std::cout << "undone " << Describe(u.write)
                  << (u.wasNotThere ? "  (its bytes never reached the file; marked undone)" : "") << '\n';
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
