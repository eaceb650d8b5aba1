#include "commands/uninstall_commands.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

#include "commands/flatpak_commands.h"
#include "commands/powershell.h"
#include "commands/process_commands.h"
#include "os/fs.h"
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
    // Where a program may end: just past an ".exe" that ends a word.
    std::vector<std::size_t> ends;
    for (std::size_t exe = lower.find(".exe"); exe != std::string::npos; exe = lower.find(".exe", exe + 1)) {
        std::size_t end = exe + 4;
        if (end == line.size() || line[end] == ' ' || line[end] == '\t' || line[end] == '"') ends.push_back(end);
    }
    auto split_at = [&](std::size_t end) -> CommandLineParts {
        return {std::string(line.substr(0, end)), std::string(trim(line.substr(end)))};
    };
    for (auto end = ends.rbegin(); end != ends.rend(); ++end)
        if (is_file(line.substr(0, *end))) return split_at(*end);
    if (!ends.empty()) return split_at(ends.front());
    std::size_t blank = line.find(' ');
    if (blank != std::string_view::npos)
        return {std::string(line.substr(0, blank)), std::string(line.substr(blank + 1))};
    return {std::string(line), ""};
}

bool is_windows_installer(std::string_view program) {
    std::string lower = ascii_lower(program);
    return lower.ends_with("msiexec.exe") || lower == "msiexec";
}

namespace {

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", hexadecimal digits in any case.
bool is_product_code(std::string_view word) {
    static constexpr std::string_view SHAPE = "{00000000-0000-0000-0000-000000000000}";
    if (word.size() != SHAPE.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (SHAPE[i] == '0' ? !is_hex(word[i]) : word[i] != SHAPE[i]) return false;
    }
    return true;
}

constexpr std::string_view QUIET_FLAGS[] = {"/quiet", "/passive", "/norestart", "/q",    "/qn", "/qn+", "/qb",
                                            "/qb+",   "/qb-",     "/qb!",       "/qb!-", "/qr", "/qf"};

std::vector<std::string_view> words_of(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t start = text.find_first_not_of(" \t", at);
        if (start == std::string_view::npos) break;
        std::size_t end = text.find_first_of(" \t", start);
        if (end == std::string_view::npos) end = text.size();
        words.push_back(text.substr(start, end - start));
        at = end;
    }
    return words;
}

}  // namespace

Result<std::string> windows_installer_arguments(std::string_view args) {
    auto refuse = [&] {
        return fail("refusing to run Windows Installer with \"" + std::string(trim(args)) +
                    "\": only the removal of a product (/x and its code in braces) is started here; remove the game "
                    "in Windows Settings, Apps");
    };
    std::vector<std::string_view> words = words_of(args);
    std::optional<std::string> product;
    std::vector<std::string> flags;
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string word = ascii_lower(words[i]);
        // Many products' uninstall entries say /I with their code, which opens Windows Installer's
        // maintenance dialog for the installed product; what the user asked for is its removal.
        std::string_view removal;
        for (std::string_view form : {std::string_view("/uninstall"), std::string_view("/x"), std::string_view("/i")})
            if (word.starts_with(form)) removal = form;
        if (!removal.empty()) {
            std::string_view code = words[i].substr(removal.size());
            if (code.empty() && i + 1 < words.size()) code = words[++i];
            if (product || !is_product_code(code)) return refuse();
            product = std::string(code);
            continue;
        }
        if (std::find(std::begin(QUIET_FLAGS), std::end(QUIET_FLAGS), word) == std::end(QUIET_FLAGS)) return refuse();
        flags.push_back(word);
    }
    if (!product) return refuse();
    std::string rebuilt = "/x " + *product;
    for (const std::string& flag : flags) rebuilt += " " + flag;
    return rebuilt;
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
            auto args = windows_installer_arguments(parts.args);
            TRY(args);
            auto ran = run_powershell(windows_installer_command(args.value()));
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
    if (spec.kind == "flatpak") return uninstall_flatpak_app(spec.target);
    return fail("unknown uninstall kind " + spec.kind);
}

}  // namespace stowly
