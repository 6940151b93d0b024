#include "platform/frontend/sdl/sdl_frontend.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>

#include "platform/frontend/sdl/sdl_keys.h"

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

std::unique_ptr<SdlFrontend> SdlFrontend::Open(const std::string& title, int scale, std::string* error) {
    if (scale <= 0) {
        SDL_Rect usable{0, 0, kWidth, kHeight};
        SDL_GetDisplayUsableBounds(0, &usable);
        scale = AutoScale(usable.w, usable.h);
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The click that brings the window to the front is a click like any other, not lost.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    WindowOwner window(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth * scale,
                                        kHeight * scale, SDL_WINDOW_RESIZABLE));
    if (!window) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    RendererOwner renderer(SDL_CreateRenderer(window.get(), -1, 0));
    if (!renderer) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    return std::unique_ptr<SdlFrontend>(new SdlFrontend(std::move(window), std::move(renderer), title));
}

SdlFrontend::SdlFrontend(WindowOwner window, RendererOwner renderer, std::string title)
    : window_(std::move(window)), renderer_(std::move(renderer)), title_(std::move(title)) {
    // The virtual PC draws its own pointer into the picture.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_RaiseWindow(window_.get());
    Redraw();
}

SdlFrontend::~SdlFrontend() = default;

MicroTime SdlFrontend::Now() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
}

void SdlFrontend::SpinWait() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

PictureArea SdlFrontend::Area() const {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &width, &height);
    return FitPicture(width, height, fullscreen_.On(window_.get()) ? Fit::Whole : Fit::NearWhole);
}

void SdlFrontend::Present(const FrameImage& image) {
    SDL_Rect rows{0, 0, image.width, image.height};
    if (!texture_ || image.width != textureWidth_ || image.height != textureHeight_) {
        texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                         image.width, image.height));
        textureWidth_ = image.width;
        textureHeight_ = image.height;
    } else if (image.firstChangedRow <= image.lastChangedRow) {
        // Only the rows that changed go to the display again.
        rows.y = std::clamp(image.firstChangedRow, 0, image.height - 1);
        rows.h = std::clamp(image.lastChangedRow, rows.y, image.height - 1) - rows.y + 1;
    }
    if (texture_)
        SDL_UpdateTexture(texture_.get(), &rows, image.pixels.data() + static_cast<std::size_t>(rows.y) * image.width,
                          image.width * 4);
    Redraw();
}

void SdlFrontend::Redraw() {
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer_.get());
    if (texture_) {
        // The picture in the 640x480 area; the 640x400 text screen sits in its middle.
        const PictureArea area = Area();
        const double x = area.x + (kWidth - textureWidth_) / 2.0 * area.scale;
        const double y = area.y + (kHeight - textureHeight_) / 2.0 * area.scale;
        const SDL_Rect target{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                              static_cast<int>(std::lround(textureWidth_ * area.scale)),
                              static_cast<int>(std::lround(textureHeight_ * area.scale))};
        SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &target);
    }
    SDL_RenderPresent(renderer_.get());
}

std::optional<InputEvent> SdlFrontend::NextEvent(MicroTime deadline) {
    if (shiftState_ < 0) FollowShiftState(static_cast<std::uint16_t>(SDL_GetModState()));
    speaker_.Settle();
    while (queued_.empty()) {
        const MicroTime left = deadline - Now();
        SDL_Event event;
        // Sleeps in the event wait: an idle program costs the host nothing.
        const bool got = left > 0 ? SDL_WaitEventTimeout(&event, static_cast<int>((left + 999) / 1000)) != 0
                                  : SDL_PollEvent(&event) != 0;
        if (got) {
            Handle(event);
        } else if (Now() >= deadline) {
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
    Area().ToPicture(windowX, windowY, event.x, event.y);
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
    for (std::uint16_t word : result.words) queued_.push_back({InputEvent::Kind::Key, word, static_cast<std::uint8_t>(shiftState_)});
}

void SdlFrontend::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            queued_.push_back({InputEvent::Kind::Quit});
            break;
        case SDL_KEYDOWN:
            HandleKeyDown(event.key);
            break;
        case SDL_KEYUP:
            FollowShiftState(event.key.keysym.mod);
            break;
        case SDL_TEXTINPUT:
            for (std::uint16_t word : TypedText(event.text.text))
                queued_.push_back({InputEvent::Kind::Key, word, static_cast<std::uint8_t>(shiftState_)});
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
            if (auto button = PcButton(event.button.button))
                QueueMouse(event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp,
                           event.button.x, event.button.y, *button);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                FollowShiftState(static_cast<std::uint16_t>(SDL_GetModState()));
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                Redraw();
            break;
        default:
            break;
    }
}

bool SdlFrontend::ConfirmQuitLosingChanges() {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, "Go back"},
        {0, 1, "Quit and lose the changes"},
    };
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_WARNING, window_.get(), title_.c_str(),
                                 "There are changes that have not been written yet.\n"
                                 "Quit and lose them, or go back to them?",
                                 static_cast<int>(std::size(buttons)), buttons, nullptr};
    int chosen = 0;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return false;  // no box to ask with: keep the work
    return chosen == 1;
}

}  // namespace ravelton::platform
