#include "app/command_table.h"

#include <optional>

namespace stowly {

namespace {

Result<Job> not_available(const std::string& name) {
    return Job([name]() -> Result<Json> { return fail(name + " is not available in this build yet"); });
}

template <class... Decoded>
std::optional<Error> first_error(Result<Decoded>... results) {
    std::optional<Error> error;
    ((error = error ? error : (results.ok() ? std::nullopt : std::optional<Error>(std::move(results).take_error()))), ...);
    return error;
}

// Decodes the arguments a command will take, so callers get the real decoding errors even
// before its behaviour exists.
std::function<Result<Job>(const Args&)> pending(std::string name,
                                                std::function<std::optional<Error>(const Args&)> decode) {
    return [name, decode](const Args& args) -> Result<Job> {
        if (auto error = decode(args)) return std::move(*error);
        return not_available(name);
    };
}

Command app_ready(HostContext context) {
    return {"app_ready", RunsOn::UiThread, [context](const Args&) -> Result<Job> {
                return Job([context]() -> Result<Json> {
                    // Show, then focus: a second call only brings the window forward again.
                    if (context.window) context.window->show(Focus::Take);
                    return Json(nullptr);
                });
            }};
}

}  // namespace

std::vector<Command> command_table(HostContext context) {
    return {
        {"list_dir", RunsOn::UiThread, pending("list_dir", [](const Args& a) { return first_error(a.text("path")); })},
        {"read_text", RunsOn::UiThread, pending("read_text", [](const Args& a) { return first_error(a.text("path")); })},
        {"read_image", RunsOn::UiThread, pending("read_image", [](const Args& a) { return first_error(a.text("path")); })},
        {"measure_dir", RunsOn::Worker, pending("measure_dir", [](const Args& a) { return first_error(a.text("path")); })},
        {"list_exes", RunsOn::Worker, pending("list_exes", [](const Args& a) { return first_error(a.text("path")); })},
        {"exe_icon", RunsOn::Worker,
         pending("exe_icon", [](const Args& a) { return first_error(a.text("path"), a.optional_whole("size")); })},
        {"launch_game", RunsOn::Worker, pending("launch_game", [](const Args& a) { return first_error(a.spec("spec")); })},
        {"uninstall_game", RunsOn::Worker,
         pending("uninstall_game", [](const Args& a) { return first_error(a.spec("spec")); })},
        {"process_running", RunsOn::Worker,
         pending("process_running", [](const Args& a) { return first_error(a.text_list("names")); })},
        {"scan_pc", RunsOn::Worker, pending("scan_pc", [](const Args&) { return std::optional<Error>(); })},
        app_ready(context),
    };
}

}  // namespace stowly
