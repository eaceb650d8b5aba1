#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "core/redirect.h"

using namespace stowly;

namespace {

// A web of pages on one allowed site: each path answers a final body or a redirect. Every hop
// sent is noted, so a test sees what reached the "network".
struct Web {
    std::map<std::string, HopAnswer> pages;
    std::vector<FetchHop> sent;

    SendHop sender() {
        return [this](const FetchHop& hop) -> Result<HopAnswer> {
            sent.push_back(hop);
            auto page = pages.find(hop.url.path_and_query);
            if (page == pages.end()) return fail("fetch: " + hop.url.text() + ": no answer");
            return page->second;
        };
    }
    void redirect(std::string from, int status, std::string to) {
        pages[std::move(from)] = HopAnswer{FetchResponse{status, {}, ""}, std::move(to)};
    }
};

const std::vector<AllowedSite> SITES = {{"store.example", 443}};

FetchRequest request(std::string url, std::string method = "GET") {
    FetchRequest r;
    r.url = std::move(url);
    r.method = std::move(method);
    return r;
}

}  // namespace

TEST(RedirectLoop, FollowsRedirectsOnTheListAndAnswersTheLastPage) {
    Web web;
    web.redirect("/form", 303, "https://store.example/moved");
    web.redirect("/moved", 307, "https://store.example/final?x=1");
    web.pages["/final?x=1"] = HopAnswer{FetchResponse{200, {{"a", "b"}}, "done"}, std::nullopt};

    for (const char* method : {"GET", "HEAD"}) {
        web.sent.clear();
        Result<FetchResponse> response =
            follow_redirects(request("https://store.example/form", method), SITES, web.sender());
        ASSERT_TRUE(response.ok()) << response.error();
        EXPECT_EQ(response->status, 200);
        EXPECT_EQ(response->body, "done");
        ASSERT_EQ(web.sent.size(), 3u);
        for (std::size_t i : {0u, 1u, 2u}) {
            EXPECT_EQ(web.sent[i].method, method);
            EXPECT_FALSE(web.sent[i].send_body);
            EXPECT_EQ(web.sent[i].redirects, static_cast<int>(i));
        }
    }
}

TEST(RedirectLoop, OnlyGetAndHeadWithoutHopHeadersLeave) {
    struct Case {
        std::string method, header, error;  // an empty error: sent
    } cases[] = {
        {"GET", "Accept", ""},
        {"HEAD", "User-Agent", ""},
        {"GET", "X-Proxyish", ""},
        {"POST", "", "fetch: the method POST is refused; only GET and HEAD requests are made"},
        {"PUT", "", "fetch: the method PUT is refused; only GET and HEAD requests are made"},
        {"DELETE", "", "fetch: the method DELETE is refused; only GET and HEAD requests are made"},
        {"CONNECT", "", "fetch: the method CONNECT is refused; only GET and HEAD requests are made"},
        {"get", "", "fetch: the method get is refused; only GET and HEAD requests are made"},
        {"GET ", "", "fetch: the method GET  is refused; only GET and HEAD requests are made"},
        {"", "", "fetch: the method  is refused; only GET and HEAD requests are made"},
    };
    const char* refused_headers[] = {
        "Host",    "host",    "Content-Length", "Transfer-Encoding",   "Connection",      "Keep-Alive", "TE",
        "Trailer", "Upgrade", "Expect",         "Proxy-Authorization", "proxy-connection"};
    std::vector<Case> all(std::begin(cases), std::end(cases));
    for (const char* h : refused_headers)
        all.push_back(
            {"GET", h, std::string("fetch: the header ") + h + " is set by the host itself and may not be sent"});
    for (const Case& c : all) {
        SCOPED_TRACE(c.method + " " + c.header);
        Web web;
        web.pages["/x"] = HopAnswer{FetchResponse{200, {}, "x"}, std::nullopt};
        FetchRequest r = request("https://store.example/x", c.method);
        if (!c.header.empty()) r.headers[c.header] = "store.example";
        Result<FetchResponse> response = follow_redirects(r, SITES, web.sender());
        EXPECT_EQ(response.ok(), c.error.empty());
        if (!c.error.empty()) {
            EXPECT_EQ(response.error(), c.error);
        }
        EXPECT_EQ(web.sent.size(), c.error.empty() ? 1u : 0u);
    }
    FetchRequest with_body = request("https://store.example/x");
    with_body.body = "q=1", with_body.has_body = true;
    EXPECT_EQ(follow_redirects(with_body, SITES, Web().sender()).error(),
              "fetch: a GET or HEAD request carries no body");
}

TEST(RedirectLoop, RedirectsEndAtTheOverallDeadline) {
    // Each hop answers within any step's timeout, but the chain together takes longer than
    // the whole fetch may.
    Web web;
    for (int i = 0; i < 4; ++i)
        web.redirect("/" + std::to_string(i), 302, "https://store.example/" + std::to_string(i + 1));
    web.pages["/4"] = HopAnswer{FetchResponse{200, {}, "late"}, std::nullopt};
    std::vector<std::chrono::steady_clock::time_point> deadlines;
    SendHop slow = [&](const FetchHop& hop) {
        deadlines.push_back(hop.deadline);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return web.sender()(hop);
    };
    Result<FetchResponse> response =
        follow_redirects(request("https://store.example/0"), SITES, slow, std::chrono::milliseconds(400));
    ASSERT_FALSE(response.ok());
    EXPECT_EQ(response.error(), "fetch: https://store.example/0: no answer within 400 milliseconds; try again later");
    EXPECT_EQ(web.sent.size(), 3u);
    ASSERT_FALSE(deadlines.empty());
    for (auto d : deadlines) EXPECT_EQ(d, deadlines.front()) << "every hop shares the one deadline";
}

TEST(RedirectLoop, NothingLeavesForAnAddressOffTheList) {
    struct Case {
        const char* name;
        const char* first;
        const char* redirect;  // where /start leads
        std::size_t sent;      // hops that reached the network
        const char* error_start;
    } cases[] = {
        {"a refused first address", "https://elsewhere.example/", nullptr, 0, "fetch refused: "},
        {"plain http first", "http://store.example/start", nullptr, 0, "fetch refused: "},
        {"a redirect off the site", "https://store.example/start", "https://elsewhere.example/x", 1, "fetch refused: "},
        {"a redirect to http", "https://store.example/start", "http://store.example/x", 1, "fetch refused: "},
        {"a failing hop", "https://store.example/missing", nullptr, 1,
         "fetch: https://store.example/missing: no answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Web web;
        if (c.redirect) web.redirect("/start", 302, c.redirect);
        Result<FetchResponse> response = follow_redirects(request(c.first), SITES, web.sender());
        ASSERT_FALSE(response.ok());
        EXPECT_EQ(response.error().rfind(c.error_start, 0), 0u) << response.error();
        EXPECT_EQ(web.sent.size(), c.sent);
    }
}

TEST(RedirectLoop, StopsAfterFiveRedirects) {
    Web web;
    web.redirect("/loop", 302, "https://store.example/loop");
    Result<FetchResponse> response = follow_redirects(request("https://store.example/loop"), SITES, web.sender());
    ASSERT_FALSE(response.ok());
    EXPECT_EQ(response.error(), "fetch: https://store.example/loop: too many redirects");
    EXPECT_EQ(web.sent.size(), static_cast<std::size_t>(MAX_REDIRECTS + 1));
}
