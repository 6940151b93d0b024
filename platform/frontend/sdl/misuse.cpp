#include "platform/frontend/sdl/misuse.h"

#include <cstdio>
#include <cstdlib>

namespace ravelton::platform {

void Misuse(const char* what) {
    std::fprintf(stderr, "ravelton: %s\n", what);
    std::abort();
}

}  // namespace ravelton::platform
