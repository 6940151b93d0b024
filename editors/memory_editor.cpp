#include "editors/memory_editor.h"

#include <string>

#include "app/program.h"
#include "editors/conventional_memory.h"
#include "hexedit/byte_steps.h"
#include "hexedit/editing.h"
#include "hexedit/editor_kind.h"
#include "hexedit/editor_window.h"
#include "platform/pc.h"
#include "ui/chirp.h"
#include "ui/numbers.h"

namespace ravelton {
namespace {

constexpr std::int32_t kLastPage = 0x10FE00;  // the last 512 bytes below 110000h
constexpr std::int32_t kBeepAbove = 0xFFE00;  // the last page below 1 MB
constexpr std::int32_t kEnd = 0x10FFFF;

class MemoryEditorKind final : public EditorKind {
public:
    std::string_view Title() const override { return "Conventional Memory Editor"; }
    bool Open(Program& program) override {
        program.Editor().pageOffset = 0;
        return true;
    }
    EditorResult<> RefillPage(Program& program) override {
        EditBuffer& buffer = program.Editor();
        buffer.page.fill(0);
        buffer.validCount = 0;
        if (buffer.pageOffset > kLastPage) buffer.pageOffset = kLastPage;
        if (buffer.pageOffset < 0) buffer.pageOffset = 0;
        buffer.pageOffset = (buffer.pageOffset / 16) * 16;
        std::string digits = DecimalText(buffer.pageOffset);
        DrawStatusText(program, "Offset: " + digits + std::string(7 - std::min<std::size_t>(digits.size(), 7), ' '));
        ReadConventional(program.Pc(), static_cast<std::uint32_t>(buffer.pageOffset), buffer.page);
        DrawDump(program);
        return {};
    }
    bool Move(Program& program, EditorCommand command) override {
        std::int64_t& offset = program.Editor().pageOffset;
        if (command == EditorCommand::Home) return offset = 0, false;
        if (command == EditorCommand::End) return offset = kEnd, false;
        auto delta = ByteStep(command);
        if (!delta) return false;
        offset += *delta;
        return *delta < 0 ? offset < 0 : offset > kBeepAbove;
    }
    void Goto(Program& program) override {
        std::string text = "$" + InfoAreaEntry(program, "Goto Byte:$", window::kInfoX, 6, InputFilter::Hex);
        if (NumberLength(text) != 0) program.Editor().pageOffset = TruncToInt32(TextValue(text));
    }
    std::string WriteQuestion(Program&) override { return "||Write Memory ...Be Careful!|This can be disasterous."; }
    EditorResult<> Store(Program& program) override {
        Chirp(program.Pc());
        WriteConventional(program.Pc(), static_cast<std::uint32_t>(program.Editor().pageOffset), program.Editor().page);
        program.Editor().modifiedFlag = false;
        return {};
    }
    bool BeepWhenWriteRefused() const override { return true; }
    std::string PrintTitle(Program&) override { return "Memory Dump"; }
    PrintKind Printing() const override { return PrintKind::Memory; }
    std::string PrintDetail(Program&) override { return {}; }

    std::uint64_t FindLength(Program&) override { return std::uint64_t{kEnd} + 1; }
    std::uint64_t PageStart(Program& program) override { return static_cast<std::uint64_t>(program.Editor().pageOffset); }
    std::uint32_t FindBufferBytes() const override { return 0; }
    EditorResult<FindRead> ReadForFind(Program& program, std::uint64_t at, std::uint16_t, std::span<std::uint8_t> into) override {
        program.Pc().ReadMemoryRun(static_cast<std::uint32_t>(at), into);
        return FindRead{into.size(), 0};
    }
    void MoveTo(Program& program, std::uint64_t at) override { program.Editor().pageOffset = static_cast<std::int64_t>(at); }
};

}  // namespace

void MemoryEditor(Program& program) {
    MemoryEditorKind kind;
    (void)RunEditor(program, kind);  // memory is always there to read: no hook fails
}

}  // namespace ravelton
