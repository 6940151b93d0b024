#include "platform/frontend/sdl/sdl_leak_check.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace ravelton::platform {

void CheckLeaksBeforeSdlQuit() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
}

}  // namespace ravelton::platform
