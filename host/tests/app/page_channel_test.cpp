// What the host sends the page, and which addresses are the page's own. The page's side of the
// messages is in host/tests/windows/bridge_script.test.mjs.
#include <gtest/gtest.h>

#include "app/page_channel.h"

using namespace stowly;

namespace {

TEST(BridgeMessages, AnswersCarryTheRequestIdAndAValueOrAnError) {
    EXPECT_EQ(answer_message(41, Json{{"dirs", {"Steam"}}, {"files", Json::array()}}).dump(),
              R"({"id":41,"value":{"dirs":["Steam"],"files":[]}})");
    EXPECT_EQ(answer_message(42, Json(nullptr)).dump(), R"({"id":42,"value":null})");
    EXPECT_EQ(answer_message(43, fail("Command List_Dir not found")).dump(),
              R"({"id":43,"error":"Command List_Dir not found"})");
}

TEST(BridgeMessages, EventsCarryTheirNameAndPayload) {
    EXPECT_EQ(event_message("scan-line", "Steam: 3 games").dump(),
              R"({"event":"scan-line","payload":"Steam: 3 games"})");
}

TEST(BridgeMessages, EventScriptsCallTheBridgesEmitWithTheirNameAndPayload) {
    EXPECT_EQ(event_script("scan-done", Json{{"games", 3}}),
              R"(window.__stowlyEmit && window.__stowlyEmit("scan-done",{"games":3}))");
    // A file name that is not UTF-8 still reaches the page, its bad byte replaced.
    EXPECT_EQ(page_text(Json("caf\xE9")), "\"caf\xEF\xBF\xBD\"");
}

TEST(BridgeMessages, OnlyTheAppsOwnOriginCounts) {
    const PageAddress address{"https://stowly.localhost/", "https://stowly.localhost/index.html"};
    struct Case {
        const char* uri;
        bool own;
    } cases[] = {
        {"https://stowly.localhost/index.html", true},
        {"https://stowly.localhost/index.html#shelf", true},
        {"https://stowly.localhost/", true},
        {"https://stowly.localhost", false},
        {"https://stowly.localhost.evil.example/index.html", false},
        {"https://stowly.localhost:8443/index.html", false},
        {"http://stowly.localhost/index.html", false},
        {"https://evil.example/https://stowly.localhost/", false},
        {"about:blank", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_app_uri(address, c.uri), c.own) << c.uri;
}

}  // namespace
