#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "app/bridge_router.h"
#include "test_executor.h"

using namespace stowly;
using stowly::testing::TestUi;

namespace {

// A bridge with one command, a folder dialog that answers at once and a recording fetch.
struct Bridge {
    std::shared_ptr<TestUi> ui = std::make_shared<TestUi>();
    WorkerPool pool;
    Dispatcher dispatcher{{{"echo", RunsOn::UiThread,
                            [](const Args& args) -> Result<Job> {
                                auto text = args.text("text");
                                if (!text) return std::move(text).take_error();
                                return Job([t = text.value()]() -> Result<Json> { return Json(t); });
                            }}},
                          ui,
                          pool};
    std::atomic<int> fetches{0};
    std::thread::id fetched_on;
    BridgeServices services;

    Bridge() {
        services.dispatcher = &dispatcher;
        services.pool = &pool;
        services.post_to_ui = [this](Task t) { ui->post(std::move(t)); };
        services.pick_folder = [](const std::string& title, Reply answer) { answer(Json("picked for " + title)); };
        services.http = [this](const FetchRequest& request) -> Result<FetchResponse> {
            ++fetches;
            fetched_on = std::this_thread::get_id();
            return FetchResponse{200, {{"x-method", request.method}}, request.body};
        };
        services.sites = {{"lookup.test", 443}};
    }

    // Every message gets exactly one answer; returns it.
    Result<Json> send(const Json& message) {
        int answers = 0;
        std::optional<Result<Json>> answer;
        handle_bridge_message(message, services, [&](Result<Json> r) {
            ++answers;
            answer = std::move(r);
        });
        EXPECT_TRUE(ui->drain_until([&] { return answers > 0; }));
        EXPECT_FALSE(ui->drain_until([&] { return answers > 1; }, std::chrono::milliseconds(50)));
        return answer ? std::move(*answer) : Result<Json>(fail("no answer"));
    }
};

}  // namespace

TEST(BridgeRouter, AnswersMalformedMessagesWithAnErrorInsteadOfThrowing) {
    Bridge bridge;
    for (const char* text : {R"(null)", R"([])", R"({})", R"({"op": 5})", R"({"op": "invoke"})",
                             R"({"op": "invoke", "name": ["echo"]})", R"({"op": "pickFolder", "title": 12})",
                             R"({"op": "fetch"})", R"({"op": "fetch", "url": 3})", R"({"op": "teleport"})"}) {
        Result<Json> answer = bridge.send(Json::parse(text));
        EXPECT_FALSE(answer.ok()) << text;
    }
}

TEST(BridgeRouter, RoutesInvokeAndThePickerToTheirHandlers) {
    Bridge bridge;
    Result<Json> echoed = bridge.send({{"op", "invoke"}, {"name", "echo"}, {"args", {{"text", "hi"}}}});
    ASSERT_TRUE(echoed.ok()) << echoed.error();
    EXPECT_EQ(echoed.value(), "hi");
    Result<Json> missing = bridge.send({{"op", "invoke"}, {"name", "echo"}});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "invalid args `text` for command `echo`: command echo missing required key text");
    Result<Json> picked = bridge.send({{"op", "pickFolder"}, {"title", "Pick a drive or a game folder"}});
    ASSERT_TRUE(picked.ok());
    EXPECT_EQ(picked.value(), "picked for Pick a drive or a game folder");
}

TEST(BridgeRouter, FetchesAllowedAddressesOnAWorkerAndRefusesOthersWithoutTrying) {
    Bridge bridge;
    Result<Json> refused = bridge.send({{"op", "fetch"}, {"url", "https://elsewhere.test/x"}});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().rfind("fetch refused: ", 0), 0u);
    EXPECT_EQ(bridge.fetches, 0);

    Result<Json> fetched = bridge.send({{"op", "fetch"},
                                        {"url", "https://lookup.test/api"},
                                        {"method", "HEAD"},
                                        {"body", nullptr},
                                        {"headers", {{"A", "b"}}}});
    ASSERT_TRUE(fetched.ok()) << fetched.error();
    EXPECT_EQ(fetched.value()["status"], 200);
    EXPECT_EQ(fetched.value()["headers"]["x-method"], "HEAD");
    EXPECT_EQ(bridge.fetches, 1);
    EXPECT_NE(bridge.fetched_on, std::this_thread::get_id()) << "the request must not hold the UI thread";
}

TEST(BridgeRouter, FetchMethodsBodiesAndHopHeadersAreRefusedWithoutTrying) {
    Bridge bridge;
    struct Case {
        Json message;
        std::string error;
    } cases[] = {
        {{{"method", "POST"}}, "fetch: the method POST is refused; only GET and HEAD requests are made"},
        {{{"method", "OPTIONS"}}, "fetch: the method OPTIONS is refused; only GET and HEAD requests are made"},
        {{{"body", "q=1"}}, "fetch: a GET or HEAD request carries no body"},
        {{{"headers", {{"Host", "elsewhere.test"}}}},
         "fetch: the header Host is set by the host itself and may not be sent"},
        {{{"headers", {{"transfer-encoding", "chunked"}}}},
         "fetch: the header transfer-encoding is set by the host itself and may not be sent"},
        {{{"headers", {{"Content-Length", "0"}}}},
         "fetch: the header Content-Length is set by the host itself and may not be sent"},
    };
    for (Case& c : cases) {
        c.message["op"] = "fetch";
        c.message["url"] = "https://lookup.test/api";
        Result<Json> answer = bridge.send(c.message);
        ASSERT_FALSE(answer.ok()) << c.message.dump();
        EXPECT_EQ(answer.error(), c.error);
    }
    EXPECT_EQ(bridge.fetches, 0);
}

TEST(BridgeRouter, FetchHeadersWithControlCharactersAreRefusedWithoutTrying) {
    Bridge bridge;
    struct Case {
        std::string name, value;
        bool sent;
    } cases[] = {
        {"User-Agent", "Stowly/1.0.0 (game info lookup)", true},
        {"Accept", "application/json, text/plain; q=0.5", true},
        {"X-A", "b\r\nHost: elsewhere.test", false},
        {"X-A", "line\nbreak", false},
        {"X-A", std::string("nul\0byte", 8), false},
        {"X-A", "tab\there", false},
        {"X-A", "delete\x7f", false},
        {"X-A\r\nHost", "elsewhere.test", false},
    };
    for (const Case& c : cases) {
        int before = bridge.fetches;
        Result<Json> answer =
            bridge.send({{"op", "fetch"}, {"url", "https://lookup.test/api"}, {"headers", {{c.name, c.value}}}});
        EXPECT_EQ(answer.ok(), c.sent) << Json(c.name).dump() << ": " << Json(c.value).dump();
        EXPECT_EQ(bridge.fetches - before, c.sent ? 1 : 0) << Json(c.value).dump();
        if (!c.sent) {
            EXPECT_EQ(answer.error(), "fetch: the header " + Json(c.name).dump() + " holds a control character");
        }
    }
}
