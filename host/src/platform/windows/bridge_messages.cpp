#include "platform/windows/bridge_messages.h"

namespace stowly::win {

bool is_app_uri(std::string_view uri) { return uri.substr(0, APP_ORIGIN.size()) == APP_ORIGIN; }

Json answer_message(const Json& id, const Result<Json>& result) {
    if (result.ok()) return Json{{"id", id}, {"value", result.value()}};
    return Json{{"id", id}, {"error", result.error()}};
}

Json event_message(std::string_view event, const Json& payload) {
    return Json{{"event", std::string(event)}, {"payload", payload}};
}

}  // namespace stowly::win
