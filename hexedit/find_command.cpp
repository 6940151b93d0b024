/*
 * Carries out Find in an editor: gets a pattern, searches the object in runs from the current hit
 * or page, then moves the view to the hit and marks it. FindCommand leads; Search reads through
 * the EditorKind and feeds a PatternScanner, which also catches hits that cross two runs.
 * EditBuffer keeps the last pattern and FindSpot the last hit. ClearFound takes the mark off the
 * screen but leaves the hit, so the next search can go on from it.
 */
#include "hexedit/find_command.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/program.h"
#include "hexedit/editing.h"
#include "hexedit/editor_kind.h"
#include "hexedit/editor_window.h"
#include "hexedit/find_pattern.h"
#include "platform/screen/screen_layer.h"
#include "ui/bios_ticks.h"
#include "ui/colours.h"
#include "ui/dos_calls.h"
#include "ui/drawing.h"
#include "ui/line_input.h"
#include "ui/numbers.h"
#include "ui/scan_codes.h"

namespace ravelton {
namespace {

using namespace window;

// "Find: " and 32 bytes as hex pairs after the "$" do not fit in the info area: the entry gets
// a small panel over the bottom rows of the dump, which the dump's redraw takes away again.
constexpr int kPanelX1 = kX1 + 12, kPanelY1 = kY1 + 344, kPanelX2 = kX1 + 604, kPanelY2 = kY1 + 384;
constexpr int kEntryX = kPanelX1 + 12, kEntryY = kPanelY1 + 28;
// A "$" and 64 hex digits make 65 characters; blanks typed between pairs count too, so a spaced
// pattern holds fewer bytes.
constexpr int kEntryLength = 1 + 2 * static_cast<int>(kMaxPatternBytes);
constexpr int kInfoChars = 18;  // what the info area holds at kInfoX

// A search looks at the keyboard and the clock after this much of the object, and shows how
// far it is when the clock has moved by kProgressTicks (about a fifth of a second).
constexpr std::uint64_t kPollBytes = 8u << 20;
// Bounds the wait when reads are short: at 512 bytes a read, 8 MB would take 16384 reads, so the
// poll comes after 256.
constexpr int kPollReads = 256;
constexpr std::uint16_t kProgressTicks = 4;

std::string AskPattern(Program& program, const std::string& last) {
    DrawPanel(program.Screen(), kPanelX1, kPanelY1, kPanelX2, kPanelY2, kLightGrey);
    DrawEtchedFrame(program.Screen(), kPanelX1 + 6, kPanelY1 + 6, kPanelX2 - 8, kPanelY2 - 8);
    LineInputState& in = program.Input();
    in.inputPrompt = "Find: ";
    in.inputX = kEntryX;
    in.inputY = kEntryY;
    in.inputMaxLen = kEntryLength;
    in.inputFilter = InputFilter::Anything;
    in.inputText = last;
    return LineInput(program.Ui());
}

void InfoText(Program& program, const std::string& text) {
    platform::ScreenLayer& screen = program.Screen();
    screen.SetGraphMode(platform::GraphMode::Replace);
    screen.SetColours(kYellow, kBlack);
    std::string padded = text;
    // Padding to the full width wipes a longer message left there; an empty text clears the area,
    // and a text over 18 characters is cut.
    padded.resize(kInfoChars, ' ');
    screen.DrawText(kInfoX, kInfoY, padded);
}

struct Outcome {
    enum class Kind { Found, NotFound, Stopped } kind = Kind::NotFound;
    std::uint64_t at = 0;
    std::uint32_t unreadable = 0;
};

// The DOS buffer the reads go through, given back however the search ends.
class FindBuffer {
public:
    FindBuffer(Program& program, std::uint32_t bytes) : program_(program) {
        // Wanting no buffer is not a failure: the segment stays 0 and the destructor frees
        // nothing.
        if (bytes == 0) return;
        // DOS allocates in 16-byte paragraphs, so the size is rounded up: 1000 bytes take 63.
        DosResult got = dos::Allocate(program.Pc(), static_cast<std::uint16_t>((bytes + 15) / 16));
        if (got.ok) segment_ = static_cast<std::uint16_t>(got.value);
        failed_ = !got.ok;
    }
    ~FindBuffer() {
        if (segment_ != 0) dos::Free(program_.Pc(), segment_);
    }
    FindBuffer(const FindBuffer&) = delete;
    FindBuffer& operator=(const FindBuffer&) = delete;
    bool Failed() const { return failed_; }
    std::uint16_t Segment() const { return segment_; }

private:
    Program& program_;
    std::uint16_t segment_ = 0;
    bool failed_ = false;
};

// The file editor's file stays open for the whole search once begun, and is closed however it ends.
struct FindReads {
    Program& program;
    EditorKind& kind;
    ~FindReads() { kind.EndFind(program); }
};

EditorResult<Outcome> Search(Program& program, EditorKind& kind, const FindPattern& pattern, std::uint64_t from,
                             std::uint16_t segment) {
    Outcome outcome;
    const std::uint64_t length = kind.FindLength(program);
    // Met when the last hit began at the object's final byte. It also keeps the percentage below
    // from dividing by zero.
    if (from >= length) return outcome;
    TRY(kind.BeginFind(program));
    // Made only after BeginFind succeeded, so EndFind runs on each later return, a failed read
    // included.
    FindReads reads{program, kind};
    const std::size_t run = kind.FindBufferBytes() == 0 ? kFindRunBytes : kind.FindBufferBytes();
    std::vector<std::uint8_t> chunk(run);
    PatternScanner scanner(pattern, from);
    std::uint64_t at = from, sincePoll = 0;
    int readsSincePoll = 0;
    std::uint16_t shownAt = TickWord(program.Pc());
    bool progressShown = false;
    while (at < length) {
        // The first run ends where the later ones begin, on a multiple of the run's size.
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(run - at % run, length - at));
        const EditorKind::FindRead got = TRY(kind.ReadForFind(program, at, segment, std::span(chunk).first(want)));
        if (got.bytes > 0) {
            scanner.Feed(std::span(chunk).first(got.bytes));
            if (auto hit = scanner.NextHit()) {
                outcome.kind = Outcome::Kind::Found;
                outcome.at = *hit;
                return outcome;
            }
            at += got.bytes;
        }
        if (got.unreadableSectors > 0) {
            // No hit runs through a sector that could not be read.
            outcome.unreadable += got.unreadableSectors;
            // The good bytes before the gap are already counted in at. Were a sector 512 bytes, at
            // 1300 with 2 unreadable would give (2 + 2) * 512 = 2048, the next sector to try.
            at = std::min(length, (at / kSectorBytes + got.unreadableSectors) * kSectorBytes);
            // The scanner takes its chunks as adjoining, so a new one drops the tail from before
            // the gap and counts offsets from the new place.
            scanner = PatternScanner(pattern, at);
        } else if (got.bytes == 0) {
            // Going on would ask for the same offset forever.
            break;  // the object ended early
        }
        sincePoll += got.bytes + kSectorBytes * got.unreadableSectors;
        if (sincePoll < kPollBytes && ++readsSincePoll < kPollReads) continue;
        sincePoll = 0;
        readsSincePoll = 0;
        if (auto key = program.Screen().TakeKeyWord(); key && (*key >> 8) == scan::kEsc) {
            outcome.kind = Outcome::Kind::Stopped;
            return outcome;
        }
        const std::uint16_t now = TickWord(program.Pc());
        // The 16-bit difference survives a wrap past 65535: from 65534 to 2 is 4 ticks. The first
        // poll shows progress at once, whatever the clock says.
        if (static_cast<std::uint16_t>(now - shownAt) >= kProgressTicks || !progressShown) {
            shownAt = now;
            progressShown = true;
            // The share of the stretch searched, not of the object: from 1000 to 5000, at 3000 is
            // 50%. Multiplying first keeps the integer division from giving 0.
            InfoText(program, "Searching " + DecimalText(static_cast<std::int64_t>((at - from) * 100 / (length - from))) + "%");
        }
    }
    return outcome;
}

void Highlight(Program& program, const FindSpot& spot, std::uint64_t pageStart) {
    const EditBuffer& buffer = program.Editor();
    platform::ScreenLayer& screen = program.Screen();
    screen.SetGraphMode(platform::GraphMode::Replace);
    screen.SetColours(kWhite, kBlack);
    for (std::size_t i = 0; i < spot.length; ++i) {
        const std::uint64_t at = *spot.hit + i;
        // A hit can run past the page: one of 4 bytes at position 510 marks only 510 and 511. The
        // first test must precede the unsigned subtraction, which would wrap.
        if (at < pageStart || at - pageStart >= EditBuffer::kPageBytes) continue;
        const auto index = static_cast<int>(at - pageStart);
        DrawDumpCell(screen, index, buffer.page[static_cast<std::size_t>(index)]);
    }
}

std::string Unreadable(std::uint32_t count) {
    return DecimalText(count) + (count == 1 ? " sector" : " sectors") + " could not be read.";
}

}  // namespace

void ClearFound(Program& program, FindSpot& spot) {
    if (!spot.shown) return;
    spot.shown = false;
    DrawDump(program);
    InfoText(program, "");
}

EditorResult<> FindCommand(Program& program, EditorKind& kind, FindSpot& spot, bool ask) {
    EditBuffer& buffer = program.Editor();
    std::string typed = buffer.findPattern;
    if (ask || typed.empty()) {
        typed = AskPattern(program, typed);
        DrawDump(program);
    }
    auto parsed = FindPattern::Parse(typed);
    if (!parsed) {
        if (parsed.error() == PatternError::Empty) return {};
        program.Beep();
        program.Alert(3, parsed.error() == PatternError::NotNumeric ? "||Input Error, not numeric!" : "||Out of Range ...", 1,
                      "Abort");
        return {};
    }
    const FindPattern& pattern = *parsed;
    // Stored only once it parses, so a bad entry leaves the last good pattern for the next prompt.
    buffer.findPattern = typed;
    // Read before DiscardCheck, so nothing the check does to the flag can change it.
    const bool hadEdits = buffer.modifiedFlag;
    if (!DiscardCheck(program)) return {};
    // One byte on, not one pattern length, so overlapping hits are found: after a hit at 100 the
    // search starts at 101.
    const std::uint64_t from = spot.hit ? *spot.hit + 1 : kind.PageStart(program);

    FindBuffer dosBuffer(program, kind.FindBufferBytes());
    if (dosBuffer.Failed()) {
        program.Beep();
        program.Alert(3, "||Not enough memory!", 1, "Abort");
        return {};
    }
    const Outcome outcome = TRY(Search(program, kind, pattern, from, dosBuffer.Segment()));
    std::string said;
    switch (outcome.kind) {
        case Outcome::Kind::Found: said = "found " + HexText(static_cast<std::uint32_t>(outcome.at), 8); break;
        case Outcome::Kind::NotFound: said = "not found"; break;
        case Outcome::Kind::Stopped: said = "stopped"; break;
    }
    if (outcome.unreadable > 0) said += ", " + DecimalText(outcome.unreadable) + " unreadable";
    program.Screen().LogFind(typed, said);

    // spot is left as it was, so the next search starts from the same hit, or from the page if
    // there was none.
    if (outcome.kind != Outcome::Kind::Found) {
        // The view stays; edits the user let go are dropped as a movement drops them.
        if (hadEdits) TRY(kind.RefillPage(program));
        InfoText(program, "");
        if (outcome.kind == Outcome::Kind::NotFound) {
            program.Beep();
            std::string text = "||Not found!";
            if (outcome.unreadable > 0) text += "|" + Unreadable(outcome.unreadable);
            program.Alert(1, text, 1, "OK!");
        } else if (outcome.unreadable > 0) {
            program.Alert(3, "||" + Unreadable(outcome.unreadable), 1, "OK!");
        }
        return {};
    }
    if (outcome.unreadable > 0) {
        program.Beep();
        program.Alert(3, "||" + Unreadable(outcome.unreadable) + "|They were skipped.", 1, "OK!");
    }
    spot.hit = outcome.at;
    spot.length = pattern.Length();
    kind.MoveTo(program, outcome.at);
    TRY(kind.RefillPage(program));
    if (kind.Ended()) return {};
    Highlight(program, spot, kind.PageStart(program));
    InfoText(program, "Found at " + HexText(static_cast<std::uint32_t>(kind.FoundPosition(outcome.at)), 8));
    // Set last: the returns above leave before anything is marked, so they give ClearFound nothing
    // to undo.
    spot.shown = true;
    return {};
}

}  // namespace ravelton
