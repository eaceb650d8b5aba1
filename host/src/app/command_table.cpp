#include "app/command_table.h"

#include <cstdlib>
#include <memory>

#include "commands/exe_commands.h"
#include "commands/folder_commands.h"
#include "commands/fs_commands.h"
#include "commands/process_commands.h"
#include "commands/scan_runner.h"
#include "commands/uninstall_commands.h"

namespace stowly {

namespace {

// Turns a command's own result into the bridge's JSON answer.
template <class T, class ToJson>
Result<Json> answer(Result<T> result, ToJson to_json) {
    TRY(result);
    return to_json(result.value());
}

template <class T>
Result<Json> answer(Result<T> result) {
    return answer(std::move(result), [](const T& value) { return Json(value); });
}

// A command taking only `path`.
template <class Work>
std::function<Result<Job>(const Args&)> with_path(Work work) {
    return [work](const Args& args) -> Result<Job> {
        auto path = args.path("path");
        TRY(path);
        return Job([work, path = path.value()]() -> Result<Json> { return work(path); });
    };
}

// A command taking only `spec`.
template <class Work>
std::function<Result<Job>(const Args&)> with_spec(Work work) {
    return [work](const Args& args) -> Result<Job> {
        auto spec = args.spec("spec");
        TRY(spec);
        return Job([work, spec = spec.value()]() -> Result<Json> { return answer(work(spec)); });
    };
}

Result<Job> decode_exe_icon(const Args& args) {
    auto path = args.path("path");
    TRY(path);
    auto size = args.optional_whole("size");
    TRY(size);
    return Job([path = path.value(), size = size.value()]() -> Result<Json> { return answer(exe_icon(path, size)); });
}

Result<Job> decode_process_running(const Args& args) {
    auto names = args.text_list("names");
    TRY(names);
    return Job([names = names.value()]() -> Result<Json> { return answer(process_running(names)); });
}

// The sizes are optional here so that recycle_path itself says why a call without them moves
// nothing.
Result<Job> decode_recycle_path(const Args& args) {
    auto path = args.path("path");
    TRY(path);
    auto bytes = args.optional_whole("bytes");
    TRY(bytes);
    auto files = args.optional_whole("files");
    TRY(files);
    return Job([request = RecycleRequest{path.value(), bytes.value(), files.value()}]() -> Result<Json> {
        return recycle_path(request);
    });
}

// Lives as long as the command table, which the host drops when its window has closed: a
// scan still running then is ended with it rather than left to run on unseen.
struct EndScansWithTheTable {
    std::shared_ptr<StopSignal> signal = std::make_shared<StopSignal>();
    ~EndScansWithTheTable() { signal->stop(); }
};

Command scan_command(HostContext context) {
    auto scans = std::make_shared<EndScansWithTheTable>();
    return {"scan_pc", RunsOn::Worker, [context, scans](const Args&) -> Result<Job> {
                os::RunLimits limits{scan_time_limit(std::getenv("STOWLY_SCAN_TIME_LIMIT")), scans->signal};
                return Job([events = context.events, limits]() -> Result<Json> {
                    auto report = scan_pc(
                        default_scanner_places(),
                        [events](const std::string& line) { events->emit("scan-line", Json(line)); }, limits);
                    return answer(std::move(report));
                });
            }};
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
        {"list_dir", RunsOn::Worker, with_path([](const std::string& path) {
             return answer(list_dir(path), [](const DirListing& l) { return to_json(l); });
         })},
        {"read_text", RunsOn::Worker, with_path([](const std::string& path) { return answer(read_text(path)); })},
        {"read_image", RunsOn::Worker, with_path([](const std::string& path) { return answer(read_image(path)); })},
        {"measure_dir", RunsOn::Worker, with_path([](const std::string& path) {
             return answer(measure_dir(path), [](const DirMeasure& m) { return to_json(m); });
         })},
        {"list_exes", RunsOn::Worker,
         with_path([](const std::string& path) -> Result<Json> { return to_json(list_exes(path)); })},
        {"exe_icon", RunsOn::Worker, decode_exe_icon},
        {"launch_game", RunsOn::Worker, with_spec(launch_game)},
        {"uninstall_game", RunsOn::Worker, with_spec(uninstall_game)},
        {"process_running", RunsOn::Worker, decode_process_running},
        {"open_folder", RunsOn::Worker, with_path([](const std::string& path) {
             return answer(open_folder(path), [](const Unit&) { return Json(nullptr); });
         })},
        {"recycle_path", RunsOn::Worker, decode_recycle_path},
        scan_command(context),
        app_ready(context),
    };
}

}  // namespace stowly
