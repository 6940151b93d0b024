// The file editor. The file is opened, read and closed for every page and opened for writing
// only for a confirmed Write, which stores the page's ValidCount bytes in place and never
// changes the file's length.
//
// Lengths and offsets are unsigned 32-bit, as DOS's seek gives them: a file of up to 4 GiB - 1,
// the largest a FAT volume holds. A larger one is refused with the "Error #" box
// (kFileTooLarge) before anything is shown: its length is never shown wrapped. The arithmetic
// is done in 64 bits so that no step near the end wraps.
#include "editors/file_editor.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/program.h"
#include "editors/file_errors.h"
#include "files/file_chooser.h"
#include "hexedit/byte_steps.h"
#include "hexedit/editing.h"
#include "hexedit/editor_kind.h"
#include "hexedit/editor_window.h"
#include "platform/pc.h"
#include "platform/screen/screen_layer.h"
#include "ui/check_range.h"
#include "ui/data_segment.h"
#include "ui/dos_calls.h"
#include "ui/dos_memory.h"
#include "ui/numbers.h"

namespace ravelton {
namespace {

constexpr std::uint8_t kReadAccess = 0, kReadWriteAccess = 2;
constexpr std::uint16_t kInvalidFunction = 0x01, kAccessDenied = 0x05;
constexpr std::uint16_t kWriteFault = 0x1D, kReadFault = 0x1E, kSharingViolation = 0x20;
// Said of bytes another file or a directory holds too, before that holder's DOS path.
constexpr const char* kAlsoBelongTo = "||These bytes also belong to ";
constexpr std::int64_t kLargestLength = 0xFFFFFFFF;

// A failed file operation ends the editor with its error box, or with the box of its own text
// (an EditorFailure's code or text). An empty file's box has been shown already: the editor ends
// with the work area cleared.

class FileEditorKind final : public EditorKind {
public:
    std::string_view Title() const override { return "File Editor"; }

    bool Open(Program& program) override {
        program.Editor().pageOffset = 0;
        return true;
    }

    EditorResult<> RefillPage(Program& program) override {
        EditBuffer& buffer = program.Editor();
        buffer.validCount = EditBuffer::kPageBytes;
        buffer.page.fill(0);
        TRY(OpenFile(program, kReadAccess));
        length_ = TRY(Length(program));
        if (length_ == 0) {
            TRY(CloseFile(program));
            program.Beep();
            program.Alert(3, "||File has zero bytes!", 1, "_Abort");
            return platform::Fail(EditorFailure{0, {}, true});
        }
        std::int64_t& offset = buffer.pageOffset;
        if (offset > length_ - EditBuffer::kPageBytes) offset = LastPageStart();
        if (offset < 0) offset = 0;
        offset = offset / 16 * 16;
        TRY(Seek(program, offset));
        buffer.validCount = static_cast<std::int32_t>(std::min<std::int64_t>({buffer.validCount, length_, length_ - offset}));
        // A damaged volume's page that another file or a directory holds too is shown, and
        // whose it is also said, once for the file.
        std::string other;
        if (!otherNoted_) other = dos::OtherHolderAhead(program.Pc(), *handle_, static_cast<std::uint16_t>(buffer.validCount));
        DosResult read = dos::Read(program.Pc(), *handle_, data::kFilePage, static_cast<std::uint16_t>(buffer.validCount));
        if (!read.ok) return Failed(read.value);
        // The file got shorter since its length was taken: the page would show bytes it lacks.
        if (read.value != static_cast<std::uint32_t>(buffer.validCount)) return Failed(kReadFault);
        dos::GetBytes(program.Pc(), dos::DataAddress(program.Pc(), data::kFilePage), ValidBytes(buffer));
        TRY(CloseFile(program));
        readFrom_.assign(ValidBytes(buffer).begin(), ValidBytes(buffer).end());
        DrawStatusText(program, StatusText(program));
        DrawDump(program);
        if (!other.empty()) {
            otherNoted_ = true;
            program.Alert(3, kAlsoBelongTo + other, 1, "_OK!");
        }
        return {};
    }

    bool Move(Program& program, EditorCommand command) override {
        std::int64_t& offset = program.Editor().pageOffset;
        std::int64_t end = length_ - program.Editor().validCount;
        if (command == EditorCommand::Home) return offset = 0, false;
        // End goes to the page that ends with the file's last byte. The bound E alone would not
        // do when it is no multiple of 16: the refill rounds it down to a page short of the end.
        if (command == EditorCommand::End) return offset = std::max(end, LastPageStart()), false;
        auto delta = ByteStep(command);
        if (!delta) return false;
        // A step past the end is brought back to the last page by the refill.
        std::int64_t next = offset + *delta;
        offset = std::min(next, kLargestLength);
        return *delta < 0 ? next < 0 : next > end;
    }

    void Goto(Program& program) override {
        std::string text = InfoAreaEntry(program, "Goto Byte: ", window::kInfoX, 6, InputFilter::Hex);
        if (CheckRange(program.Ui(), text, 0, length_ - 1)) program.Editor().pageOffset = TruncToInt64(TextValue(text));
    }

    // An open for writing, as the write itself makes: a drive or file that takes no writes ends
    // the editor with its box now, before the question.
    EditorResult<bool> CanWrite(Program& program) override {
        TRY(OpenFile(program, kReadWriteAccess));
        TRY(CloseFile(program));
        return true;
    }

    std::string WriteQuestion(Program&) override { return "||Write File ... |Be Careful! This is permanent."; }

    // Opens the file at the page's first byte, refusing a file now too short for the page; the
    // page's byte count.
    EditorResult<std::uint16_t> OpenAtPage(Program& program, std::uint8_t access) {
        const EditBuffer& buffer = program.Editor();
        TRY(OpenFile(program, access));
        TRY(RefuseWritePastTheEnd(program, buffer.pageOffset + buffer.validCount));
        TRY(Seek(program, buffer.pageOffset));
        return static_cast<std::uint16_t>(buffer.validCount);
    }

    // One extra read of the page's range. A file now too short for the page is refused here as
    // at the write itself.
    EditorResult<DiskCheck> CheckDisk(Program& program) override {
        const std::uint16_t count = TRY(OpenAtPage(program, kReadAccess));
        DosResult read = dos::Read(program.Pc(), *handle_, data::kFilePage, count);
        if (!read.ok) return Failed(read.value);
        if (read.value != count) return Failed(kReadFault);
        std::vector<std::uint8_t> now(count);
        dos::GetBytes(program.Pc(), dos::DataAddress(program.Pc(), data::kFilePage), now);
        TRY(CloseFile(program));
        return now == readFrom_ ? DiskCheck::Unchanged : DiskCheck::Changed;
    }

    EditorResult<> Store(Program& program) override {
        EditBuffer& buffer = program.Editor();
        dos::PutBytes(program.Pc(), dos::DataAddress(program.Pc(), data::kFilePage), ValidBytes(buffer));
        const std::uint16_t count = TRY(OpenAtPage(program, kReadWriteAccess));
        DosResult written = dos::Write(program.Pc(), *handle_, data::kFilePage, count);
        // DOS refuses bytes that another file or a directory holds too, and says whose they are.
        if (!written.ok && written.value == kSharingViolation)
            return platform::Fail(EditorFailure{written.value, kAlsoBelongTo + dos::SharedWith(program.Pc())});
        if (!written.ok) return Failed(written.value);
        if (written.value != count) return Failed(kWriteFault);
        TRY(CloseFile(program));
        buffer.modifiedFlag = false;
        readFrom_.assign(ValidBytes(buffer).begin(), ValidBytes(buffer).end());
        return {};
    }

    bool BeepWhenWriteRefused() const override { return false; }
    std::string PrintTitle(Program& program) override { return program.Chooser().chosenName; }
    PrintKind Printing() const override { return PrintKind::File; }
    std::string PrintDetail(Program&) override { return DecimalText(length_); }

    std::optional<EditorButton> KeyFlash(EditorCommand command) const override {
        switch (command) {
            case EditorCommand::Close: return EditorButton::CloseBox;
            case EditorCommand::Write: return EditorButton::Write;
            case EditorCommand::Print: return EditorButton::Print;
            case EditorCommand::Goto: return EditorButton::Goto;
            case EditorCommand::Convert: return EditorButton::Convert;
            case EditorCommand::Home: return EditorButton::StepUp;
            case EditorCommand::RowUp: return EditorButton::RowUp;
            case EditorCommand::RowDown: return EditorButton::RowDown;
            case EditorCommand::PageDown: return EditorButton::PageDown;
            default: return std::nullopt;
        }
    }

    std::uint64_t FindLength(Program&) override { return static_cast<std::uint64_t>(length_); }
    std::uint64_t PageStart(Program& program) override { return static_cast<std::uint64_t>(program.Editor().pageOffset); }
    EditorResult<> BeginFind(Program& program) override { return OpenFile(program, kReadAccess); }
    // Also while a failure passes through: nothing more is said about the close.
    void EndFind(Program& program) override { Release(program); }
    EditorResult<FindRead> ReadForFind(Program& program, std::uint64_t at, std::uint16_t segment,
                                       std::span<std::uint8_t> into) override {
        TRY(Seek(program, static_cast<std::int64_t>(at)));
        DosResult read = dos::ReadFar(program.Pc(), *handle_, segment, static_cast<std::uint16_t>(into.size()));
        if (!read.ok) return Failed(read.value);
        program.Pc().ReadMemoryRun(dos::Linear(segment, 0), into.first(read.value));
        return FindRead{read.value, 0};
    }
    void MoveTo(Program& program, std::uint64_t at) override { program.Editor().pageOffset = static_cast<std::int64_t>(at); }

    // After a failure: the file is not left open.
    void Release(Program& program) {
        if (handle_) dos::Close(program.Pc(), *handle_);
        handle_.reset();
    }

private:
    static std::span<std::uint8_t> ValidBytes(EditBuffer& buffer) {
        return std::span(buffer.page).first(static_cast<std::size_t>(buffer.validCount));
    }

    // The smallest multiple of 16 not below L - 512 (negative for files up to 512 bytes).
    std::int64_t LastPageStart() const {
        std::int64_t from = length_ - EditBuffer::kPageBytes;
        return from < 0 ? -((-from) / 16 * 16) : (from + 15) / 16 * 16;
    }

    std::string StatusText(Program& program) const {
        return program.Chooser().chosenName + " (" + DecimalText(length_) + " bytes)";
    }

    static platform::Unexpected<EditorFailure> Failed(std::uint32_t code) { return platform::Fail(EditorFailure{code, {}}); }

    EditorResult<> OpenFile(Program& program, std::uint8_t access) {
        const ChooserState& chosen = program.Chooser();
        dos::PutText(program.Pc(), dos::DataAddress(program.Pc(), data::kFileName), chosen.currentPath + chosen.chosenName);
        DosResult opened = dos::Open(program.Pc(), data::kFileName, access);
        if (!opened.ok) return Failed(opened.value);
        handle_ = static_cast<std::uint16_t>(opened.value);
        return {};
    }

    EditorResult<> CloseFile(Program& program) {
        DosResult closed = dos::Close(program.Pc(), *handle_);
        handle_.reset();
        if (!closed.ok) return Failed(closed.value);
        return {};
    }

    // The length by a seek to the end. A position DOS cannot report in 32 bits fails the seek
    // as an invalid function: that file is too large to edit.
    EditorResult<std::int64_t> Length(Program& program) {
        DosResult end = dos::Seek(program.Pc(), *handle_, 0, 2);
        if (!end.ok) return Failed(end.value == kInvalidFunction ? kFileTooLarge : end.value);
        return end.value;
    }

    // The file may have got shorter since the page was read. DOS on a host directory would
    // stretch it to take the page, zeros in the gap; Write never changes a length, so it is
    // refused as a FAT volume refuses it. A file that grew past 4 GiB fails the seek as an
    // invalid function and is long enough.
    EditorResult<> RefuseWritePastTheEnd(Program& program, std::int64_t pageEnd) {
        DosResult end = dos::Seek(program.Pc(), *handle_, 0, 2);
        if (!end.ok && end.value != kInvalidFunction) return Failed(end.value);
        if (end.ok && end.value < pageEnd) return Failed(kAccessDenied);
        return {};
    }

    // From the start DOS takes CX:DX as an unsigned position, so 2 GiB and above pass as the
    // same 32 bits.
    EditorResult<> Seek(Program& program, std::int64_t offset) {
        DosResult at = dos::Seek(program.Pc(), *handle_, static_cast<std::int32_t>(static_cast<std::uint32_t>(offset)), 0);
        if (!at.ok) return Failed(at.value);
        return {};
    }

    std::int64_t length_ = 0;
    std::optional<std::uint16_t> handle_;
    std::vector<std::uint8_t> readFrom_;  // the page's file bytes as read, or as last written
    bool otherNoted_ = false;             // a page's other holder has been said
};

}  // namespace

void FileEditor(Program& program) {
    FileChooser(program, ChooserMode::Pick, "Edit a File").Run();
    if (program.Chooser().chosenName.empty()) {
        program.Beep();
        program.Alert(3, "||No file chosen!", 1, "Abort");
        program.Screen().ClearDesktop();
        return;
    }
    EditChosenFile(program);
}

void EditChosenFile(Program& program) {
    FileEditorKind kind;
    const EditorResult<> ran = RunEditor(program, kind);
    if (ran) return;
    const EditorFailure& failure = ran.error();
    if (failure.said) {
        program.Screen().ClearDesktop();
        return;
    }
    kind.Release(program);
    // The window stays on screen behind the box until the next command draws over it.
    program.Screen().SetPointerShape(0);
    program.Beep();
    std::string text =
        failure.text.empty() ? "||Error #" + std::to_string(failure.code) + "|" + FileErrorText(failure.code) : failure.text;
    program.Alert(3, text, 1, "_OK!");
}

}  // namespace ravelton
