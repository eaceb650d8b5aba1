#pragma once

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
};

bool is_redirect(int status);

// The hop a redirect answer leads to. `location` is the answer's Location already resolved
// against the current address; it must pass the allow-list like the first address did.
// 303, and 301/302 after a POST, go on as a GET without the body, as browsers do.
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

// Performs `request`: checks its address against the allow-list, sends it, and follows each
// redirect while it stays on the allowed sites, at most MAX_REDIRECTS times.
Result<FetchResponse> follow_redirects(const FetchRequest& request, const std::vector<AllowedSite>& sites,
                                       const SendHop& send);

}  // namespace stowly
