#include "commands/folder_commands.h"

#include "platform/fs.h"
#include "platform/shell.h"
#include "support/text.h"

namespace stowly {

namespace {

bool is_folder(const std::string& path) { return os::path_kind(path_from_text(path)) == os::PathKind::Folder; }

}  // namespace

Result<Unit> open_folder(const std::string& path) {
    if (!is_folder(path)) return fail(not_a_folder_text(path));
    return os::show_in_file_manager(path);
}

Result<Json> recycle_path(const std::string& path) { return recycle_path(path, os::recycle_rules()); }

Result<Json> recycle_path(const std::string& path, const RecycleRules& rules) {
    if (auto refused = recycle_refusal(path, rules)) return fail(*refused);
    if (!is_folder(path)) return fail(not_a_folder_text(path));
    // A link, a short name or the drive map may name a protected folder by another spelling.
    auto resolved = os::resolved_folder(path);
    if (!resolved) return fail(not_a_folder_text(path));
    if (auto refused = recycle_refusal(*resolved, rules)) return fail(*refused);
    TRY(os::move_to_recycle_bin(path));
    return Json{{"movedTo", os::recycle_bin_name()}};
}

}  // namespace stowly
