#include "commands/native_scan_runner.h"

#include <thread>

#include <atomic>
#include <string_view>

#include "core/watchdog.h"
#include "scan/native_scan.h"

namespace stowly {

ScanRoute scan_route(const char* setting) {
    if (setting && std::string_view(setting) == "powershell") return ScanRoute::PowerShell;
    return ScanRoute::Native;
}

Result<std::string> native_scan_pc(const ScanLineSink& on_line, const os::RunLimits& limits, os::Priority priority) {
    auto machine = scan::machine_from_environment();
    return native_scan_pc(*machine, on_line, limits, priority);
}

Result<std::string> native_scan_pc(const scan::Machine& machine, const ScanLineSink& on_line,
                                   const os::RunLimits& limits, os::Priority priority) {
    if (priority == os::Priority::Background) {
        // A pool worker would stay at background priority after the scan: a thread may not
        // raise itself again.
        Result<std::string> outcome = fail("the scan was stopped");
        std::jthread scanner([&] {
            (void)os::enter_background_priority();
            outcome = native_scan_pc(machine, on_line, limits, os::Priority::Normal);
        });
        scanner.join();
        return outcome;
    }
    std::atomic<bool> cancel{false};
    Ending ending;
    Json report;
    {
        Watchdog watchdog(limits.time_limit, limits.stop, [&cancel] { cancel.store(true); });
        report = scan::scan_machine(machine, on_line, &cancel);
        ending = watchdog.finish();
    }
    if (ending == Ending::TimedOut)
        return fail("the scan was stopped: the scanner did not finish within " +
                    duration_text(std::chrono::duration_cast<std::chrono::seconds>(limits.time_limit)));
    if (ending == Ending::Stopped) return fail("the scan was stopped: the window was closed");
    if (report.is_null()) return fail("the scan was stopped");
    return report.dump(2, ' ', false, Json::error_handler_t::replace);
}

}  // namespace stowly
