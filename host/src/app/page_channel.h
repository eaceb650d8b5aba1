#pragma once
// What travels between the page and the host, the same on every platform: the page's own
// address and what it is served with, which messages come from it, and the answers and events
// that go back. Each platform only turns these into its toolkit's calls.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace stowly {

// Where a platform serves the page from: an address of the app's own that never reaches the
// network, every request below it answered from memory.
struct PageAddress {
    std::string origin;  // ends with "/"
    std::string page;    // the page itself, below the origin
};

// Whether an address belongs to the app's own page (and so may navigate and use the bridge).
bool is_app_uri(const PageAddress& address, std::string_view uri);

// The answer to one request below the app's origin.
struct PageResponse {
    int status = 404;
    std::string reason = "Not Found";
    std::string mime_type;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string_view body;  // points into the page the answer was made from
};

// The page at its own address with its type and policy; anything else is not found.
PageResponse page_response(const PageAddress& address, std::string_view uri, const std::string& html,
                           const std::string& policy);

// The answer to the request with this id, {id, value} or {id, error}, and an event,
// {event, payload}, as a bridge that carries plain messages both ways reads them.
Json answer_message(const Json& id, const Result<Json>& result);
Json event_message(std::string_view event, const Json& payload);

// An event as a script run in the page, for a bridge whose events are scripts.
std::string event_script(std::string_view event, const Json& payload);

// JSON text for the page; text that is not valid UTF-8 is replaced rather than refused.
std::string page_text(const Json& value);

}  // namespace stowly
