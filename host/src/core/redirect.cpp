#include "core/redirect.h"

namespace stowly {

namespace {

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

constexpr std::string_view REFUSED_HEADERS[] = {
    "host", "content-length", "transfer-encoding", "connection", "keep-alive", "te", "trailer", "upgrade", "expect"};

}  // namespace

Result<Unit> check_fetch_request(const FetchRequest& request) {
    if (request.method != "GET" && request.method != "HEAD")
        return fail("fetch: the method " + request.method + " is refused; only GET and HEAD requests are made");
    if (request.has_body) return fail("fetch: a GET or HEAD request carries no body");
    for (const auto& [name, value] : request.headers) {
        std::string lower = ascii_lower(name);
        bool refused = lower.starts_with("proxy-");
        for (std::string_view header : REFUSED_HEADERS) refused = refused || lower == header;
        if (refused) return fail("fetch: the header " + name + " is set by the host itself and may not be sent");
    }
    return Unit{};
}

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
    if ((status == 303 && from.method != "HEAD") || ((status == 301 || status == 302) && from.method == "POST")) {
        next.method = "GET";
        next.send_body = false;
    }
    return next;
}

Result<FetchResponse> follow_redirects(const FetchRequest& request, const std::vector<AllowedSite>& sites,
                                       const SendHop& send, std::chrono::milliseconds deadline) {
    TRY(check_fetch_request(request));
    Result<CheckedUrl> url = check_fetch_url(request.url, sites);
    TRY(url);
    FetchHop hop{url.value(), request.method, request.has_body};
    hop.deadline = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        if (std::chrono::steady_clock::now() >= hop.deadline) return fail(deadline_text(request.url, deadline));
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
