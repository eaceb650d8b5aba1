#include "core/redirect.h"

namespace stowly {

bool is_redirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

Result<FetchHop> follow_redirect(const FetchHop& from, int status, std::string_view location,
                                 std::string_view original_url, const std::vector<AllowedSite>& sites) {
    if (from.redirects >= MAX_REDIRECTS) return fail("fetch: " + std::string(original_url) + ": too many redirects");
    Result<CheckedUrl> checked = check_fetch_url(location, sites);
    TRY(checked);
    FetchHop next = from;
    next.url = checked.value();
    next.redirects = from.redirects + 1;
    if (status == 303 || ((status == 301 || status == 302) && from.method == "POST")) {
        next.method = "GET";
        next.send_body = false;
    }
    return next;
}

Result<FetchResponse> follow_redirects(const FetchRequest& request, const std::vector<AllowedSite>& sites,
                                       const SendHop& send) {
    Result<CheckedUrl> url = check_fetch_url(request.url, sites);
    TRY(url);
    FetchHop hop{url.value(), request.method, request.has_body};
    for (;;) {
        Result<HopAnswer> answer = send(hop);
        TRY(answer);
        if (!answer->redirect_to) return std::move(answer->response);
        Result<FetchHop> followed =
            follow_redirect(hop, answer->response.status, *answer->redirect_to, request.url, sites);
        TRY(followed);
        hop = followed.value();
    }
}

}  // namespace stowly
