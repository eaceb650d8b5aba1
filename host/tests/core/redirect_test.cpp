#include <gtest/gtest.h>

#include <map>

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
    if (r.method == "POST") {
        r.body = "form";
        r.has_body = true;
    }
    return r;
}

}  // namespace

TEST(RedirectLoop, FollowsRedirectsOnTheListAndAnswersTheLastPage) {
    Web web;
    web.redirect("/form", 303, "https://store.example/moved");
    web.redirect("/moved", 307, "https://store.example/final?x=1");
    web.pages["/final?x=1"] = HopAnswer{FetchResponse{200, {{"a", "b"}}, "done"}, std::nullopt};

    Result<FetchResponse> response =
        follow_redirects(request("https://store.example/form", "POST"), SITES, web.sender());
    ASSERT_TRUE(response.ok()) << response.error();
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, "done");
    ASSERT_EQ(web.sent.size(), 3u);
    // The 303 turns the POST into a GET without its body, which the 307 then keeps.
    EXPECT_EQ(web.sent[0].method, "POST");
    EXPECT_TRUE(web.sent[0].send_body);
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(web.sent[i].method, "GET");
        EXPECT_FALSE(web.sent[i].send_body);
        EXPECT_EQ(web.sent[i].redirects, static_cast<int>(i));
    }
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
