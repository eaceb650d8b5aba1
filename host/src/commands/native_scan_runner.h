#pragma once

#include <string>

#include "commands/scan_runner.h"
#include "core/result.h"
#include "os/process.h"
#include "scan/machine.h"

namespace stowly {

// Which scanner scan_pc runs. Linux builds run the native scan unless STOWLY_SCAN is
// "powershell" (the Windows sample PC and the scanner's own end-to-end cases use that route);
// other builds always run the PowerShell scanner.
enum class ScanRoute { PowerShell, Native };
ScanRoute scan_route(const char* setting);

// Runs the native scan on the machine STOWLY_SCAN_ROOT names, else this one, under the same
// limits as the PowerShell scanner, and answers the report's text. At background priority the
// scan runs on a thread of its own that enters it first, so every thread its walks start
// inherits it and the caller's thread keeps its own.
Result<std::string> native_scan_pc(const ScanLineSink& on_line, const os::RunLimits& limits = {},
                                   os::Priority priority = os::Priority::Normal);
// The same on a given machine.
Result<std::string> native_scan_pc(const scan::Machine& machine, const ScanLineSink& on_line,
                                   const os::RunLimits& limits = {}, os::Priority priority = os::Priority::Normal);

}  // namespace stowly
