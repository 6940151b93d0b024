#pragma once
#include <cstdint>
#include <optional>

#include "hexedit/edit_buffer.h"
#include "hexedit/editor_command.h"

namespace ravelton {

// How far a movement command moves an editor whose position counts bytes: a row of 16, a step of
// 256, a page of 512; nothing for the other commands.
inline std::optional<std::int32_t> ByteStep(EditorCommand command) {
    struct Step {
        EditorCommand command;
        std::int32_t delta;
    };
    static constexpr Step kSteps[] = {
        {EditorCommand::RowUp, -16},
        {EditorCommand::RowDown, 16},
        {EditorCommand::StepUp, -256},
        {EditorCommand::StepDown, 256},
        {EditorCommand::PageUp, -EditBuffer::kPageBytes},
        {EditorCommand::PageDown, EditBuffer::kPageBytes},
    };
    for (const Step& s : kSteps)
        if (s.command == command) return s.delta;
    return std::nullopt;
}

}  // namespace ravelton
