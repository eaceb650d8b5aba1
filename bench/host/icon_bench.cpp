// Icons per second drawn by exe_icon inside the host, against the PowerShell route where it
// runs, for the executables given on the command line.
//   icon_bench FILE...
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "commands/exe_commands.h"
#include "powershell_icon.h"

using namespace stowly;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int ROUNDS = 20;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files(argv + 1, argv + argc);
    if (files.empty()) {
        std::fprintf(stderr, "usage: icon_bench FILE...\n");
        return 2;
    }
    const unsigned sizes[] = {16, 64, 128, 256};
    // Processor time beside elapsed time: on a shared machine it is the steadier figure.
    std::printf("%-28s %5s %10s %10s %9s\n", "file", "size", "ms/icon", "cpu ms", "PNG bytes");
    double total_ms = 0, total_cpu_ms = 0;
    int icons = 0, failures = 0;
    for (const std::string& file : files) {
        std::string name = file.substr(file.find_last_of('/') + 1);
        for (unsigned size : sizes) {
            Result<std::string> icon = exe_icon(file, size);  // also warms the file cache
            if (!icon) {
                std::printf("%-28s %5u   error: %s\n", name.c_str(), size, icon.error().c_str());
                ++failures;
                continue;
            }
            auto start = Clock::now();
            std::clock_t cpu_start = std::clock();
            for (int i = 0; i < ROUNDS; ++i) icon = exe_icon(file, size);
            double ms = ms_since(start) / ROUNDS;
            double cpu_ms = 1000.0 * static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC / ROUNDS;
            total_ms += ms * ROUNDS;
            total_cpu_ms += cpu_ms * ROUNDS;
            icons += ROUNDS;
            // The data URL's Base64 text, back to bytes.
            std::size_t png = (icon.value().size() - std::string("data:image/png;base64,").size()) * 3 / 4;
            std::printf("%-28s %5u %10.2f %10.2f %9zu\n", name.c_str(), size, ms, cpu_ms, png);
        }
    }
    if (icons)
        std::printf("host, in process: %.2f ms per icon (%.2f ms processor time), %.0f icons per second (%d icons)\n",
                    total_ms / icons, total_cpu_ms / icons, icons * 1000.0 / total_ms, icons);

    // The PowerShell route: one PowerShell start and one script compilation per icon.
    auto start = Clock::now();
    Result<std::string> reference = bench::exe_icon_by_powershell(files.front(), 128);
    double reference_ms = ms_since(start);
    if (reference)
        std::printf("PowerShell route: %.0f ms per icon; host / PowerShell = %.4f\n", reference_ms,
                    icons ? total_ms / icons / reference_ms : 0.0);
    else
        std::printf("PowerShell route: does not work here (%.0f ms to fail): %s\n", reference_ms,
                    reference.error().substr(0, 160).c_str());
    return failures ? 1 : 0;
}
