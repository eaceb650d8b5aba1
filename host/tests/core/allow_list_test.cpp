#include <gtest/gtest.h>

#include "core/allow_list.h"
#include "core/config.h"
#include "core/redirect.h"

using namespace stowly;

TEST(AllowList, AcceptsOnlyHttpsOnTheConfiguredHostsAndPorts) {
    const std::vector<AllowedSite> sites = {{"store.example", 443}, {"localhost", 8443}};
    struct Case {
        const char* url;
        const char* rebuilt;  // nullptr: refused
    } cases[] = {
        {"https://store.example/api/appdetails?appids=10", "https://store.example/api/appdetails?appids=10"},
        {"HTTPS://Store.Example/x", "https://store.example/x"},
        {"https://store.example", "https://store.example/"},
        {"https://store.example?q=1", "https://store.example/?q=1"},
        {"https://store.example:443/x#frag", "https://store.example/x"},
        {"https://store.example./x", "https://store.example/x"},
        {"https://localhost:8443/x", "https://localhost:8443/x"},
        {"http://store.example/x", nullptr},
        {"ftp://store.example/x", nullptr},
        {"//store.example/x", nullptr},
        {"https://other.example/x", nullptr},
        {"https://store.example.evil.test/x", nullptr},
        {"https://evilstore.example/x", nullptr},
        {"https://xstore.example/x", nullptr},
        {"https://store.exampl/x", nullptr},
        {"https://store.example:8443/x", nullptr},
        {"https://store.example:/x", nullptr},
        {"https://store.example:99999/x", nullptr},
        {"https://localhost/x", nullptr},
        {"https://localhost:8444/x", nullptr},
        {"https://store.example@evil.test/x", nullptr},
        {"https://evil.test@store.example/x", nullptr},
        {"https://user:pw@store.example/x", nullptr},
        {"https://store.example%2eevil.test/x", nullptr},
        {"https://store.example\\@evil.test/x", nullptr},
        {"https://store.example /x", nullptr},
        {"https://[::1]:8443/x", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Result<CheckedUrl> result = check_fetch_url(c.url, sites);
        if (!c.rebuilt) {
            ASSERT_FALSE(result.ok()) << result->text();
            EXPECT_EQ(result.error().rfind("fetch refused: ", 0), 0u) << result.error();
            continue;
        }
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result->text(), c.rebuilt);
    }
}

TEST(AllowList, DefaultsAreTheThreeLookupSites) {
    auto sites = default_fetch_sites();
    EXPECT_TRUE(check_fetch_url("https://store.steampowered.com/api/appdetails?appids=1", sites).ok());
    EXPECT_TRUE(check_fetch_url("https://steamcommunity.com/actions/SearchApps/portal", sites).ok());
    EXPECT_TRUE(check_fetch_url("https://www.wikidata.org/w/api.php", sites).ok());
    EXPECT_FALSE(check_fetch_url("https://wikidata.org/w/api.php", sites).ok());
    EXPECT_FALSE(check_fetch_url("https://cdn.example/x", sites).ok());
}

TEST(AllowList, ParsesConfiguredSites) {
    auto sites = parse_sites("Store.Example,localhost:8443,,");
    ASSERT_TRUE(sites.ok()) << sites.error();
    ASSERT_EQ(sites->size(), 2u);
    EXPECT_EQ((*sites)[0].host, "store.example");
    EXPECT_EQ((*sites)[0].port, 443);
    EXPECT_EQ((*sites)[1].port, 8443);
    for (const char* bad : {"a b", "host:0", "host:x", "user@host"}) EXPECT_FALSE(parse_sites(bad).ok()) << bad;
}

TEST(Redirects, StayOnTheListChangeMethodLikeBrowsersAndStopAfterFive) {
    const std::vector<AllowedSite> sites = {{"store.example", 443}};
    const FetchHop post{*check_fetch_url("https://store.example/form", sites), "POST", true};
    struct Case {
        int status;
        const char* method;
        bool send_body;
    } cases[] = {
        {301, "GET", false}, {302, "GET", false}, {303, "GET", false}, {307, "POST", true}, {308, "POST", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_TRUE(is_redirect(c.status));
        Result<FetchHop> next =
            follow_redirect(post, c.status, "https://store.example/next", "https://store.example/form", sites);
        ASSERT_TRUE(next.ok()) << next.error();
        EXPECT_EQ(next->url.text(), "https://store.example/next");
        EXPECT_EQ(next->method, c.method);
        EXPECT_EQ(next->send_body, c.send_body);
        EXPECT_EQ(next->redirects, 1);
    }
    FetchHop head = post;
    head.method = "HEAD";
    head.send_body = false;
    for (int status : {301, 302, 303, 307, 308}) {
        Result<FetchHop> next =
            follow_redirect(head, status, "https://store.example/next", "https://store.example/a", sites);
        ASSERT_TRUE(next.ok()) << next.error();
        EXPECT_EQ(next->method, "HEAD") << status;
    }
    for (int status : {200, 304, 404}) EXPECT_FALSE(is_redirect(status)) << status;

    const FetchHop get{*check_fetch_url("https://store.example/a", sites), "GET", false};
    EXPECT_EQ(follow_redirect(get, 302, "https://elsewhere.example/", "https://store.example/a", sites)
                  .error()
                  .rfind("fetch refused: ", 0),
              0u);
    EXPECT_FALSE(follow_redirect(get, 302, "http://store.example/a", "https://store.example/a", sites).ok());

    FetchHop hop = get;
    for (int i = 0; i < MAX_REDIRECTS; ++i)
        hop = *follow_redirect(hop, 302, "https://store.example/loop", "https://store.example/a", sites);
    Result<FetchHop> sixth = follow_redirect(hop, 302, "https://store.example/loop", "https://store.example/a", sites);
    ASSERT_FALSE(sixth.ok());
    EXPECT_EQ(sixth.error(), "fetch: https://store.example/a: too many redirects");
}
