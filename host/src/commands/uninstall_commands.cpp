#include "commands/uninstall_commands.h"

#include <charconv>
#include <cstdint>

#include "commands/powershell.h"
#include "commands/process_commands.h"
#include "platform/fs.h"
#include "support/text.h"

namespace stowly {

CommandLineParts split_uninstall_command(std::string_view command_line, const IsFile& is_file) {
    std::string_view line = trim(command_line);
    if (line.starts_with('"')) {
        std::size_t close = line.find('"', 1);
        if (close != std::string_view::npos)
            return {std::string(line.substr(1, close - 1)), std::string(trim(line.substr(close + 1)))};
    }
    std::string lower = ascii_lower(line);
    std::size_t first_exe = lower.find(".exe");
    for (std::size_t exe = first_exe; exe != std::string::npos; exe = lower.find(".exe", exe + 1)) {
        if (is_file(line.substr(0, exe + 4)))
            return {std::string(line.substr(0, exe + 4)), std::string(trim(line.substr(exe + 4)))};
    }
    if (first_exe != std::string::npos)
        return {std::string(line.substr(0, first_exe + 4)), std::string(trim(line.substr(first_exe + 4)))};
    std::size_t blank = line.find(' ');
    if (blank != std::string_view::npos)
        return {std::string(line.substr(0, blank)), std::string(line.substr(blank + 1))};
    return {std::string(line), ""};
}

bool is_windows_installer(std::string_view program) {
    std::string lower = ascii_lower(program);
    return lower.ends_with("msiexec.exe") || lower == "msiexec";
}

std::string windows_installer_command(std::string_view args) {
    // The exit code travels on standard output: the process's own exit code is PowerShell's,
    // and a failed start must stop the command rather than print nothing.
    return "$p = Start-Process -FilePath 'msiexec.exe' -ArgumentList " + ps_quote(args) +
           " -Wait -PassThru -ErrorAction Stop; $p.ExitCode";
}

namespace {

enum class Ended { Succeeded, Failed };

struct InstallerCode {
    std::uint32_t code;
    Ended ended;
    const char* text;
};

// Windows Installer's own exit codes, as its documentation lists them.
constexpr InstallerCode INSTALLER_CODES[] = {
    {0, Ended::Succeeded, "Windows Installer finished"},
    {3010, Ended::Succeeded, "Windows Installer finished; restart Windows to complete the removal"},
    {1641, Ended::Succeeded, "Windows Installer finished and is restarting Windows"},
    {1602, Ended::Failed, "Windows Installer: the removal was cancelled"},
    {1605, Ended::Failed, "Windows Installer: this product is not installed"},
    {1618, Ended::Failed, "Windows Installer: another installation is in progress; try again when it has finished"},
    {1603, Ended::Failed, "Windows Installer: the removal failed (exit code: 1603)"},
};

}  // namespace

Result<std::string> windows_installer_outcome(std::string_view printed_exit_code) {
    std::string_view digits = trim(printed_exit_code);
    std::uint32_t code = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return fail("Windows Installer did not report how it ended");
    for (const InstallerCode& known : INSTALLER_CODES) {
        if (known.code != code) continue;
        if (known.ended == Ended::Succeeded) return std::string(known.text);
        return fail(known.text);
    }
    return fail("Windows Installer failed with exit code: " + std::to_string(code));
}

std::string remove_package_command(std::string_view package) {
    return "Remove-AppxPackage -Package " + ps_quote(package) + "; if (-not $?) { exit 1 }";
}

Result<std::string> uninstall_game(const Spec& spec) {
    if (spec.kind == "uri") {
        TRY(open_uri(spec.target));
        return std::string("Handed to the launcher");
    }
    if (spec.kind == "cmd") {
        CommandLineParts parts = split_uninstall_command(spec.target, [](std::string_view path) {
            return os::path_kind(path_from_text(path)) == os::PathKind::File;
        });
        if (is_windows_installer(parts.program)) {
            auto ran = run_powershell(windows_installer_command(parts.args));
            TRY(ran);
            return windows_installer_outcome(ran.value());
        }
        TRY(start_exe(parts.program, parts.args, std::nullopt));
        return "Started " + parts.program;
    }
    if (spec.kind == "appx") {
        if (spec.target.find_first_of("' ") != std::string::npos) return fail("bad package name");
        TRY(run_powershell(remove_package_command(spec.target)));
        return std::string("Package removed");
    }
    return fail("unknown uninstall kind " + spec.kind);
}

}  // namespace stowly
