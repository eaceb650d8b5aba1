#include "commands/powershell.h"

#include <cstdio>

#include "support/text.h"

namespace stowly {

std::string ps_quote(std::string_view text) {
    static constexpr std::string_view QUOTES[] = {"'", "\xE2\x80\x98", "\xE2\x80\x99", "\xE2\x80\x9A", "\xE2\x80\x9B"};
    std::string out = "'";
    for (std::size_t i = 0; i < text.size();) {
        bool quoted = false;
        for (std::string_view q : QUOTES) {
            if (text.substr(i).starts_with(q)) {
                out.append(q).append(q);
                i += q.size();
                quoted = true;
                break;
            }
        }
        if (!quoted) out += text[i++];
    }
    out += '\'';
    return out;
}

std::string status_text(const os::ExitStatus& status) {
    if (status.how == os::ExitStatus::How::Signalled) return "signal " + std::to_string(status.code);
    if (status.code & 0x80000000u) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08x", status.code);
        return hex;
    }
    return "exit code: " + std::to_string(status.code);
}

os::ProcessSpec powershell_process(std::string command_text) {
    return {os::powershell_program(),
            {"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-Command", std::move(command_text)}};
}

Result<std::string> powershell_result(const os::RunOutcome& outcome, std::string_view stdout_bytes) {
    if (outcome.error) return fail("could not start PowerShell: " + outcome.error->text);
    bool success = outcome.status.how == os::ExitStatus::How::Exited && outcome.status.code == 0;
    if (success) return std::string(trim(lossy_utf8(stdout_bytes)));
    std::string errors(trim(lossy_utf8(outcome.stderr_bytes)));
    if (!errors.empty()) return fail(errors);
    return fail("PowerShell exited with " + status_text(outcome.status));
}

Result<std::string> run_powershell(const std::string& command_text) {
    std::string output;
    os::RunOutcome outcome =
        os::run_process(powershell_process(command_text), [&](std::string_view bytes) { output.append(bytes); });
    return powershell_result(outcome, output);
}

}  // namespace stowly
