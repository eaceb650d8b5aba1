// The desktop's file manager and trash on Linux, through GIO: no window toolkit is loaded, so
// headless commands may use them too.
#include <gio/gio.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

#include "os/linux/drive_map.h"
#include "os/shell.h"

namespace stowly::os {

namespace {

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, Unref>;

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};

Result<Unit> from_gerror(GError* raw) {
    std::unique_ptr<GError, ErrorFree> error(raw);
    return fail(error ? error->message : "unknown error");
}

GObjectPtr<GFile> file_for(std::string_view folder) {
    return GObjectPtr<GFile>(g_file_new_for_path(native_path(std::string(folder)).c_str()));
}

}  // namespace

RecycleRules recycle_rules() {
    RecycleRules rules{PathStyle::Linux, {}, {}};
    const char* home = std::getenv("HOME");
    if (home && *home) rules.folders.push_back({home, "the home folder"});
    // GLib's own idea of home comes from the password database when HOME is unset or differs.
    rules.folders.push_back({g_get_home_dir(), "the home folder"});
    // Unset, the desktop's Downloads folder is the home folder itself or absent.
    const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (downloads && std::string_view(downloads) != g_get_home_dir()) {
        rules.folders.push_back({downloads, "the Downloads folder"});
        rules.downloads.push_back(downloads);
    }
    for (const char* base : {home, g_get_home_dir()})
        if (base && *base) rules.downloads.push_back(std::string(base) + "/Downloads");
    return rules;
}

std::string recycle_bin_name() { return "the trash"; }

std::optional<std::string> resolved_folder(std::string_view path) {
    char resolved[PATH_MAX];
    if (!::realpath(native_path(std::string(path)).c_str(), resolved)) return std::nullopt;
    return std::string(resolved);
}

std::optional<bool> is_link(std::string_view path) {
    std::filesystem::path native = native_path(std::string(path));
    struct stat self {};
    if (::lstat(native.c_str(), &self) != 0) return std::nullopt;
    if (S_ISLNK(self.st_mode)) return true;
    // A folder on another file system than the one above it is mounted there, as a walk sees it.
    struct stat above {};
    if (!native.has_relative_path() || ::lstat(native.parent_path().c_str(), &above) != 0) return std::nullopt;
    return S_ISDIR(self.st_mode) && self.st_dev != above.st_dev;
}

Result<Unit> show_in_file_manager(std::string_view folder) {
    auto file = file_for(folder);
    std::unique_ptr<char, decltype(&g_free)> uri(g_file_get_uri(file.get()), &g_free);
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.get(), nullptr, &error)) return from_gerror(error);
    return Unit{};
}

Result<Unit> move_to_recycle_bin(std::string_view folder) {
    auto file = file_for(folder);
    GError* error = nullptr;
    // A file system without a trash answers "not supported" here rather than deleting.
    if (!g_file_trash(file.get(), nullptr, &error)) return from_gerror(error);
    return Unit{};
}

}  // namespace stowly::os
