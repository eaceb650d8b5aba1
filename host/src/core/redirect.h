#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/allow_list.h"
#include "core/fetch_request.h"
#include "core/result.h"

namespace stowly {

inline constexpr int MAX_REDIRECTS = 5;

// Where an allow-listed request goes: the checked address, the method, whether the body is
// still sent, and how many redirects led there.
struct FetchHop {
    CheckedUrl url;
    std::string method;
    bool send_body = false;
    int redirects = 0;
    // When the whole fetch must have ended; each platform keeps its waits within it.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
};

// The methods the page may use, "GET" and "HEAD"; and the headers it may not set, because the
// HTTP stack writes them from the request itself or they speak for the connection rather than
// the request (Host, Content-Length, Transfer-Encoding, Connection, Keep-Alive, TE, Trailer,
// Upgrade, Expect, Proxy-…), compared without regard to ASCII case. Error: what was refused.
Result<Unit> check_fetch_request(const FetchRequest& request);

bool is_redirect(int status);

// The hop a redirect answer leads to. `location` is the answer's Location already resolved
// against the current address; it must pass the allow-list like the first address did.
// 303, and 301/302 after a POST, go on as a GET without the body, as browsers do; a HEAD stays
// a HEAD.
Result<FetchHop> follow_redirect(const FetchHop& from, int status, std::string_view location,
                                 std::string_view original_url, const std::vector<AllowedSite>& sites);

// What one request on the wire answered: the final response, or the address a redirect leads
// to, already resolved against the address that answered (the body of a redirect is not read).
struct HopAnswer {
    FetchResponse response;
    std::optional<std::string> redirect_to;
};

// Sends one hop's request: a platform's HTTP stack, with its own redirect following off.
using SendHop = std::function<Result<HopAnswer>(const FetchHop& hop)>;

// Performs `request`: checks it (check_fetch_request) and its address against the allow-list,
// sends it, and follows each redirect while it stays on the allowed sites, at most
// MAX_REDIRECTS times, all within `deadline`.
Result<FetchResponse> follow_redirects(const FetchRequest& request, const std::vector<AllowedSite>& sites,
                                       const SendHop& send, std::chrono::milliseconds deadline = FETCH_DEADLINE);

}  // namespace stowly
