// The host's side of the Windows bridge protocol; bridge_script.test.mjs holds the page's side
// of the same messages.
#include <gtest/gtest.h>

#include "platform/windows/bridge_messages.h"

using namespace stowly;

namespace {

TEST(BridgeMessages, AnswersCarryTheRequestIdAndAValueOrAnError) {
    EXPECT_EQ(win::answer_message(41, Json{{"dirs", {"Steam"}}, {"files", Json::array()}}).dump(),
              R"({"id":41,"value":{"dirs":["Steam"],"files":[]}})");
    EXPECT_EQ(win::answer_message(42, Json(nullptr)).dump(), R"({"id":42,"value":null})");
    EXPECT_EQ(win::answer_message(43, fail("Command List_Dir not found")).dump(),
              R"({"id":43,"error":"Command List_Dir not found"})");
}

TEST(BridgeMessages, EventsCarryTheirNameAndPayload) {
    EXPECT_EQ(win::event_message("scan-line", "Steam: 3 games").dump(),
              R"({"event":"scan-line","payload":"Steam: 3 games"})");
}

TEST(BridgeMessages, OnlyTheAppsOwnOriginCounts) {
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
    for (const Case& c : cases) EXPECT_EQ(win::is_app_uri(c.uri), c.own) << c.uri;
}

}  // namespace
