// The desktop's file manager and trash on Linux, through GIO: no window toolkit is loaded, so
// headless commands may use them too.
#include <gio/gio.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdlib>
#include <memory>

#include "platform/linux/drive_map.h"
#include "platform/shell.h"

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
    RecycleRules rules{PathStyle::Linux, {}};
    const char* home = std::getenv("HOME");
    if (home && *home) rules.folders.push_back({home, "the home folder"});
    // GLib's own idea of home comes from the password database when HOME is unset or differs.
    rules.folders.push_back({g_get_home_dir(), "the home folder"});
    return rules;
}

std::string recycle_bin_name() { return "the trash"; }

std::optional<std::string> resolved_folder(std::string_view path) {
    char resolved[PATH_MAX];
    if (!::realpath(native_path(std::string(path)).c_str(), resolved)) return std::nullopt;
    return std::string(resolved);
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
