// A message from the page as any text, through the bridge and the command table's argument
// decoding. Commands are decoded but never run, and nothing reaches a worker: every message
// is answered exactly once, at once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>

#include "app/bridge_router.h"
#include "app/command_table.h"
#include "core/config.h"

using namespace stowly;

namespace {

class NoEvents final : public EventSink {
public:
    void emit(std::string_view, const Json&) override {}
};

// Decoding on the UI thread answers synchronously, so nothing may be posted.
class NoPosts final : public UiExecutor {
public:
    void post(Task) override { std::abort(); }
};

std::vector<Command> decode_only() {
    std::vector<Command> table = command_table({std::make_shared<NoEvents>(), nullptr});
    for (Command& command : table) {
        command.runs_on = RunsOn::UiThread;
        command.decode = [decode = std::move(command.decode)](const Args& args) -> Result<Job> {
            Result<Job> job = decode(args);
            TRY(job);
            return Job([]() -> Result<Json> { return Json(nullptr); });
        };
    }
    return table;
}

struct Bridge {
    // A fetch that passes its checks is handed to the pool, which has no thread to give.
    WorkerPool pool{1, [](std::function<void()>) {
                        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
                    }};
    Dispatcher dispatcher{decode_only(), std::make_shared<NoPosts>(), pool};
    BridgeServices services;

    Bridge() {
        services.dispatcher = &dispatcher;
        services.pool = &pool;
        services.post_to_ui = [](Task) { std::abort(); };
        services.pick_folder = [](const std::string&, Reply answer) { answer(Json(nullptr)); };
        services.http = [](const FetchRequest&) -> Result<FetchResponse> { std::abort(); };
        services.sites = default_fetch_sites();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Bridge bridge;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Json message = Json::parse(text, nullptr, false);
    int answers = 0;
    handle_bridge_message(message, bridge.services, [&](Result<Json>) { ++answers; });
    if (answers != 1) std::abort();
    return 0;
}
