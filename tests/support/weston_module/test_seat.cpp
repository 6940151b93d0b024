// A module for weston's headless compositor, loaded with --modules: a seat, which that
// compositor has none of and without which SDL cannot start on its display, and what its screen
// shows after each repaint in the file RAVELTON_WESTON_SCREEN names, read by a test as it reads
// Xvfb's frame buffer: its width and height, then its pixels, 0xAARRGGBB in 32 bits each.
// The seat is driven by lines written to the FIFO RAVELTON_WESTON_INPUT names, as a user's
// hands and the compositor's own close button would:
//   move X Y     the pointer to (X, Y) on the screen
//   click        the left button pressed and released
//   key CODE     the key of that evdev code pressed and released
//   close        every window asked to close, as its close button asks
#include <fcntl.h>
#include <libweston-desktop/libweston-desktop.h>
#include <libweston/libweston.h>
#include <linux/input-event-codes.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
// libweston's own, for its backends, which are modules as this is; not in its installed headers.
void weston_seat_init(weston_seat* seat, weston_compositor* compositor, const char* name);
int weston_seat_init_pointer(weston_seat* seat);
int weston_seat_init_keyboard(weston_seat* seat, xkb_keymap* keymap);
void notify_motion_absolute(weston_seat* seat, const timespec* time, double x, double y);
void notify_button(weston_seat* seat, const timespec* time, int32_t button, wl_pointer_button_state state);
void notify_key(weston_seat* seat, const timespec* time, uint32_t key, wl_keyboard_key_state state,
                weston_key_state_update update);
void notify_pointer_frame(weston_seat* seat);
}

namespace {

struct ScreenFile {
    wl_listener outputCreated;
    std::string path;
};

struct OutputWatch {
    wl_listener frame;
    wl_listener destroyed;
    weston_output* output;
    const ScreenFile* file;
};

// Written whole under another name first, so that a reader never sees half a screen.
void WriteScreen(wl_listener* listener, void*) {
    OutputWatch* watch = wl_container_of(listener, watch, frame);
    weston_output* output = watch->output;
    const auto width = static_cast<std::uint32_t>(output->current_mode->width);
    const auto height = static_cast<std::uint32_t>(output->current_mode->height);
    std::vector<std::uint32_t> data(std::size_t{width} * height + 2);
    data[0] = width;
    data[1] = height;
    if (output->compositor->renderer->read_pixels(output, PIXMAN_a8r8g8b8, data.data() + 2, 0, 0, width, height) != 0) return;
    const std::string part = watch->file->path + ".part";
    std::FILE* out = std::fopen(part.c_str(), "wb");
    if (!out) return;
    const bool whole = std::fwrite(data.data(), sizeof data[0], data.size(), out) == data.size();
    if (std::fclose(out) == 0 && whole) std::rename(part.c_str(), watch->file->path.c_str());
}

void Forget(wl_listener* listener, void*) {
    OutputWatch* watch = wl_container_of(listener, watch, destroyed);
    wl_list_remove(&watch->frame.link);
    wl_list_remove(&watch->destroyed.link);
    delete watch;
}

void Watch(weston_output* output, const ScreenFile* file) {
    auto* watch = new OutputWatch{{}, {}, output, file};
    watch->frame.notify = WriteScreen;
    wl_signal_add(&output->frame_signal, &watch->frame);
    watch->destroyed.notify = Forget;
    wl_signal_add(&output->destroy_signal, &watch->destroyed);
}

void WatchNew(wl_listener* listener, void* output) {
    ScreenFile* file = wl_container_of(listener, file, outputCreated);
    Watch(static_cast<weston_output*>(output), file);
}

struct InputFifo {
    weston_seat* seat;
    int fd;
    std::string pending;
};

timespec Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

void CloseWindows(weston_compositor* compositor) {
    std::set<weston_desktop_surface*> asked;
    weston_view* view = nullptr;
    wl_list_for_each(view, &compositor->view_list, link) {
        if (!weston_surface_is_desktop_surface(view->surface)) continue;
        weston_desktop_surface* surface = weston_surface_get_desktop_surface(view->surface);
        if (asked.insert(surface).second) weston_desktop_surface_close(surface);
    }
}

void Perform(InputFifo& input, const std::string& line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    const timespec now = Now();
    if (command == "move") {
        double x = 0, y = 0;
        if (!(words >> x >> y)) return;
        notify_motion_absolute(input.seat, &now, x, y);
        notify_pointer_frame(input.seat);
    } else if (command == "click") {
        for (auto state : {WL_POINTER_BUTTON_STATE_PRESSED, WL_POINTER_BUTTON_STATE_RELEASED}) {
            notify_button(input.seat, &now, BTN_LEFT, state);
            notify_pointer_frame(input.seat);
        }
    } else if (command == "key") {
        std::uint32_t code = 0;
        if (!(words >> code)) return;
        for (auto state : {WL_KEYBOARD_KEY_STATE_PRESSED, WL_KEYBOARD_KEY_STATE_RELEASED})
            notify_key(input.seat, &now, code, state, STATE_UPDATE_AUTOMATIC);
    } else if (command == "close") {
        CloseWindows(input.seat->compositor);
    }
}

int ReadInput(int fd, std::uint32_t, void* data) {
    auto& input = *static_cast<InputFifo*>(data);
    char buffer[512];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) input.pending.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t end; (end = input.pending.find('\n')) != std::string::npos;) {
        Perform(input, input.pending.substr(0, end));
        input.pending.erase(0, end + 1);
    }
    return 0;
}

}  // namespace

// All of it lives as long as the compositor.
extern "C" WL_EXPORT int wet_module_init(weston_compositor* compositor, int*, char*[]) {
    auto* seat = static_cast<weston_seat*>(std::calloc(1, sizeof(weston_seat)));
    if (!seat) return -1;
    weston_seat_init(seat, compositor, "default");
    if (weston_seat_init_pointer(seat) != 0 || weston_seat_init_keyboard(seat, nullptr) != 0) return -1;
    if (const char* path = std::getenv("RAVELTON_WESTON_SCREEN")) {
        auto* file = new ScreenFile{{}, path};
        weston_output* output = nullptr;
        wl_list_for_each(output, &compositor->output_list, link) Watch(output, file);
        file->outputCreated.notify = WatchNew;
        wl_signal_add(&compositor->output_created_signal, &file->outputCreated);
    }
    if (const char* path = std::getenv("RAVELTON_WESTON_INPUT")) {
        // Opened for writing too, so that the FIFO never reads as ended between writers.
        const int fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return -1;
        auto* input = new InputFifo{seat, fd, {}};
        wl_event_loop_add_fd(wl_display_get_event_loop(compositor->wl_display), fd, WL_EVENT_READABLE, ReadInput, input);
    }
    return 0;
}
