#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "os/process.h"

namespace stowly {

// A PowerShell single-quoted literal: nothing inside it is expanded, so paths with blanks,
// dollar signs or brackets pass unchanged. PowerShell ends such a literal not only at the
// ASCII apostrophe but also at the typographic single quotes U+2018, U+2019, U+201A and
// U+201B, so each of those is doubled as well; a name like "Tom’s Games" must not end the
// literal early and let the rest of the name run as a command.
std::string ps_quote(std::string_view text);

// How an exit reads in error texts: "exit code: N", a Windows exception code (highest bit
// set) as "0x" and eight lower-case hex digits, or "signal N" for a Linux signal.
std::string status_text(const os::ExitStatus& status);

// The program and the six arguments every PowerShell run gets.
os::ProcessSpec powershell_process(std::string command_text);

// The outcome of a finished PowerShell run as run_powershell reports it: the trimmed output
// on exit code 0, else the trimmed error output or "PowerShell exited with " + the status.
Result<std::string> powershell_result(const os::RunOutcome& outcome, std::string_view stdout_bytes);

// Runs one PowerShell command text hidden and waits for it.
Result<std::string> run_powershell(const std::string& command_text);

}  // namespace stowly
