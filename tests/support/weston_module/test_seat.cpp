// A module for weston's headless compositor, loaded with --modules: a seat, which that
// compositor has none of and without which SDL cannot start on its display, and what its screen
// shows after each repaint in the file RAVELTON_WESTON_SCREEN names, read by a test as it reads
// Xvfb's frame buffer: its width and height, then its pixels, 0xAARRGGBB in 32 bits each.
#include <libweston/libweston.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" {
// libweston's own, for its backends, which are modules as this is; not in its installed headers.
void weston_seat_init(weston_seat* seat, weston_compositor* compositor, const char* name);
int weston_seat_init_pointer(weston_seat* seat);
int weston_seat_init_keyboard(weston_seat* seat, xkb_keymap* keymap);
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
    if (output->compositor->renderer->read_pixels(output, PIXMAN_a8r8g8b8, data.data() + 2, 0, 0, width, height) != 0)
        return;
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

}  // namespace

// Both live as long as the compositor.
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
    return 0;
}
