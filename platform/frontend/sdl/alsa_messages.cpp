#include "platform/frontend/sdl/alsa_messages.h"

#include <dlfcn.h>

namespace ravelton::platform {
namespace {

// snd_lib_error_handler_t and snd_lib_error_set_handler as alsa/error.h declares them, so that
// neither the headers nor the library are needed to build.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void Drop(const char*, int, const char*, int, const char*, ...) {}

SetAlsaErrorHandler Setter(void* library) {
    return library ? reinterpret_cast<SetAlsaErrorHandler>(dlsym(library, "snd_lib_error_set_handler")) : nullptr;
}

}  // namespace

QuietAlsaMessages::QuietAlsaMessages() : library_(dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
    if (auto set = Setter(library_)) set(&Drop);
}

QuietAlsaMessages::~QuietAlsaMessages() {
    if (auto set = Setter(library_)) set(nullptr);
    if (library_) dlclose(library_);
}

}  // namespace ravelton::platform
