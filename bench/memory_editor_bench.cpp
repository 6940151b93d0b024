// 10,000 page-downs through memory in the headless runner, each page read and redrawn.
// Target: under 100 microseconds per page.
#include <chrono>
#include <cstdio>
#include <string>
#include "bench/scripted_run.h"

#include "app/program.h"
#include "platform/frontend/headless/headless_frontend.h"
#include "platform/machine/machine.h"
#include "platform/machine/run_end.h"

using namespace ravelton;

int main() {
    constexpr int kPages = 10000;
    std::string open = "click 600 400\nkey m\n";
    std::string pages = open;
    // Past the end the editor beeps and shows the last page again: still a full refill.
    for (int i = 0; i < kPages; ++i) pages += "key PgDn\n";
    double base = bench::ScriptMilliseconds(platform::MachineConfig::Default("/tmp"), open + "key Esc\nkey q\n");
    double total = bench::ScriptMilliseconds(platform::MachineConfig::Default("/tmp"), pages + "key Esc\nkey q\n");
    std::printf("page-down with redraw: %.1f us per page over %d pages (target < 100 us)\n", (total - base) * 1000.0 / kPages,
                kPages);
    return 0;
}
