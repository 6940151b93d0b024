#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bios/bios_services.h"
#include "platform/devices/clock.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/mouse.h"
#include "platform/devices/printer_port.h"
#include "platform/devices/speaker.h"
#include "platform/devices/vga.h"
#include "platform/dos/dos_services.h"
#include "platform/drivers/driver_services.h"
#include "platform/machine/frontend.h"
#include "platform/machine/input_log.h"
#include "platform/machine/machine_config.h"
#include "platform/machine/memory.h"
#include "platform/machine/speaker_trace.h"
#include "platform/machine/trace.h"
#include "platform/pc.h"
#include "platform/screen/pointer.h"
#include "platform/screen/screen_machine.h"
#include "platform/storage/attach_disk.h"

namespace ravelton::platform {

// The kernel state, handles, searches and drives are declared with DosMachine, which names them.
class ScreenLayer;
struct DosKernel;
class TargetLock;

// The virtual PC: memory, devices and the services behind every interrupt.
class Machine final : public Pc, public DosMachine, public MouseMachine, public ScreenMachine {
public:
    // Attaches the configured drives first, the image drives from `attached` when the caller
    // attached them already (to check them), so each disk is read once: the reason, naming the
    // drive, when one of them cannot be opened, so nothing has started.
    static Expected<std::unique_ptr<Machine>, std::string> Create(MachineConfig config, Frontend& frontend, Trace& trace,
                                                                  std::optional<DiskDrives> attached = std::nullopt);
    ~Machine() override;

    // Pc
    void Interrupt(std::uint8_t number, Registers& regs) override;
    void CallFar(FarPointer entry, Registers& regs) override;
    std::uint8_t ReadMemory(std::uint32_t linear) override;
    void WriteMemory(std::uint32_t linear, std::uint8_t value) override;
    void ReadMemoryRun(std::uint32_t linear, std::span<std::uint8_t> into) override;
    void OutPort(std::uint16_t port, std::uint8_t value) override;
    std::uint8_t InPort(std::uint16_t port) override;
    ScreenLayer& Screen() override;
    ProgramImage Image() const override { return image_; }

    // For the services and the front-ends.
    const MachineConfig& Config() const override { return config_; }
    Memory& Mem() override { return memory_; }
    Vga& Video() override { return vga_; }
    Keyboard& Keys() override { return keyboard_; }
    Mouse& MouseDevice() override { return mouse_; }
    Clock& Time() override { return clock_; }
    // The machine's time since it was switched on. It moves on only where the machine waits or
    // spins on the clock, from the front-end's time there, so that a replay, which gives the same
    // steps the same times, sees the same time at every read.
    MicroTime Now() const { return time_; }
    // Where the input the machine takes goes, with when it took it (--record); nullptr: nowhere.
    void RecordInputTo(InputLog* log) { inputLog_ = log; }
    // The date and the time of day as the program reads them (INT 21h): the waits after the read
    // end when the date or the seconds move on.
    DateTime ReadDate() override;
    DateTime ReadTime() override;
    DosState& Dos() override;
    // The trace, with any tones still held as a possible chirp written first.
    Trace& Log() override {
        speakerTrace_.Settle();
        return trace_;
    }
    Frontend& Front() override { return frontend_; }
    HandleTable& Handles() override;
    // The file system of a drive (0 = A:), or nullptr when it has none (no drive, no medium).
    FileSystem* Files(int drive) override;
    DirectorySearches& Searches() override;
    // The files a bare name reaches when the current directory has none of that name.
    const FallbackFiles& Fallbacks() const override;
    // The sectors behind drive 0 = A: .. 25 = Z:, or nullptr for a host directory or no drive.
    DiskDrive* Disk(int drive) override;
    PrinterPort& Printer(int port) override { return printers_[static_cast<std::size_t>(port)]; }
    // Delivers a printer's job and traces it; false when it could not be delivered.
    bool FinishPrintJob(int port) override;

    // The program is waiting for input: show the picture, then take what input comes until
    // the next tick (or, with input already waiting, only what is there now). In real time the
    // wait lasts until input, or until what the program has read of the time can have changed.
    // Where a quit cannot go to the main loop, this is where the run ends.
    void WaitPoint() override;
    // The wait of the shell escape: until input, or until the host descriptor has something
    // to read (the shell wrote), sleeping meanwhile.
    void ShellWaitPoint(int wakeFd) override;
    // The mouse driver's form: keys in the buffer, which a mouse poll cannot see, do not keep
    // the mouse from moving on, so a loop that waits for a button to come up can end.
    void MouseWaitPoint() override;
    // An idle call: a wait for the user, or for time when the program watches the tick counter.
    void IdleWaitPoint() override;
    // Whether this mouse poll counts as waiting for the user.
    bool MousePollWaits() override;
    // The program reads the tick counter in a loop: keep the BDA copy true and let time pass.
    void RefreshTicks();
    // Shows the current picture if it changed.
    void PresentIfChanged();
    // Shows the current picture now, whether or not the front-end wants every frame.
    void PresentNow();
    // Input the program has not looked at yet: a key in the buffer, or a mouse change that is
    // still new (a loop that reads keys alone must not be held up by it for long).
    bool InputPending() const;
    // A mouse change the program has not read yet.
    bool MouseInputPending() const override { return mouse_.Unseen(); }
    // The program reads the buttons (INT 33h): the next change not yet read, or the buttons now.
    std::uint16_t ReadMouseButtons() override;
    void Apply(const InputEvent& event);
    // The sound of the BIOS bell.
    void Bell() override;
    // INT 16h took a key from the buffer.
    void KeyConsumed() override;
    // The program is to end (window closed, terminal signal) and, with unwritten changes after a
    // close of the window, the user said to lose them.
    bool QuitRequested() const override { return quitRequested_; }
    // The main loop has taken the quit as its own Exit.
    void ForgetQuit() override { quitRequested_ = false; }

private:
    // The drives are attached by then: nothing here can fail.
    Machine(MachineConfig config, std::shared_ptr<TargetLock> lock, std::unique_ptr<DosKernel> dos, Frontend& frontend,
            Trace& trace);
    // What the program has read of time, by the number of the wait it was read after.
    struct TimeReads {
        std::optional<std::uint64_t> ticks, seconds, date;
    };
    // How long a wait may last: at once with input waiting, else until the next tick or, in
    // real time, until what the program has read of the time can change.
    WaitLimit LimitFor(bool inputWaiting);
    void WaitUntil(WaitLimit limit);
    // The program waits on the tick counter: time goes on to the next tick.
    void Spin();
    // A step ended with no input taken: the machine's time is the moment it was due, or the
    // host's when the host ended it otherwise (woken early, or busy past a tick), noted then.
    void FollowHostTime(std::uint64_t step, MicroTime host, MicroTime due);
    // Names the step to the input log, once.
    void LogStep(std::uint64_t step);
    void EndRunAtOnce();
    // A terminal signal not yet taken becomes a quit now, at this step: true when it did.
    bool TakeEndSignal(std::uint64_t step);
    // A close of the window with unwritten changes: the program's question, then a quit or not.
    void AskAboutClose();
    void BuildMemoryMap();
    std::uint32_t Address(std::uint32_t linear) const;
    MachineConfig config_;
    // The target the machine's reads and writes hold locked until its next wait for input.
    std::shared_ptr<TargetLock> targetLock_;
    std::unique_ptr<DosKernel> dos_;
    Frontend& frontend_;
    Trace& trace_;
    Memory memory_;
    Vga vga_;
    Keyboard keyboard_;
    Mouse mouse_;
    SpeakerTrace speakerTrace_;
    Speaker speaker_;
    Clock clock_;
    std::array<PrinterPort, 3> printers_;
    ProgramImage image_;
    std::unique_ptr<ScreenLayer> screen_;
    std::vector<std::uint32_t> picture_;  // what the monitor shows, pointer included
    std::optional<PointerPatch> pointerPatch_;
    std::uint8_t heldModifiers_ = 0;  // shift-state bits a scripted key holds down
    bool realModifiers_ = false;      // the front-end reports the real modifier keys (ShiftState)
    bool quitRequested_ = false;
    bool closeAsked_ = false;        // a close came at this wait, to be asked about at its end
    bool askingAboutClose_ = false;  // the program's question about a close is up
    bool endSignalTaken_ = false;
    bool watchingTicks_ = false;  // the tick counter was read since the last key or mouse poll
    int tickReadsThisStep_ = 0;   // reads of the tick counter since the last wait or spin
    MicroTime time_ = 0;
    std::uint64_t steps_ = 0;            // waits and spins since the start
    std::uint64_t mouseChangeWait_ = 0;  // the wait a mouse change last came in
    InputLog* inputLog_ = nullptr;
    std::uint64_t loggedStep_ = 0;
    TimeReads timeReads_;
    std::uint64_t waits_ = 0;
    int mousePollsInARow_ = 0;             // mouse polls since the last wait
    std::uint32_t servicesSinceWait_ = 0;  // services the program called since its last wait or spin
    bool pictureShownWithPointer_ = false;
    int lastPointerX_ = -1, lastPointerY_ = -1;
};

}  // namespace ravelton::platform
