#include "commands/process_commands.h"

#include <algorithm>

#include "commands/flatpak_commands.h"
#include "commands/powershell.h"
#include "core/args.h"
#include "core/uri_policy.h"
#include "os/fs.h"
#include "os/os.h"
#include "os/process.h"
#include "support/text.h"

namespace stowly {

namespace {

#ifdef _WIN32
constexpr PathStyle NATIVE_PATH_STYLE = PathStyle::Windows;
#else
constexpr PathStyle NATIVE_PATH_STYLE = PathStyle::Linux;
#endif

bool has_white_space(std::string_view text) {
    std::u32string codes = to_code_points(text);
    return std::any_of(codes.begin(), codes.end(), [](char32_t c) { return is_white_space(c); });
}

bool is_drive_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_separator(char c) { return c == '\\' || c == '/'; }

}  // namespace

Result<Unit> open_uri(const std::string& uri) {
    if (uri.find('"') != std::string::npos || has_control_character(uri) || has_white_space(uri))
        return fail("refusing a URI with quotes, blanks or control characters");
    auto scheme = openable_scheme(uri);
    TRY(scheme);
    // The shell would answer a scheme nobody registered with a dialog of its own, and the page
    // would have reported the game as started; it falls back to the game's program instead.
    if (scheme->owner == SchemeOwner::Launcher && !os::uri_scheme_registered(scheme->name))
        return fail(no_handler_text(scheme->name));
    return os::start_detached({"rundll32.exe", {"url.dll,FileProtocolHandler", uri}}, os::StdStreams::NullDevice);
}

std::string start_process_command(std::string_view program, std::string_view working_folder, std::string_view args) {
    // Start-Process resolves -FilePath as a wildcard pattern, so a folder such as
    // "Game [GOTY]" would start a program from "Game G" or fail; it has no literal form. The
    // start information of .NET takes the texts as they are and, through the shell, starts
    // the program detached just as Start-Process does.
    std::string command = "$s = New-Object System.Diagnostics.ProcessStartInfo; $s.FileName = " + ps_quote(program) +
                          "; $s.WorkingDirectory = " + ps_quote(working_folder) + "; ";
    std::string_view trimmed = trim(args);
    if (!trimmed.empty()) command += "$s.Arguments = " + ps_quote(trimmed) + "; ";
    command +=
        "$s.UseShellExecute = $true; try { [void][System.Diagnostics.Process]::Start($s) } catch { "
        "[Console]::Error.WriteLine($_.Exception.Message); exit 1 }";
    return command;
}

Result<Unit> check_launch_program(std::string_view program, PathStyle style) {
    std::string shown(program);
    // The long form of a drive path ("\\\\?\\C:\\…") is still one on the drive.
    if (program.starts_with("\\\\?\\") && program.size() >= 7 && is_drive_letter(program[4]) && program[5] == ':')
        program.remove_prefix(4);
    if (program.size() >= 2 && is_separator(program[0]) && is_separator(program[1]))
        return fail("refusing to start " + shown + ": games are started only from a local drive");
    bool on_drive = program.size() >= 3 && is_drive_letter(program[0]) && program[1] == ':' && is_separator(program[2]);
    bool rooted = style == PathStyle::Linux && program.starts_with('/');
    if (!on_drive && !rooted) return fail("refusing to start " + shown + ": not a full path on a local drive");
    std::size_t name = program.find_last_of("\\/");
    std::string_view file = name == std::string_view::npos ? program : program.substr(name + 1);
    std::size_t dot = file.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || ascii_lower(file.substr(dot + 1)) != "exe")
        return fail("refusing to start " + shown + ": only programs (.exe) are started as games");
    return Unit{};
}

Result<Unit> start_exe(const std::string& program, const std::optional<std::string>& args,
                       const std::optional<std::string>& cwd) {
    std::filesystem::path native = path_from_text(program);
    if (os::path_kind(native) != os::PathKind::File) return fail(program + " does not exist");
    std::string folder;
    if (cwd && os::path_kind(path_from_text(*cwd)) == os::PathKind::Folder) {
        folder = *cwd;
    } else {
        folder = text_from_path(native.parent_path());
    }
    auto ran = run_powershell(start_process_command(program, folder, args.value_or("")));
    TRY(ran);
    return Unit{};
}

bool is_safe_app_id(std::string_view id) {
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-' || c == '!';
    });
}

Result<std::string> launch_game(const Spec& spec) {
    if (spec.kind == "uri") {
        TRY(open_uri(spec.target));
        return "Opened " + spec.target;
    }
    if (spec.kind == "exe") {
        TRY(check_launch_program(spec.target, NATIVE_PATH_STYLE));
        TRY(start_exe(spec.target, spec.args, spec.cwd));
        return "Started " + spec.target;
    }
    if (spec.kind == "aumid") {
        // Explorer reads its argument with rules of its own (commas, switches, relative parts),
        // so only the characters of real application ids reach it.
        if (!is_safe_app_id(spec.target)) return fail("bad application id");
        auto started =
            os::start_detached({"explorer.exe", {"shell:AppsFolder\\" + spec.target}}, os::StdStreams::Inherited);
        TRY(started);
        return "Started " + spec.target;
    }
    if (spec.kind == "flatpak") return run_flatpak_app(spec.target);
    return fail("unknown launch kind " + spec.kind);
}

std::vector<std::string> usable_process_names(const std::vector<std::string>& names) {
    std::vector<std::string> usable;
    for (const std::string& name : names) {
        if (name.empty() || first_invalid_utf8(name)) continue;
        std::u32string codes = to_code_points(name);
        bool ok = std::all_of(codes.begin(), codes.end(), [](char32_t c) {
            return c == ' ' || c == '-' || c == '.' || c == '_' || is_letter_or_digit(c);
        });
        if (ok) usable.push_back(name);
    }
    return usable;
}

std::string process_query(const std::vector<std::string>& usable_names) {
    std::string list;
    for (const std::string& name : usable_names) {
        if (!list.empty()) list += ',';
        list += ps_quote(name);
    }
    return "if (Get-Process -Name " + list + " -ErrorAction SilentlyContinue) { '1' } else { '0' }";
}

Result<bool> process_running(const std::vector<std::string>& names) {
    std::vector<std::string> usable = usable_process_names(names);
    if (usable.empty()) return false;
    auto output = run_powershell(process_query(usable));
    TRY(output);
    return output.value() == "1";
}

namespace {

// A path as one lower-case (on Windows) run of parts each ending in "/", so that a folder holds
// exactly the paths its own form begins: "C:\Games\Hades" never holds "C:\Games\Hades II\x.exe".
std::string comparable_folder(std::string_view path, PathStyle style) {
    std::string out;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = style == PathStyle::Windows ? path.find_first_of("\\/", start) : path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (!part.empty()) out.append(part).append("/");
        start = end + 1;
    }
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) out.insert(out.begin(), '/');
    return style == PathStyle::Windows ? unicode_lower(out) : out;
}

}  // namespace

std::vector<std::string> folders_holding(const std::vector<std::string>& folders,
                                         const std::vector<std::string>& executables, PathStyle style) {
    std::vector<std::string> programs;
    programs.reserve(executables.size());
    for (const std::string& exe : executables) programs.push_back(comparable_folder(exe, style));
    std::vector<std::string> holding;
    for (const std::string& folder : folders) {
        std::string form = comparable_folder(folder, style);
        // A blank folder, or a bare root, would hold every program on the machine.
        if (form.empty() || form == "/" || std::count(form.begin(), form.end(), '/') < 2) continue;
        if (std::find(holding.begin(), holding.end(), folder) != holding.end()) continue;
        for (const std::string& program : programs) {
            if (program.size() > form.size() && program.starts_with(form)) {
                holding.push_back(folder);
                break;
            }
        }
    }
    return holding;
}

std::vector<std::string> running_games(const std::vector<std::string>& folders) {
    std::vector<std::string> executables;
    for (const std::filesystem::path& exe : os::running_executables()) executables.push_back(text_from_path(exe));
    // Each folder as the system resolves it (a drive's mapping, a link on the way), as the
    // executables' own paths are; the answer names it as the page gave it.
    std::vector<std::string> resolved;
    resolved.reserve(folders.size());
    for (const std::string& folder : folders)
        resolved.push_back(text_from_path(os::resolved_path(path_from_text(folder))));
    std::vector<std::string> holding = folders_holding(resolved, executables, NATIVE_PATH_STYLE);
    std::vector<std::string> answer;
    for (std::size_t i = 0; i < folders.size(); ++i)
        if (std::find(holding.begin(), holding.end(), resolved[i]) != holding.end() &&
            std::find(answer.begin(), answer.end(), folders[i]) == answer.end())
            answer.push_back(folders[i]);
    return answer;
}

}  // namespace stowly
