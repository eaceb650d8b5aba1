/*
 * Checks that a URL passes the fetch check only when its scheme, host and port fit a listed site,
 * and that site lists are read from text correctly. The list is an argument of each
 * check_fetch_url call, so a test brings its own: a fixed one or the defaults. An accepted URL is
 * compared in its rebuilt form, not as it was typed.
 */
#include <gtest/gtest.h>

#include "core/allow_list.h"
#include "core/config.h"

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
            // A match at position 0 makes this a prefix test, so the reason after the prefix may
            // vary from case to case.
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
    // Empty items between or after commas are passed over, and a site without a port gets 443.
    auto sites = parse_sites("Store.Example,localhost:8443,,");
    ASSERT_TRUE(sites.ok()) << sites.error();
    ASSERT_EQ(sites->size(), 2u);
    EXPECT_EQ((*sites)[0].host, "store.example");
    EXPECT_EQ((*sites)[0].port, 443);
    EXPECT_EQ((*sites)[1].port, 8443);
    for (const char* bad : {"a b", "host:0", "host:x", "user@host"}) EXPECT_FALSE(parse_sites(bad).ok()) << bad;
}
