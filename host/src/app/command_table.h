#pragma once

#include <memory>
#include <vector>

#include "app/window.h"
#include "core/dispatcher.h"
#include "core/executor.h"

namespace stowly {

// What commands may use besides the OS: the event channel to the page and, when there is
// one, the window. A job on a worker may outlive the window and the table, so it holds the
// channel, which drops what arrives too late; the window is used only on the UI thread, while
// the table lives.
struct HostContext {
    std::shared_ptr<EventSink> events;
    WindowControl* window = nullptr;
};

std::vector<Command> command_table(HostContext context);

}  // namespace stowly
