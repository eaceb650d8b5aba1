#pragma once

#include <vector>

#include "core/dispatcher.h"
#include "core/executor.h"
#include "platform/window.h"

namespace stowly {

// What commands may use besides the OS: the event channel to the page and, when there is
// one, the window. Both outlive every call.
struct HostContext {
    EventSink& events;
    WindowControl* window = nullptr;
};

std::vector<Command> command_table(HostContext context);

}  // namespace stowly
