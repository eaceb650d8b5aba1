#include "app/command_table.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

#include "commands/exe_commands.h"
#include "commands/folder_commands.h"
#include "commands/fs_commands.h"
#if STOWLY_NATIVE_SCAN
#include "commands/native_scan_runner.h"
#endif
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

Result<Job> decode_running_games(const Args& args) {
    auto folders = args.text_list("folders");
    TRY(folders);
    return Job([folders = folders.value()]() -> Result<Json> { return Json(running_games(folders)); });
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

// The stop signal of the scans running now. "Stop scan" ends them and hands later scans a fresh
// signal, so that a stop reaches no scan started after it. The table owns the only lasting
// reference (running scans hold just their own signal) and the host drops the table when its
// window has closed: a scan still running then is ended with it rather than left to run on unseen.
class ScanStops {
public:
    struct Current {
        std::shared_ptr<StopSignal> signal;
        std::shared_ptr<std::atomic<bool>> asked;  // set by "Stop scan", not by the window closing
    };

    ~ScanStops() { current().signal->stop(); }

    Current current() {
        std::lock_guard lock(m_mutex);
        return m_current;
    }

    void stop_running() {
        Current running;
        {
            std::lock_guard lock(m_mutex);
            running = std::exchange(m_current, fresh());
        }
        running.asked->store(true);
        running.signal->stop();
    }

private:
    static Current fresh() { return {std::make_shared<StopSignal>(), std::make_shared<std::atomic<bool>>(false)}; }

    std::mutex m_mutex;
    Current m_current = fresh();
};

// The page tells a stop it asked for from a failed scan by this text.
constexpr const char* SCAN_STOPPED = "the scan was stopped";

std::vector<Command> scan_commands(HostContext context) {
    auto stops = std::make_shared<ScanStops>();
    std::weak_ptr<ScanStops> table_stops = stops;
    // An automatic scan (at start and on the schedule) runs at background priority, out of a game's
    // way; one the user asked for, or a caller that does not say, at normal priority.
    Command scan = {"scan_pc", RunsOn::Worker, [context, stops](const Args& args) -> Result<Job> {
                        auto automatic = args.optional_flag("automatic");
                        TRY(automatic);
                        os::Priority priority = automatic.value() ? os::Priority::Background : os::Priority::Normal;
                        ScanStops::Current stop = stops->current();
                        os::RunLimits limits{scan_time_limit(std::getenv("STOWLY_SCAN_TIME_LIMIT")), stop.signal};
                        return Job([events = context.events, limits, priority, asked = stop.asked]() -> Result<Json> {
                            ScanLineSink on_line = [events](const std::string& line) {
                                events->emit("scan-line", Json(line));
                            };
#if STOWLY_NATIVE_SCAN
                            auto report = scan_route(std::getenv("STOWLY_SCAN")) == ScanRoute::Native
                                              ? native_scan_pc(on_line, limits, priority)
                                              : scan_pc(default_scanner_places(), on_line, limits, priority);
#else
                            auto report = scan_pc(default_scanner_places(), on_line, limits, priority);
#endif
                            // Whatever else went wrong as the user stopped it, the scan ended because they did.
                            if (!report && asked->load()) return fail(SCAN_STOPPED);
                            return answer(std::move(report));
                        });
                    }};
    // Holds the table's stops only weakly: a stop_scan still queued must not keep them, and so
    // the window-close stop, from happening.
    Command stop = {"stop_scan", RunsOn::UiThread, [table_stops](const Args&) -> Result<Job> {
                        return Job([table_stops]() -> Result<Json> {
                            if (auto stops = table_stops.lock()) stops->stop_running();
                            return Json(nullptr);
                        });
                    }};
    return {std::move(scan), std::move(stop)};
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
    std::vector<Command> table = {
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
        {"running_games", RunsOn::Worker, decode_running_games},
        {"open_folder", RunsOn::Worker, with_path([](const std::string& path) {
             return answer(open_folder(path), [](const Unit&) { return Json(nullptr); });
         })},
        {"recycle_path", RunsOn::Worker, decode_recycle_path},
        app_ready(context),
    };
    for (Command& command : scan_commands(context)) table.push_back(std::move(command));
    return table;
}

}  // namespace stowly
