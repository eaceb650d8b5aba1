#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/window.h"
#include "core/config.h"
#include "core/dispatcher.h"
#include "core/executor.h"

namespace stowly {

// What the host gives the platform's window layer: the page to serve, and how to build the
// command table once the platform has its UI executor, event sink and window.
struct AppSetup {
    WindowConfig window;
    FetchConfig fetch;
    std::string page_html;
    // Served with the page; built with it, so the window layer needs no link to the page data.
    std::string page_policy;
    bool automation = false;
    // The web view's developer tools and its own context menu ("Inspect"), for developers.
    bool devtools = false;
    // Jobs keep the sink for as long as they run; the window is for the UI thread alone.
    std::function<std::vector<Command>(std::shared_ptr<EventSink>, WindowControl*)> commands;
};

// Creates the window, serves the page, runs the event loop; returns the exit status, or an
// error when the window or its web view cannot be built.
Result<int> run_app(const AppSetup& setup);

}  // namespace stowly
