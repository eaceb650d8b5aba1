#pragma once

#include <functional>
#include <string_view>

#include "core/json.h"

namespace stowly {

using Task = std::function<void()>;

// Runs work on the thread that owns the window and the web view. post() may be called from
// any thread; tasks run in the order they were posted.
class UiExecutor {
public:
    virtual ~UiExecutor() = default;
    virtual void post(Task task) = 0;
};

// Delivers host events to the page (or the terminal, for --invoke). Callable from any
// thread; events reach their listeners in the order they were emitted.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void emit(std::string_view event, const Json& payload) = 0;
};

}  // namespace stowly
