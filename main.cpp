#include <string>
#include <vector>

#include "app/program.h"
#include "app/program_values.h"
#include "build_version.h"
#include "platform/frontend/launcher/launcher.h"
#include "platform/frontend/sdl/refusal_box.h"
#include "platform/frontend/sdl/sdl_run.h"

int main(int argc, char** argv) {
    namespace platform = ravelton::platform;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return platform::Launch(
        arguments, {ravelton::kProgramTitle, kBuildVersion}, [](platform::Pc& pc) { ravelton::Program(pc).Run(); },
        [](const platform::WindowRun& run, const platform::ProgramEntry& program) {
            return platform::RunInWindow(run, program, run.title);
        },
        platform::ShowRefusalBox);
}
