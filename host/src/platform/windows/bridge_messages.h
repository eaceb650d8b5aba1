#pragma once

#include <string_view>

#include "core/json.h"
#include "core/result.h"

namespace stowly::win {

// The page is served from this https address, which never reaches the network: every request
// below it is answered from memory.
inline constexpr std::string_view APP_ORIGIN = "https://stowly.localhost/";

// Whether an address belongs to the app's own page (and so may navigate and use the bridge).
bool is_app_uri(std::string_view uri);

// The messages the host posts to the page, as the bridge script reads them: the answer to the
// request with this id, {id, value} or {id, error}; and an event, {event, payload}.
Json answer_message(const Json& id, const Result<Json>& result);
Json event_message(std::string_view event, const Json& payload);

}  // namespace stowly::win
