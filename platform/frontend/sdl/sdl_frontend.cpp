#include "platform/frontend/sdl/sdl_frontend.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/frontend/sdl/descriptor_watch.h"
#include "platform/frontend/sdl/sdl_keys.h"
#include "platform/frontend/sdl/whole_blit.h"
#include "platform/frontend/sdl/window_background.h"
#include "platform/machine/end_signals.h"

namespace ravelton::platform {
namespace {

constexpr int kWidth = 640, kHeight = 480;

struct ButtonRow {
    Uint8 sdl;
    int button;
};
constexpr ButtonRow kButtons[] = {{SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_RIGHT, 1}};

std::optional<int> PcButton(Uint8 sdl) {
    for (const ButtonRow& row : kButtons)
        if (row.sdl == sdl) return row.button;
    return std::nullopt;
}

}  // namespace

Expected<std::unique_ptr<SdlFrontend>, std::string> SdlFrontend::Open(const std::string& title, int scale,
                                                                      Clock::time_point start, bool middlePastes) {
    // The desktop's size is known before any window exists, so the first window is the one.
    if (scale <= 0) {
        SDL_Rect usable{0, 0, kWidth, kHeight};
        SDL_GetDisplayUsableBounds(0, &usable);
        scale = AutoScale(usable.w, usable.h);
    }
    // On X the window's surface is memory shared with the server: SDL would otherwise put it on
    // a GL texture, loading a GL driver for a picture that needs none. (SDL has no surface of
    // that kind for a Wayland display, which keeps the texture.)
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string_view(driver) == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The click that brings the window to the front is a click like any other, not lost.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    WindowOwner window(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth * scale,
                                        kHeight * scale, SDL_WINDOW_RESIZABLE));
    if (!window || !SDL_GetWindowSurface(window.get())) return Fail(std::string(SDL_GetError()));
    // Smaller, the picture would be scaled below one window pixel a dot and its text unreadable.
    SDL_SetWindowMinimumSize(window.get(), kWidth, kHeight);
    return std::unique_ptr<SdlFrontend>(new SdlFrontend(std::move(window), title, start, middlePastes));
}

SdlFrontend::SdlFrontend(WindowOwner window, std::string title, Clock::time_point start, bool middlePastes)
    : window_(std::move(window)), title_(std::move(title)), start_(start), middlePastes_(middlePastes) {
    // The virtual PC draws its own pointer into the picture.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_RaiseWindow(window_.get());
    windowBlack_ = ShowBlackBackground(window_.get());
    // A terminal signal wakes the event wait, for the machine to end the run at once.
    if (EndSignals::WakeFd() >= 0) endWatch_.emplace(EndSignals::WakeFd(), SDL_RegisterEvents(1));
}

SdlFrontend::~SdlFrontend() = default;

MicroTime SdlFrontend::Now() { return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count(); }

void SdlFrontend::SpinWait(MicroTime until, std::uint64_t) {
    // Asleep until the moment itself: the clock the program watches cannot change before.
    const MicroTime left = until - Now();
    if (left > 0) std::this_thread::sleep_for(std::chrono::microseconds(left));
}

PictureArea SdlFrontend::Area(int width, int height) const {
    return FitPicture(width, height, fullscreen_.On(window_.get()) ? Fit::Whole : Fit::NearWhole);
}

void SdlFrontend::Present(const FrameImage& image) {
    bool everything = false;
    if (!frame_ || frame_->w != image.width || frame_->h != image.height) {
        // Every pixel is written below: the picture's memory needs no clearing first.
        frame_.reset();
        framePixels_.reset(new std::uint32_t[static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)]);
        frame_.reset(SDL_CreateRGBSurfaceWithFormatFrom(framePixels_.get(), image.width, image.height, 32, image.width * 4,
                                                        SDL_PIXELFORMAT_RGB888));
        if (!frame_) return;
        everything = true;  // the area around a picture of another size is black again
    }
    int first = 0, last = image.height - 1;
    if (!everything && image.firstChangedRow <= image.lastChangedRow) {
        first = std::clamp(image.firstChangedRow, 0, image.height - 1);
        last = std::clamp(image.lastChangedRow, first, image.height - 1);
    }
    // The window shows the machine's picture itself; the copy kept for redrawing the window is
    // made after, so that a new window's first picture does not wait for it. 0xRRGGBB in 32
    // bits is the surfaces' own format.
    const int pitch = image.width * 4;
    SurfaceOwner shown(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(image.pixels.data()), image.width,
                                                          image.height, 32, pitch, SDL_PIXELFORMAT_RGB888));
    if (!shown) return;
    Draw(shown.get(), first, last, everything);
    const auto rowBytes = static_cast<std::size_t>(pitch);
    auto* rows = reinterpret_cast<std::uint8_t*>(framePixels_.get());
    const auto* from = reinterpret_cast<const std::uint8_t*>(image.pixels.data());
    std::memcpy(rows + static_cast<std::size_t>(first) * rowBytes, from + static_cast<std::size_t>(first) * rowBytes,
                static_cast<std::size_t>(last - first + 1) * rowBytes);
}

void SdlFrontend::Draw(SDL_Surface* picture, int first, int last, bool everything) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());  // made anew after a resize
    if (!surface || !picture) return;
    // The picture in the 640x480 area; the 640x400 text screen sits in its middle.
    const PictureArea area = Area(surface->w, surface->h);
    const double top = area.y + (kHeight - picture->h) / 2.0 * area.scale;
    const auto wholeScale = static_cast<int>(area.scale);
    const int left = static_cast<int>(std::lround(area.x)), topRow = static_cast<int>(std::lround(top));
    // Rows alone are drawn only where they fall on whole window pixels.
    if (wholeScale != area.scale) {
        everything = true;
    } else if (windowBlack_) {
        // A window the display keeps black needs only the picture's rows that are not black:
        // the new window's pages, here and in the display, are costly to touch the first time.
        windowBlack_ = false;
        std::vector<SDL_Rect> sent;
        for (int y = 0; y < picture->h;) {
            if (RowIsBlack(picture, y)) {
                ++y;
                continue;
            }
            int end = y + 1;
            while (end < picture->h && !RowIsBlack(picture, end)) ++end;
            const SDL_Rect from{0, y, picture->w, end - y};
            const SDL_Point at{left, topRow + y * wholeScale};
            sent.push_back({at.x, at.y, picture->w * wholeScale, from.h * wholeScale});
            BlitWhole(picture, from, surface, at, wholeScale);
            y = end;
        }
        if (!sent.empty()) SDL_UpdateWindowSurfaceRects(window_.get(), sent.data(), static_cast<int>(sent.size()));
        return;
    }
    windowBlack_ = false;
    SDL_Rect from{0, first, picture->w, last - first + 1};
    SDL_Rect to{left, topRow + first * wholeScale, picture->w * wholeScale, from.h * wholeScale};
    if (everything) {
        from = {0, 0, picture->w, picture->h};
        to = {left, topRow, static_cast<int>(std::lround(picture->w * area.scale)),
              static_cast<int>(std::lround(picture->h * area.scale))};
        // Black around the picture: the bands above and below it, then beside it.
        const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
        const SDL_Rect around[] = {{0, 0, surface->w, to.y},
                                   {0, to.y + to.h, surface->w, surface->h - to.y - to.h},
                                   {0, to.y, to.x, to.h},
                                   {to.x + to.w, to.y, surface->w - to.x - to.w, to.h}};
        for (const SDL_Rect& band : around)
            if (band.w > 0 && band.h > 0) SDL_FillRect(surface, &band, black);
    }
    if (wholeScale == area.scale) {
        BlitWhole(picture, from, surface, {to.x, to.y}, wholeScale);
    } else {
        SDL_Rect shown = to;  // the blit clips its own copy
        SDL_BlitScaled(picture, &from, surface, &shown);
    }
    if (everything) SDL_UpdateWindowSurface(window_.get());
    else SDL_UpdateWindowSurfaceRects(window_.get(), &to, 1);
}

bool SdlFrontend::RowIsBlack(const SDL_Surface* picture, int y) {
    const auto offset = static_cast<std::size_t>(y) * static_cast<std::size_t>(picture->pitch);
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(picture->pixels) + offset);
    return std::all_of(row, row + picture->w, [](std::uint32_t pixel) { return (pixel & 0xFFFFFF) == 0; });
}

std::optional<InputEvent> SdlFrontend::NextEvent(const WaitLimit& limit) {
    if (shiftState_ < 0) FollowShiftState(static_cast<std::uint16_t>(SDL_GetModState()));
    // Something to read on the descriptor ends the wait as input does: a watch on a thread of
    // its own wakes the event wait for it, for this wait only.
    std::optional<DescriptorWatch> watch;
    MicroTime until = limit.change;
    while (queued_.empty()) {
        if (EndSignals::Raised()) return std::nullopt;
        if (auto key = held_.Next(limit.keyRoom)) return key;
        const MicroTime now = Now();
        if (limit.wakeFd >= 0 && until > now && !watch) {
            if (wakeEvent_ == 0) wakeEvent_ = SDL_RegisterEvents(1);
            watch.emplace(limit.wakeFd, wakeEvent_);
            // No thread to watch with: the descriptor is looked at again at the tick.
            if (!watch->Watching()) until = std::min(until, limit.tick);
        }
        MicroTime wake = until;
        if (auto settle = speaker_.Settle())
            wake = std::min(wake, now + std::chrono::duration_cast<std::chrono::microseconds>(*settle).count());
        SDL_Event event;
        bool got = false;
        // Asleep in the event wait until input or the moment asked for: an idle program costs the
        // host nothing. The wait is rounded up to whole milliseconds, and one more, so that it
        // never ends before that moment and has to be begun again.
        if (wake == WaitLimit::kNever) {
            got = SDL_WaitEvent(&event) != 0;
        } else if (wake > now) {
            const MicroTime milliseconds = (wake - now + 999) / 1000 + 1;
            got = SDL_WaitEventTimeout(&event, static_cast<int>(std::min<MicroTime>(milliseconds, INT_MAX))) != 0;
        } else {
            got = SDL_PollEvent(&event) != 0;
        }
        if (got && watch && watch->IsItsEvent(event)) return std::nullopt;
        if (got && endWatch_ && endWatch_->IsItsEvent(event)) return std::nullopt;
        if (got) {
            Handle(event);
        } else if (Now() >= until) {
            return std::nullopt;
        }
    }
    InputEvent next = queued_.front();
    queued_.pop_front();
    return next;
}

void SdlFrontend::FollowShiftState(std::uint16_t sdlMods) {
    const std::uint8_t state = ShiftStateFor(sdlMods);
    if (state == shiftState_) return;
    shiftState_ = state;
    queued_.push_back({InputEvent::Kind::ShiftState, 0, state});
}

void SdlFrontend::QueueMouse(InputEvent::Kind kind, int windowX, int windowY, int button) {
    InputEvent event{kind};
    int width = 0, height = 0;
    SDL_GetWindowSize(window_.get(), &width, &height);
    Area(width, height).ToPicture(windowX, windowY, event.x, event.y);
    event.button = button;
    queued_.push_back(event);
}

void SdlFrontend::HandleKeyDown(const SDL_KeyboardEvent& key) {
    FollowShiftState(key.keysym.mod);
    // The layout's character for the key comes as the very next event, from the same host key.
    std::string text;
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_TEXTINPUT) {
        SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
        text = next.text.text;
    }
    const WindowKey result = KeyDown(key.keysym.scancode, key.keysym.mod, text);
    if (result.toggleFullscreen) {
        fullscreen_.Toggle(window_.get());
        Redraw();
    }
    if (result.paste) Paste(SDL_GetClipboardText());
    for (std::uint16_t word : result.words) QueueKey(word);
}

void SdlFrontend::QueueKey(std::uint16_t word) {
    const InputEvent key{InputEvent::Kind::Key, word, static_cast<std::uint8_t>(shiftState_)};
    if (held_.Holding()) held_.Hold(key);
    else queued_.push_back(key);
}

void SdlFrontend::Paste(char* text) {
    // Typed as keys the program reads; longer than the key buffer, it is given as the buffer empties.
    if (!text) return;
    for (std::uint16_t word : TypedText(text)) held_.Hold({InputEvent::Kind::Key, word, static_cast<std::uint8_t>(shiftState_)});
    SDL_free(text);
}

void SdlFrontend::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:  // the window's close: terminal signals are the machine's (EndSignals)
            queued_.push_back({InputEvent::Kind::Close});
            break;
        case SDL_KEYDOWN: HandleKeyDown(event.key); break;
        case SDL_KEYUP: FollowShiftState(event.key.keysym.mod); break;
        case SDL_TEXTINPUT:
            for (std::uint16_t word : TypedText(event.text.text)) QueueKey(word);
            break;
        case SDL_MOUSEWHEEL:
            for (std::uint16_t word : WheelKeys(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y))
                QueueKey(word);
            break;
        case SDL_MOUSEMOTION: {
            // Only where the pointer is now matters, not every step on the way.
            SDL_MouseMotionEvent motion = event.motion;
            SDL_Event later;
            while (SDL_PeepEvents(&later, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
                   later.type == SDL_MOUSEMOTION) {
                SDL_PeepEvents(&later, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION);
                motion = later.motion;
            }
            QueueMouse(InputEvent::Kind::MouseMove, motion.x, motion.y, 0);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // The middle button of a desktop pastes its selection, where the PC's mouse has none.
            if (event.button.button == SDL_BUTTON_MIDDLE && middlePastes_ && event.type == SDL_MOUSEBUTTONDOWN)
                Paste(SDL_GetPrimarySelectionText());
            if (auto button = PcButton(event.button.button))
                QueueMouse(event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp,
                           event.button.x, event.button.y, *button);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                FollowShiftState(static_cast<std::uint16_t>(SDL_GetModState()));
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Redraw();
            break;
        default: break;
    }
}

}  // namespace ravelton::platform
