#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/fetch.h"
#include "core/allow_list.h"
#include "core/dispatcher.h"

namespace stowly {

// What a platform's bridge offers the page besides its commands.
struct BridgeServices {
    Dispatcher* dispatcher = nullptr;
    WorkerPool* pool = nullptr;
    std::function<void(Task)> post_to_ui;  // callable from any thread
    std::function<void(const std::string& title, Reply answer)> pick_folder;
    std::function<Result<FetchResponse>(const FetchRequest&)> http;  // runs on a worker
    std::vector<AllowedSite> sites;
    bool log_calls = false;  // lets tests see on standard error what the page asked
};

// Answers one message of the page's bridge ({op: "invoke" | "pickFolder" | "fetch", …})
// exactly once, whatever shape it has. Called on the UI thread.
void handle_bridge_message(const Json& message, const BridgeServices& services, const Reply& answer);

// The request a "fetch" message describes; members of other types are ignored.
Result<FetchRequest> fetch_request_from(const Json& message);

}  // namespace stowly
