#include <unistd.h>

#include <ctime>

#include <cstdlib>
#include <system_error>

#include "core/config.h"
#include "os/os.h"
#include "support/console_text.h"
#include "support/system_error.h"

namespace stowly::os {

namespace {

constexpr const char* XDG_FOLDERS[][2] = {
    {"XDG_CONFIG_HOME", ".config"}, {"XDG_CACHE_HOME", ".cache"}, {"XDG_DATA_HOME", ".local/share"}};

// The XDG base directory, else the home folder's default; empty when neither is set.
std::filesystem::path xdg_base(const char* variable, const char* fallback_under_home) {
    const char* value = std::getenv(variable);
    if (value && *value == '/') return value;
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::filesystem::path(home) / fallback_under_home;
    return {};
}

std::filesystem::path xdg(const char* variable, const char* fallback_under_home) {
    std::filesystem::path base = xdg_base(variable, fallback_under_home);
    if (base.empty()) return {};  // user_folders_known() refused to go on
    std::filesystem::path dir = base / APP_IDENTIFIER;
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    return dir;
}

}  // namespace

Result<Unit> user_folders_known() {
    for (const auto& [variable, fallback] : XDG_FOLDERS) {
        if (xdg_base(variable, fallback).empty())
            return fail(std::string("HOME is not set (nor ") + variable +
                        "), so there is no folder of your own to keep Stowly's library and window in; start Stowly "
                        "from your desktop session, or set HOME to your home folder");
    }
    return Unit{};
}

std::filesystem::path config_dir() { return xdg("XDG_CONFIG_HOME", ".config"); }
std::filesystem::path cache_dir() { return xdg("XDG_CACHE_HOME", ".cache"); }
std::filesystem::path data_dir() { return xdg("XDG_DATA_HOME", ".local/share"); }

std::filesystem::path executable_dir() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : self.parent_path();
}

Result<std::filesystem::path> user_cache_root() {
    const char* value = std::getenv("XDG_CACHE_HOME");
    if (value && *value == '/') return std::filesystem::path(value);
    const char* home = std::getenv("HOME");
    if (!home || !*home) return fail("neither XDG_CACHE_HOME nor HOME is set");
    return std::filesystem::path(home) / ".cache";
}

Result<Unit> create_folders(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return fail(errno_text(error.value()));
    return Unit{};
}

std::string text_from_oem(std::string_view bytes) { return utf8_from_cp850(bytes); }

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(::getpid()); }

std::int32_t local_utc_offset_seconds(std::int64_t seconds_since_1970) {
    std::time_t moment = static_cast<std::time_t>(seconds_since_1970);
    std::tm local{};
    if (!::localtime_r(&moment, &local)) return 0;
    return static_cast<std::int32_t>(local.tm_gmtoff);
}

}  // namespace stowly::os
