#include "platform/shell/shell_session.h"

#include <chrono>

#include "platform/devices/vga.h"
#include "platform/machine/bios_data_area.h"
#include "platform/shell/host_shell.h"
#include "platform/shell/shell_console.h"
#include "platform/shell/terminal_screen.h"
#include "platform/shell/typed_line.h"

namespace ravelton::platform {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr milliseconds kFirstPromptWait{3000};  // a shell reading its start-up files
constexpr milliseconds kAnswerWait{500};        // the echo of a key, the output of a command
constexpr milliseconds kQuiet{50};              // no more output for this long: it has answered
constexpr milliseconds kSettleLimit{1000};      // a shell that never stops talking still gets keys
constexpr milliseconds kCatchUpLimit{5000};     // the longest real wait for one stretch of machine time

std::uint32_t CellAddress(int row, int column) {
    return Vga::kTextBuffer + static_cast<std::uint32_t>((row * Vga::kTextColumns + column) * 2);
}

class Session {
public:
    Session(ShellConsole& pc, HostShell& shell) : pc_(pc), shell_(shell) {}
    SessionEnd Run();

private:
    void Seed();
    void Settle(milliseconds wait);
    void WaitForInput();
    void Feed(const std::string& output);
    void Show();
    void Note() {
        if (auto directory = shell_.WorkingDirectory()) directory_ = directory;
    }

    ShellConsole& pc_;
    HostShell& shell_;
    TerminalScreen terminal_;
    TypedLine line_;
    std::optional<std::string> directory_;
};

void Session::Seed() {
    std::vector<TerminalScreen::Cell> cells;
    for (int row = 0; row < TerminalScreen::kRows; ++row)
        for (int column = 0; column < TerminalScreen::kColumns; ++column) {
            std::uint32_t at = CellAddress(row, column);
            cells.push_back({pc_.Mem().Read8(at), pc_.Mem().Read8(at + 1)});
        }
    std::uint16_t cursor = pc_.Mem().Read16(bda::kCursorPosition);
    terminal_.Seed(cells, std::min(cursor >> 8, TerminalScreen::kRows - 1),
                   std::min(cursor & 0xFF, TerminalScreen::kColumns - 1));
}

void Session::Feed(const std::string& output) {
    terminal_.Feed(output);
    // The terminal's answers to the shell's questions (its size, its kind) go straight back.
    shell_.Write(terminal_.TakeReply());
}

void Session::Settle(milliseconds wait) {
    std::string output = shell_.Read(wait);
    if (output.empty()) return;
    Feed(output);
    // Only what was typed gets an answer waited for; otherwise what is there is shown as it comes.
    if (wait.count() == 0) return;
    auto start = Clock::now();
    while (Clock::now() - start < kSettleLimit) {
        output = shell_.Read(kQuiet);
        if (output.empty()) break;
        Feed(output);
    }
}

void Session::Show() {
    for (int bells = terminal_.TakeBells(); bells > 0; --bells) pc_.Bell();
    for (int row = 0; row < TerminalScreen::kRows; ++row)
        for (int column = 0; column < TerminalScreen::kColumns; ++column) {
            TerminalScreen::Cell cell = terminal_.At(row, column);
            pc_.Mem().Write8(CellAddress(row, column), cell.character);
            pc_.Mem().Write8(CellAddress(row, column) + 1, cell.attribute);
        }
    TerminalScreen::Cursor cursor = terminal_.CursorAt();
    // A hidden cursor sits below the last row, where nothing shows it.
    int row = cursor.visible ? cursor.row : TerminalScreen::kRows;
    pc_.Mem().Write16(bda::kCursorPosition, static_cast<std::uint16_t>((row << 8) | cursor.column));
}

// The machine waits for input, or for the shell to write or end, asleep meanwhile. When its time
// ran ahead of real time (headless, a script's wait), the shell gets that time for real, bounded,
// and what it prints meanwhile is taken in.
void Session::WaitForInput() {
    auto realStart = Clock::now();
    MicroTime machineStart = pc_.Front().Now();
    pc_.ShellWaitPoint(shell_.WakeFd());
    auto ahead = std::chrono::microseconds(pc_.Front().Now() - machineStart) - (Clock::now() - realStart);
    if (ahead <= Clock::duration::zero()) return;
    auto until = Clock::now() + std::min<Clock::duration>(ahead, kCatchUpLimit);
    while (Clock::now() < until) {
        auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
        std::string output = shell_.Read(std::max(left, milliseconds(1)));
        if (!output.empty()) Feed(output);
        if (!shell_.Running()) return;
    }
}

SessionEnd Session::Run() {
    Seed();
    milliseconds wait = kFirstPromptWait;
    for (;;) {
        Settle(wait);
        wait = milliseconds(0);
        Show();
        Note();
        if (!shell_.Running()) return {shell_.ExitCode(), directory_};
        if (pc_.QuitRequested()) {
            shell_.HangUp();
            return {0, directory_};
        }
        WaitForInput();
        while (auto key = pc_.TakeKey()) {
            const auto [word, flags] = *key;
            // EXIT in capitals is this machine's word for leaving; the shell's own exit it
            // handles itself.
            if (IsEnterKey(word) && line_.IsExit() && !line_.IsLowerCaseExit() && shell_.ShellInForeground()) {
                Note();
                shell_.HangUp();
                return {0, directory_};
            }
            line_.Key(word);
            terminal_.Key(word, flags);
            shell_.Write(terminal_.TakeReply());
            wait = kAnswerWait;
        }
    }
}

}  // namespace

SessionEnd RunShellSession(ShellConsole& pc, HostShell& shell) {
    Session session(pc, shell);
    return session.Run();
}

}  // namespace ravelton::platform
