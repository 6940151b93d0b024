#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hexedit/editor_command.h"
#include "hexedit/print_dump.h"
#include "platform/result/expected.h"

namespace ravelton {

class Program;

// A failure that ends an editor's run at once, passed up through the loop to the editor whose
// hook failed, which says what it was: a DOS error code or a text of its own, or nothing more
// when it has said so already.
struct EditorFailure {
    std::uint32_t code = 0;
    std::string text;
    bool said = false;
};
template <class T = void>
using EditorResult = platform::Expected<T, EditorFailure>;

// A disk's sector, the unit in which Find counts what could not be read.
inline constexpr std::size_t kSectorBytes = 512;
// What one read of Find brings at most: 127 sectors, as much as a DOS buffer below 64 KiB holds.
inline constexpr std::uint32_t kFindRunBytes = 0xFE00;

// The button a command stands for; Home, End and the byte edits have none.
std::optional<EditorButton> ButtonOfCommand(EditorCommand command);

// What one editor adds to the shared core: where its page comes from and how it moves.
class EditorKind {
public:
    virtual ~EditorKind() = default;
    virtual std::string_view Title() const = 0;
    // Sets the starting position; false when the editor cannot open (nothing chosen).
    virtual bool Open(Program& program) = 0;
    // Brings the position into range, fills the page, draws the status text and the dump.
    virtual EditorResult<> RefillPage(Program& program) = 0;
    // Changes the position for a movement command; true when it went past the editor's bound.
    virtual bool Move(Program& program, EditorCommand command) = 0;
    virtual void Goto(Program& program) = 0;
    // Before the write-back's question: false when the file or drive takes no writes (it has
    // said so), so the question never promises a write that cannot happen.
    virtual EditorResult<bool> CanWrite(Program&) { return true; }
    // The write-back's question after the program title, and the write itself.
    virtual std::string WriteQuestion(Program& program) = 0;
    // Before a confirmed write: whether the file or sector still holds what the page was filled
    // from. Failed: the check could not read it and has said so; nothing is written.
    enum class DiskCheck { Unchanged, Changed, Failed };
    virtual EditorResult<DiskCheck> CheckDisk(Program&) { return DiskCheck::Unchanged; }
    virtual EditorResult<> Store(Program& program) = 0;
    virtual bool BeepWhenWriteRefused() const = 0;
    // Printing: the header's title, the kind, and what the header adds (region, length).
    virtual std::string PrintTitle(Program& program) = 0;
    virtual PrintKind Printing() const = 0;
    virtual std::string PrintDetail(Program& program) = 0;
    // The button a key's command flashes: the one the key stands for, unless the editor's own
    // key table says otherwise.
    virtual std::optional<EditorButton> KeyFlash(EditorCommand command) const { return ButtonOfCommand(command); }
    // True once a failure (a page that could not be read) has ended the editor.
    virtual bool Ended() const { return false; }

    // Find sees the object as bytes from 0 to FindLength() - 1; page byte 0 lies at PageStart().
    virtual std::uint64_t FindLength(Program& program) = 0;
    virtual std::uint64_t PageStart(Program& program) = 0;
    // How many bytes one read of Find may bring through a DOS buffer of its own; 0 when the
    // object is read without one (memory).
    virtual std::uint32_t FindBufferBytes() const { return kFindRunBytes; }
    // Around the reads of one search (the file editor opens its file once for all of them).
    virtual EditorResult<> BeginFind(Program&) { return {}; }
    virtual void EndFind(Program&) {}
    // Up to into.size() bytes from `at`, through the buffer at segment:0. A sector that cannot
    // be read ends the run before it; a run that begins with one reads nothing and counts it.
    struct FindRead {
        std::size_t bytes = 0;
        std::uint32_t unreadableSectors = 0;
    };
    virtual EditorResult<FindRead> ReadForFind(Program& program, std::uint64_t at, std::uint16_t segment,
                                               std::span<std::uint8_t> into) = 0;
    // Places the view on the page that holds `at`, as Goto would; RefillPage follows.
    virtual void MoveTo(Program& program, std::uint64_t at) = 0;
    // The position "Found at" names for a hit at `at`.
    virtual std::uint64_t FoundPosition(std::uint64_t at) const { return at; }
};

// The editor loop: draws the window, fills the page, runs commands until Close, or until a hook
// fails: that failure, for the editor to show.
EditorResult<> RunEditor(Program& program, EditorKind& kind);

}  // namespace ravelton
