#include "app/page_channel.h"

namespace stowly {

bool is_app_uri(const PageAddress& address, std::string_view uri) { return uri.starts_with(address.origin); }

PageResponse page_response(const PageAddress& address, std::string_view uri, const std::string& html,
                           const std::string& policy) {
    if (uri != address.page) return {};
    // Should anything ever slip into the page's markup, the policy keeps it from running or
    // reaching the network.
    return {200,
            "OK",
            "text/html",
            {{"Content-Type", "text/html; charset=utf-8"},
             {"Cache-Control", "no-store"},
             {"Content-Security-Policy", policy}},
            html};
}

Json answer_message(const Json& id, const Result<Json>& result) {
    if (result.ok()) return Json{{"id", id}, {"value", result.value()}};
    return Json{{"id", id}, {"error", result.error()}};
}

Json event_message(std::string_view event, const Json& payload) {
    return Json{{"event", std::string(event)}, {"payload", payload}};
}

std::string event_script(std::string_view event, const Json& payload) {
    return "window.__stowlyEmit && window.__stowlyEmit(" + page_text(Json(std::string(event))) + "," +
           page_text(payload) + ")";
}

std::string page_text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace stowly
