#include "core/redirect.h"

namespace stowly {

bool is_redirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

Result<FetchHop> follow_redirect(const FetchHop& from, int status, std::string_view location,
                                 std::string_view original_url, const std::vector<AllowedSite>& sites) {
    if (from.redirects >= MAX_REDIRECTS) return fail("fetch: " + std::string(original_url) + ": too many redirects");
    Result<CheckedUrl> checked = check_fetch_url(location, sites);
    if (!checked) return std::move(checked).take_error();
    FetchHop next = from;
    next.url = checked.value();
    next.redirects = from.redirects + 1;
    if (status == 303 || ((status == 301 || status == 302) && from.method == "POST")) {
        next.method = "GET";
        next.send_body = false;
    }
    return next;
}

}  // namespace stowly
