#include <string>
#include <vector>

#include "app/program.h"
#include "platform/frontend/launcher/launcher.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return ravelton::platform::Launch(arguments, [](ravelton::platform::Pc& pc) { ravelton::Program(pc).Run(); });
}
