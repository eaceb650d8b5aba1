#include "commands/uninstall_commands.h"

#include "commands/powershell.h"
#include "commands/process_commands.h"
#include "commands/text.h"

namespace stowly {

CommandLineParts split_uninstall_command(std::string_view command_line) {
    std::string_view line = trim(command_line);
    if (line.starts_with('"')) {
        std::size_t close = line.find('"', 1);
        if (close != std::string_view::npos)
            return {std::string(line.substr(1, close - 1)), std::string(trim(line.substr(close + 1)))};
    }
    std::size_t exe = ascii_lower(line).find(".exe");
    if (exe != std::string::npos)
        return {std::string(line.substr(0, exe + 4)), std::string(trim(line.substr(exe + 4)))};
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
    return "Start-Process -FilePath 'msiexec.exe' -ArgumentList " + ps_quote(args) + " -Wait";
}

std::string remove_package_command(std::string_view package) {
    return "Remove-AppxPackage -Package " + ps_quote(package) + "; if (-not $?) { exit 1 }";
}

Result<std::string> uninstall_game(const Spec& spec) {
    if (spec.kind == "uri") {
        if (auto opened = open_uri(spec.target); !opened) return fail(opened.error());
        return std::string("Handed to the launcher");
    }
    if (spec.kind == "cmd") {
        CommandLineParts parts = split_uninstall_command(spec.target);
        if (is_windows_installer(parts.program)) {
            if (auto ran = run_powershell(windows_installer_command(parts.args)); !ran) return fail(ran.error());
            return std::string("Windows Installer finished");
        }
        if (auto started = start_exe(parts.program, parts.args, std::nullopt); !started) return fail(started.error());
        return "Started " + parts.program;
    }
    if (spec.kind == "appx") {
        if (spec.target.find_first_of("' ") != std::string::npos) return fail("bad package name");
        if (auto ran = run_powershell(remove_package_command(spec.target)); !ran) return fail(ran.error());
        return std::string("Package removed");
    }
    return fail("unknown uninstall kind " + spec.kind);
}

}  // namespace stowly
