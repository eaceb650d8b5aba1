/*
 * Checks how a redirect's location becomes a full URL and whether that URL may then be fetched.
 * The two steps are separate: resolve_redirect is expected to return a plain http address
 * unchanged, so refusing it falls to check_fetch_url. A redirect therefore has to be resolved
 * first and checked afterwards.
 */
#include <gtest/gtest.h>

#include "core/config.h"
#include "window/windows/redirect.h"

using namespace stowly;

namespace {

TEST(Redirect, ResolvesEveryFormOfLocation) {
    const CheckedUrl base{"store.steampowered.com", 443, "/api/appdetails/?appids=440"};
    struct Case {
        const char* location;
        const char* expected;
    } cases[] = {
        {"https://steamcommunity.com/app/440", "https://steamcommunity.com/app/440"},
        {"http://store.steampowered.com/", "http://store.steampowered.com/"},
        {"//www.wikidata.org/w/api.php", "https://www.wikidata.org/w/api.php"},
        {"/app/440/?l=english", "https://store.steampowered.com/app/440/?l=english"},
        {"details?x=1", "https://store.steampowered.com/api/appdetails/details?x=1"},
        {"../other", "https://store.steampowered.com/api/appdetails/../other"},
        {"?page=2", "https://store.steampowered.com/api/appdetails/?page=2"},
    };
    // A relative location replaces what follows the last slash of the base path, and the old query
    // goes with it. "../other" is joined as it stands, without folding the dots.
    for (const Case& c : cases) EXPECT_EQ(win::resolve_redirect(base, c.location), c.expected) << c.location;
}

TEST(Redirect, OffTheListOrOffHttpsIsRefusedAfterResolving) {
    const CheckedUrl base{"store.steampowered.com", 443, "/app/440"};
    const std::vector<AllowedSite> sites = default_fetch_sites();
    for (const char* location : {"http://store.steampowered.com/app/440", "//evil.example/x", "https://evil.example/",
                                 "https://store.steampowered.com.evil.example/", "javascript:alert(1)"}) {
        Result<CheckedUrl> checked = check_fetch_url(win::resolve_redirect(base, location), sites);
        EXPECT_FALSE(checked.ok()) << location;
    }
    // A good location from the same base passes, so the refusals above come from the locations
    // themselves.
    EXPECT_TRUE(check_fetch_url(win::resolve_redirect(base, "/app/570"), sites).ok());
}

}  // namespace
