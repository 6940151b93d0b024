#include "platform/machine/machine.h"

#include <algorithm>
#include <csignal>
#include <ctime>

#include "platform/bios/bios_services.h"
#include "platform/devices/host_clock.h"
#include "platform/dos/dos_kernel.h"
#include "platform/dos/dos_services.h"
#include "platform/drivers/driver_services.h"
#include "platform/machine/bios_data_area.h"
#include "platform/machine/end_signals.h"
#include "platform/machine/memory_map.h"
#include "platform/screen/pointer.h"
#include "platform/screen/screen_layer.h"
#include "platform/storage/dos_time.h"
#include "platform/storage/fat_volume.h"
#include "platform/storage/host_directory.h"
#include "platform/storage/read_only_files.h"
#include "platform/storage/target_lock.h"

namespace ravelton::platform {
namespace {

ClockSetting StartTime(const MachineConfig& config) {
    if (config.clock) return *config.clock;
    return ClockSettingAt((config.hostClock ? config.hostClock() : ReadHostClock()).LocalMicros());
}

// Each service is given the machine as the interface its folder declares, which the Machine
// implements, or the one part of it the service uses.
struct Service {
    std::uint8_t number;
    void (*run)(Machine&, Registers&);
};

constexpr Service kServices[] = {
    {0x10, [](Machine& pc, Registers& regs) { VideoBios(pc, regs); }},
    {0x11, [](Machine& pc, Registers& regs) { EquipmentList(pc.Mem(), regs); }},
    {0x12, [](Machine& pc, Registers& regs) { MemorySize(pc.Mem(), regs); }},
    {0x16, [](Machine& pc, Registers& regs) { KeyboardBios(pc, regs); }},
    {0x17, [](Machine& pc, Registers& regs) { PrinterBios(pc, regs); }},
    {0x21, [](Machine& pc, Registers& regs) { DosFunctions(pc, regs); }},
    {0x25, [](Machine& pc, Registers& regs) { AbsoluteDiskRead(pc, regs); }},
    {0x26, [](Machine& pc, Registers& regs) { AbsoluteDiskWrite(pc, regs); }},
    {0x28, [](Machine& pc, Registers& regs) { DosIdle(pc, regs); }},
    {0x2F, [](Machine& pc, Registers& regs) { Multiplex(pc, regs); }},
    {0x33, [](Machine& pc, Registers& regs) { MouseDriver(pc, regs); }},
    {0x67, [](Machine& pc, Registers& regs) { ExpandedMemory(pc.Config(), regs); }},
};

}  // namespace

Expected<std::unique_ptr<Machine>, std::string> Machine::Create(MachineConfig config, Frontend& frontend, Trace& trace,
                                                                std::optional<DiskDrives> attached) {
    auto lock = std::make_shared<TargetLock>();
    auto journal = config.journal.path.empty() ? nullptr : std::make_shared<WriteJournal>(config.journal);
    if (attached) {
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            if (auto& drive = (*attached)[static_cast<std::size_t>(letter - 'A')])
                BindDisk(*drive, config.Drive(letter), journal, lock);
    } else {
        attached = TRY(AttachDrives(config, journal, lock));
    }
    auto dos = std::make_unique<DosKernel>(std::move(*attached), journal, config.fallbackFiles);
    for (int d = 0; d < 26; ++d) {
        const DriveConfig& drive = config.drives[static_cast<std::size_t>(d)];
        if (drive.kind != DriveConfig::Kind::HostDirectory) continue;
        auto opened = HostDirectoryDrive::Attach(drive.hostPath, drive.confinement, journal, drive.readOnly ? nullptr : lock);
        if (!opened) return Fail(std::string("drive ") + static_cast<char>('A' + d) + ": " + opened.error());
        std::unique_ptr<FileSystem> files = std::move(*opened);
        dos->fileSystems[static_cast<std::size_t>(d)] = drive.readOnly ? ReadOnlyFiles(std::move(files)) : std::move(files);
    }
    return std::unique_ptr<Machine>(new Machine(std::move(config), std::move(lock), std::move(dos), frontend, trace));
}

Machine::Machine(MachineConfig config, std::shared_ptr<TargetLock> lock, std::unique_ptr<DosKernel> dos, Frontend& frontend,
                 Trace& trace)
    : config_(std::move(config)),
      targetLock_(std::move(lock)),
      dos_(std::move(dos)),
      frontend_(frontend),
      trace_(trace),
      vga_(memory_),
      keyboard_(memory_),
      speakerTrace_(trace),
      speaker_([this](int hz) {
          // A sound comes with what the screen shows at that moment.
          if (hz > 0) PresentIfChanged();
          frontend_.Tone(hz);
          speakerTrace_.Tone(hz, time_);
      }),
      clock_([this] { return time_; }, StartTime(config_), config_.hostClock),
      printers_{PrinterPort(config_.printers[0]), PrinterPort(config_.printers[1]), PrinterPort(config_.printers[2])} {
    // A file-size limit reached or a reader gone is a write that failed, for the service to report;
    // the processes the machine starts get these signals back.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    BuildMachineMemory(memory_, config_);
    image_ = BuildDosArena(memory_, dos_->state.firstMcb);
    WriteCommandTail(memory_, image_.pspSegment, config_.startFile);
    keyboard_.Reset();
    mouse_.Reset();
    dos_->state.defaultDrive = static_cast<std::uint8_t>(config_.startDrive - 'A');
    dos_->state.dtaSegment = image_.pspSegment;
    // An image drive serves files only when its boot sector passed the checks; otherwise the
    // file services answer it with DOS errors and only its sectors can be reached.
    for (std::size_t d = 0; d < dos_->disks.size(); ++d) {
        if (!dos_->disks[d] || !dos_->disks[d]->fat) continue;
        dos_->fileSystems[d] = std::make_unique<FatVolume>(*dos_->disks[d]->device, *dos_->disks[d]->fat, [this] {
            DateTime now = clock_.Now();
            return PackDosStamp(now.year, now.month, now.day, now.hour, now.minute, now.second);
        });
    }
    vga_.SetMode(0x03);
    RefreshTicks();
    screen_ = std::make_unique<ScreenLayer>(*this);
    frontend_.SetPresenter([this] { PresentNow(); });
}

Machine::~Machine() {
    frontend_.SetPresenter(nullptr);
    // Bytes the BIOS took for a printer and nobody closed off still reach it.
    for (int port = 0; port < 3; ++port) FinishPrintJob(port);
}

bool Machine::FinishPrintJob(int port) {
    PrinterPort& printer = Printer(port);
    std::size_t bytes = printer.JobSize();
    if (bytes == 0) return true;
    auto finished = printer.FinishJob();
    std::string device = "LPT" + std::to_string(port + 1);
    trace_.Line(finished ? "print " + device + " " + std::to_string(bytes) : "print " + device + " failed: " + finished.error());
    return finished.has_value();
}

ScreenLayer& Machine::Screen() { return *screen_; }

DosState& Machine::Dos() { return dos_->state; }
HandleTable& Machine::Handles() { return dos_->handles; }
DirectorySearches& Machine::Searches() { return dos_->searches; }
const FallbackFiles& Machine::Fallbacks() const { return dos_->fallbacks; }

DiskDrive* Machine::Disk(int drive) {
    if (drive < 0 || drive >= 26 || !dos_->disks[static_cast<std::size_t>(drive)]) return nullptr;
    return &*dos_->disks[static_cast<std::size_t>(drive)];
}

FileSystem* Machine::Files(int drive) {
    return drive >= 0 && drive < 26 ? dos_->fileSystems[static_cast<std::size_t>(drive)].get() : nullptr;
}

void Machine::Interrupt(std::uint8_t number, Registers& regs) {
    // A busy program ends between two services, never within one: a write has been done whole,
    // its journal record first, or not begun.
    if (TakeEndSignal(steps_) && !screen_->TakesQuit()) EndRunAtOnce();
    ++servicesSinceWait_;
    for (const Service& service : kServices) {
        if (service.number == number) {
            service.run(*this, regs);
            return;
        }
    }
}

void Machine::CallFar(FarPointer entry, Registers& regs) {
    struct EntryPoint {
        FarPointer at;
        void (*run)(Machine&, Registers&);
    };
    static constexpr EntryPoint kEntryPoints[] = {
        {{layout::kXmsDriverSegment, layout::kXmsEntryOffset},
         [](Machine& pc, Registers& regs) { XmsDriver(pc.Config(), regs); }},
    };
    for (const EntryPoint& e : kEntryPoints) {
        if (e.at.Linear() == entry.Linear()) {
            e.run(*this, regs);
            return;
        }
    }
}

std::uint32_t Machine::Address(std::uint32_t linear) const {
    // Without an extended-memory driver the A20 line stays off: the high memory area is the
    // first 64 KB again, as on a PC.
    if (config_.xmsKilobytes == 0 && linear >= 0x100000) linear -= 0x100000;
    return linear % Memory::kSize;
}

std::uint8_t Machine::ReadMemory(std::uint32_t linear) {
    linear = Address(linear);
    if (linear == bda::kTicks) {
        // A third read with no wait or spin between: the program loops on the counter, which
        // cannot change before the next tick. (Two reads are a change seen and the start of
        // the next wait for one.)
        if (tickReadsThisStep_ >= 2) Spin();
        RefreshTicks();
        ++tickReadsThisStep_;
        watchingTicks_ = true;
        timeReads_.ticks = waits_;
    } else if (linear > bda::kTicks && linear < bda::kTicks + 4) {
        RefreshTicks();
    }
    return memory_.Read8(linear);
}

void Machine::WriteMemory(std::uint32_t linear, std::uint8_t value) {
    linear = Address(linear);
    memory_.Write8(linear, value);
    if (linear >= bda::kTicks && linear < bda::kTicks + 4) clock_.SetTicks(memory_.Read32(bda::kTicks));
}

void Machine::ReadMemoryRun(std::uint32_t linear, std::span<std::uint8_t> into) {
    if (into.empty()) return;
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(into.size(), Memory::kSize));
    const std::uint32_t first = Address(linear);
    // One copy where the run lies in one piece and holds no byte of the tick counter, whose
    // reads are the program's look at the time.
    const bool whole = into.size() <= Memory::kSize && Address(linear + count - 1) == first + count - 1;
    const bool ticks = first < bda::kTicks + 4 && bda::kTicks < first + count;
    if (whole && !ticks) {
        std::span<std::uint8_t> run = memory_.Run(first, count);
        std::copy(run.begin(), run.end(), into.begin());
        return;
    }
    for (std::uint8_t& b : into) b = ReadMemory(linear++);
}

void Machine::OutPort(std::uint16_t port, std::uint8_t value) { speaker_.Out(port, value); }

std::uint8_t Machine::InPort(std::uint16_t port) { return speaker_.In(port); }

DateTime Machine::ReadDate() {
    timeReads_.date = waits_;
    return clock_.Now();
}

DateTime Machine::ReadTime() {
    timeReads_.seconds = waits_;
    return clock_.Now();
}

void Machine::RefreshTicks() { memory_.Write32(bda::kTicks, clock_.TicksSinceMidnight()); }

bool Machine::InputPending() const {
    // A mouse change holds up the waits of one pass of an event loop (a key check, a mouse
    // poll, two idle calls); a loop that reads keys alone then sleeps again.
    constexpr std::uint64_t kWaitsOfALoop = 4;
    return !keyboard_.Empty() || (mouse_.Unseen() && waits_ - mouseChangeWait_ < kWaitsOfALoop);
}

std::uint16_t Machine::ReadMouseButtons() {
    const std::uint16_t buttons = mouse_.ReadButtons();
    // A loop that reads the mouse is held up by the changes left until it has read them all.
    if (mouse_.Unseen()) mouseChangeWait_ = waits_;
    return buttons;
}

void Machine::PresentIfChanged() {
    if (frontend_.WantsEveryFrame()) PresentNow();
}

void Machine::PresentNow() {
    int width = 0, height = 0;
    Vga::Rows changed{0, -1};
    auto include = [&changed](int top, int bottom) {
        if (bottom < top) return;
        if (changed.last < changed.first) changed = {top, bottom};
        changed = {std::min(changed.first, top), std::max(changed.last, bottom)};
    };
    if (pointerPatch_) {
        ErasePointer(picture_, *pointerPatch_);
        include(pointerPatch_->top, pointerPatch_->bottom);
    }
    Vga::Rows rendered = vga_.Render(picture_, width, height);
    include(rendered.first, rendered.last);
    bool pointer = mouse_.PointerVisible() && config_.mouseButtons > 0;
    const int pointerX = mouse_.PointerX(), pointerY = mouse_.PointerY();
    bool pointerMoved =
        pointer != pictureShownWithPointer_ || (pointer && (pointerX != lastPointerX_ || pointerY != lastPointerY_));
    pointerPatch_.reset();
    if (pointer) {
        pointerPatch_ = DrawPointer(picture_, width, height, pointerX, pointerY, !vga_.Graphics());
        include(pointerPatch_->top, pointerPatch_->bottom);
    }
    if (rendered.last < rendered.first && !pointerMoved) return;
    pictureShownWithPointer_ = pointer;
    lastPointerX_ = pointerX;
    lastPointerY_ = pointerY;
    frontend_.Present({width, height, picture_, changed.first, changed.last});
}

void Machine::IdleWaitPoint() {
    targetLock_->Release();
    if (!watchingTicks_) return WaitPoint();
    // A program that reads the tick counter between its idle calls waits for time, not for the
    // user (a pause, a button's flash): the time passes and no input is taken meanwhile, so a
    // script's next line comes when the program waits for it. Once a read: the second idle
    // call of a pass finds the counter where the first left it.
    if (tickReadsThisStep_ > 0) Spin();
}

void Machine::Spin() {
    const std::uint64_t step = ++steps_;
    tickReadsThisStep_ = 0;
    PresentIfChanged();
    const MicroTime due = clock_.NextTickTime();
    frontend_.SpinWait(due, step);
    servicesSinceWait_ = 0;
    FollowHostTime(step, frontend_.Now(), due);
    RefreshTicks();
    if (TakeEndSignal(step) && !screen_->TakesQuit()) EndRunAtOnce();
}

void Machine::FollowHostTime(std::uint64_t step, MicroTime host, MicroTime due) {
    // The host's lateness up to a tick is not the machine's: its time stays within a tick of the
    // host's, and a replay, which knows when each step was due, has the same time.
    constexpr MicroTime kLatenessKept = static_cast<MicroTime>(1e6 / Clock::kTicksPerSecond);
    if (host >= due && host - due <= kLatenessKept) {
        time_ = std::max(time_, due);
        return;
    }
    time_ = std::max(time_, host);
    LogStep(step);
}

void Machine::LogStep(std::uint64_t step) {
    if (!inputLog_ || loggedStep_ == step) return;
    loggedStep_ = step;
    inputLog_->Step(step, time_);
}

void Machine::WaitPoint() { WaitUntil(LimitFor(InputPending())); }

void Machine::ShellWaitPoint(int wakeFd) {
    WaitLimit limit = LimitFor(InputPending());
    limit.wakeFd = wakeFd;
    WaitUntil(limit);
}

bool Machine::MousePollWaits() {
    // A look at the mouse with no button down is no wait (a check that the buttons are up); a
    // button held down, or the mouse polled again and again, is the program waiting for the user.
    return mouse_.Buttons() != 0 || ++mousePollsInARow_ >= 2;
}

void Machine::MouseWaitPoint() { WaitUntil(LimitFor(MouseInputPending())); }

WaitLimit Machine::LimitFor(bool inputWaiting) {
    if (inputWaiting || quitRequested_) return {time_, time_};
    // A program that has been busy since its last wait (a long search) looks at the keyboard
    // between pieces of its work: it takes what the user gave and goes on, without sleeping, and
    // a script's next line waits for it to wait. Busy is told by the services it called since
    // (a search's disk reads), never by the host's clock: a loaded host makes any loop slow, and
    // a loop that waits for the user calls a few services between its waits.
    constexpr std::uint32_t kBusyServices = 64;
    if (servicesSinceWait_ >= kBusyServices) return {time_, time_};
    // A read counts for the waits of one pass of an event loop (two idle calls, a key check, a
    // mouse poll), so that a loop that reads the time in one place and waits in several others
    // is still woken for it.
    constexpr std::uint64_t kWaitsOfALoop = 4;
    auto recent = [this](const std::optional<std::uint64_t>& readAfter) {
        return readAfter && waits_ - *readAfter < kWaitsOfALoop;
    };
    WaitLimit limit{clock_.NextTickTime(), WaitLimit::kNever};
    if (recent(timeReads_.ticks)) limit.change = std::min(limit.change, limit.tick);
    if (recent(timeReads_.seconds)) limit.change = std::min(limit.change, clock_.NextSecondTime());
    if (recent(timeReads_.date)) limit.change = std::min(limit.change, clock_.NextDayTime());
    return limit;
}

void Machine::WaitUntil(WaitLimit limit) {
    // What the program read and wrote since its last wait was one step; other runs go on now.
    targetLock_->Release();
    ++waits_;
    // The shell escape's waits end when the user's shell writes, which no replay can time: such
    // a wait is a step of its own only when it takes input.
    const bool shellWait = limit.wakeFd >= 0;
    limit.step = steps_ + 1;
    if (!shellWait) ++steps_;
    tickReadsThisStep_ = 0;
    mousePollsInARow_ = 0;
    watchingTicks_ = false;
    PresentIfChanged();
    bool tookInput = false;
    limit.keyRoom = keyboard_.Room();
    while (auto event = frontend_.NextEvent(limit)) {
        if (!tookInput) {
            // What arrives together is taken together, at the moment the first of it came.
            tookInput = true;
            if (shellWait) ++steps_;
            time_ = std::max(time_, frontend_.Now());
            LogStep(limit.step);
        }
        Apply(*event);
        PresentIfChanged();
        limit.keyRoom = keyboard_.Room();
        // The shell session passes every key on: what comes faster than the buffer holds waits in
        // the front-end for the next of its waits, rather than being refused.
        if (shellWait && limit.keyRoom == 0) break;
        // One thing at a time: what else has arrived is taken, nothing more is waited for.
        limit.tick = limit.change = time_;
    }
    if (!tookInput && shellWait) time_ = std::max(time_, std::min(frontend_.Now(), limit.change));
    if (!tookInput && !shellWait) FollowHostTime(limit.step, frontend_.Now(), limit.change);
    // A setting of the host's clock or a change of its zone is followed here, and recorded.
    if (auto local = shellWait ? std::nullopt : clock_.FollowHost(frontend_.Now())) {
        LogStep(limit.step);
        InputEvent set{InputEvent::Kind::ClockSet};
        set.localMicros = *local;
        if (inputLog_) inputLog_->Taken(set);
    }
    RefreshTicks();
    TakeEndSignal(limit.step);
    AskAboutClose();
    servicesSinceWait_ = 0;
    if (quitRequested_ && !screen_->TakesQuit()) EndRunAtOnce();
}

bool Machine::TakeEndSignal(std::uint64_t step) {
    if (endSignalTaken_ || !EndSignals::Raised()) return false;
    endSignalTaken_ = true;
    // Nothing holds it up, unwritten changes neither, as for any program the terminal ends; a
    // replay ends there too.
    LogStep(step);
    Apply(InputEvent{InputEvent::Kind::Quit});
    return true;
}

void Machine::AskAboutClose() {
    if (!closeAsked_ || askingAboutClose_) return;
    closeAsked_ = false;
    // The program's own question, in the window, while its waits go on drawing and taking input:
    // a second close or a terminal signal there ends the run.
    askingAboutClose_ = true;
    const bool lose = screen_->AskToLoseChanges();
    askingAboutClose_ = false;
    if (lose) quitRequested_ = true;
}

void Machine::EndRunAtOnce() {
    // As the program's own exit would leave the screen: in text mode, then through DOS with 0.
    Registers regs;
    regs.ax = 0x0003;
    Interrupt(0x10, regs);
    PresentIfChanged();
    regs.ax = 0x4C00;
    Interrupt(0x21, regs);
}

void Machine::Apply(const InputEvent& event) {
    bool mouseEvent = event.kind == InputEvent::Kind::MouseMove || event.kind == InputEvent::Kind::MouseDown ||
                      event.kind == InputEvent::Kind::MouseUp || event.kind == InputEvent::Kind::MouseClick;
    if (mouseEvent) mouseChangeWait_ = waits_;
    InputEvent taken = event;
    switch (event.kind) {
        case InputEvent::Kind::Key:
            // The key's modifiers go down with it and up once the program has the key; a key
            // without modifiers leaves the shift state as it is. Once the front-end reports the
            // real modifier keys, they alone set it.
            if (!realModifiers_) {
                keyboard_.SetModifierFlags(keyboard_.ShiftFlags() | event.shiftFlags);
                heldModifiers_ = event.shiftFlags;
            }
            // A key the buffer has no room for is refused with a beep, as the BIOS does; a
            // replay gives the beep again, not the key.
            if (event.keyWord != 0 && (event.refused || !keyboard_.Push(event.keyWord))) {
                taken.refused = true;
                Bell();
            }
            if (event.keyWord == 0) KeyConsumed();
            break;
        case InputEvent::Kind::ShiftState:
            keyboard_.SetKeyState(event.shiftFlags);
            heldModifiers_ = 0;
            realModifiers_ = true;
            break;
        case InputEvent::Kind::MouseMove: mouse_.MoveTo(event.x, event.y); break;
        case InputEvent::Kind::MouseDown:
            mouse_.MoveTo(event.x, event.y);
            mouse_.SetButton(event.button, true);
            break;
        case InputEvent::Kind::MouseUp: mouse_.SetButton(event.button, false); break;
        case InputEvent::Kind::MouseClick:
            mouse_.MoveTo(event.x, event.y);
            mouse_.Click(event.button);
            break;
        case InputEvent::Kind::ClockSet: clock_.SetLocalTime(event.localMicros); break;
        case InputEvent::Kind::Quit:
            if (quitRequested_) return;
            quitRequested_ = true;
            break;
        case InputEvent::Kind::Close:
            if (quitRequested_) return;
            // A stray close must not lose work: with unwritten changes the program asks first. A
            // close while it asks, or with nothing to lose, ends the run, and is recorded so.
            if (closeAsked_ || askingAboutClose_ || !screen_->UnsavedWork()) {
                quitRequested_ = true;
                taken.kind = InputEvent::Kind::Quit;
            } else {
                closeAsked_ = true;
            }
            break;
    }
    if (inputLog_) inputLog_->Taken(taken);
}

void Machine::KeyConsumed() {
    // A scripted key holds its modifiers only until the program has taken the key.
    if (heldModifiers_ && keyboard_.Empty()) {
        keyboard_.SetModifierFlags(keyboard_.ShiftFlags() & ~heldModifiers_);
        heldModifiers_ = 0;
    }
}

void Machine::Bell() {
    Log().Line("beep");
    frontend_.Bell();
}

}  // namespace ravelton::platform
