// The shell against a platform that notes every hook it is asked for: the order of start-up
// and shutdown, failures on the way, the remembered state and the reveal fallback.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "fake_shell_window.h"
#include "stand_ins.h"

using namespace stowly;
using namespace std::chrono_literals;
using stowly::testing::FakeWindow;
using stowly::testing::Gate;
using stowly::testing::Journal;
using stowly::testing::Shell;
using stowly::testing::TestUi;
namespace fs = std::filesystem;

TEST(AppShell, StartsWindowCommandsViewBridgePageStateInThatOrder) {
    struct Case {
        const char* name;
        bool view_later;  // the runtime makes the view inside the event loop
        const char* remembered;
        Journal at_start;
        Journal once_ready;  // after the view and then the bridge are ready
    } cases[] = {
        {"first run, view at once",
         false,
         "",
         {"create_window", "commands", "create_view", "add_bridge", "load_page"},
         {}},
        {"remembered visible, view at once",
         false,
         R"({"main": {"width": 1000, "height": 700, "visible": true}})",
         {"create_window", "commands", "create_view", "add_bridge", "load_page", "apply_state(1000x700)", "show(take)"},
         {}},
        {"remembered visible, view later",
         true,
         R"({"main": {"width": 1000, "height": 700, "visible": true}})",
         {"create_window", "commands", "create_view", "apply_state(1000x700)", "show(take)"},
         {"add_bridge", "load_page"}},
        // A size below the minimum (an older version's, or the file edited) comes back at the minimum.
        {"remembered hidden and too small, view later",
         true,
         R"({"main": {"width": 500, "height": 350}})",
         {"create_window", "commands", "create_view", "apply_state(900x600)"},
         {"add_bridge", "load_page"}},
        {"broken file, view later",
         true,
         R"({"main": {"width": )",
         {"create_window", "commands", "create_view"},
         {"add_bridge", "load_page"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell shell;
        shell.window.hold_view = c.view_later;
        shell.window.hold_bridge = c.view_later;
        if (*c.remembered) shell.remember(c.remembered);
        ASSERT_TRUE(shell.shell->start().ok());
        EXPECT_EQ(shell.window.journal, c.at_start);
        if (!c.view_later) continue;
        shell.window.journal.clear();
        shell.window.view_ready(Unit{});
        EXPECT_EQ(shell.window.journal, Journal{"add_bridge"}) << "the page waits for its bridge";
        shell.window.bridge_ready(Unit{});
        EXPECT_EQ(shell.window.journal, c.once_ready);
    }
}

TEST(AppShell, AFailureOnTheWayEndsTheProgramWithTheFirstReason) {
    struct Case {
        const char* name;
        std::function<void(FakeWindow&)> arrange;
        // Runs inside the event loop: the runtime's later answers.
        std::function<void(FakeWindow&)> later;
        const char* failure;
        Journal journal;
    } cases[] = {
        {"no display",
         [](FakeWindow& w) { w.window_fails = "cannot open the display"; },
         nullptr,
         "cannot open the display",
         {"create_window"}},
        {"the runtime refuses at once",
         [](FakeWindow& w) { w.view_refused = "cannot start the web view: denied"; },
         nullptr,
         "cannot start the web view: denied",
         {"create_window", "commands", "create_view", "destroy"}},
        {"the view fails later",
         [](FakeWindow& w) { w.hold_view = true; },
         [](FakeWindow& w) { w.view_ready(fail("cannot create the web view: E_FAIL")); },
         "cannot create the web view: E_FAIL",
         {"create_window", "commands", "create_view", "run_loop", "destroy"}},
        {"the bridge fails later",
         [](FakeWindow& w) {
             w.hold_view = true;
             w.hold_bridge = true;
         },
         [](FakeWindow& w) {
             w.view_ready(Unit{});
             w.bridge_ready(fail("cannot give the page its bridge: E_FAIL"));
         },
         "cannot give the page its bridge: E_FAIL",
         {"create_window", "commands", "create_view", "run_loop", "add_bridge", "destroy"}},
        {"the page cannot load",
         [](FakeWindow& w) { w.page_fails = "cannot load the page: E_FAIL"; },
         nullptr,
         "cannot load the page: E_FAIL",
         {"create_window", "commands", "create_view", "add_bridge", "load_page", "destroy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell shell;
        c.arrange(shell.window);
        shell.window.loop = [&]() -> Result<int> {
            if (c.later) c.later(shell.window);
            // A second failure on the way out does not replace the first, nor end the window again.
            shell.shell->fail_with("a later failure");
            return 0;
        };
        Result<int> end = shell.shell->run();
        ASSERT_FALSE(end.ok());
        EXPECT_EQ(end.error(), c.failure);
        Journal journal = shell.window.journal;
        std::erase(journal, "release_view");
        EXPECT_EQ(journal, c.journal);
        EXPECT_FALSE(fs::exists(shell.state_file)) << "a failed start-up is not remembered";
    }
}

TEST(AppShell, AWindowClosedBeforeItsViewWasReadyEndsNormally) {
    struct Case {
        const char* name;
        bool view_before_close;  // the close comes while the bridge is being added
        std::function<void(FakeWindow&)> after_close;
    } cases[] = {
        {"the runtime gives up after the close", false,
         [](FakeWindow& w) { w.view_ready(fail("cannot create the web view: aborted")); }},
        {"the view arrives after the close", false, [](FakeWindow& w) { w.view_ready(Unit{}); }},
        {"the bridge arrives after the close", true, [](FakeWindow& w) { w.bridge_ready(Unit{}); }},
        {"the bridge fails after the close", true,
         [](FakeWindow& w) { w.bridge_ready(fail("cannot give the page its bridge")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell shell;
        shell.window.hold_view = true;
        shell.window.hold_bridge = true;
        shell.window.loop = [&]() -> Result<int> {
            if (c.view_before_close) shell.window.view_ready(Unit{});
            shell.close();
            c.after_close(shell.window);
            return 0;
        };
        Result<int> end = shell.shell->run();
        ASSERT_TRUE(end.ok()) << end.error();
        EXPECT_EQ(end.value(), 0);
        EXPECT_FALSE(shell.window.has("load_page"));
        EXPECT_FALSE(shell.window.has("destroy"));
        EXPECT_TRUE(shell.window.has("release_view"));
        EXPECT_NE(shell.remembered().find(R"("visible": false)"), std::string::npos) << shell.remembered();
    }
}

TEST(AppShell, ClosingSavesTheStateThenLetsTheViewGoAndNothingReachesTheWindowAfter) {
    Shell shell(1ms);
    shell.remember(R"({"other": {"width": 1, "height": 2}})");
    ASSERT_TRUE(shell.shell->start().ok());
    shell.window.show(Focus::Take);
    shell.window.journal.clear();
    shell.shell->on_close();
    EXPECT_TRUE(fs::exists(shell.state_file));
    shell.shell->on_window_gone();
    EXPECT_EQ(shell.window.journal, Journal{"release_view"});

    Json saved = Json::parse(shell.remembered(), nullptr, false);
    EXPECT_EQ(saved["main"]["width"], 1000);
    EXPECT_EQ(saved["main"]["height"], 700);
    EXPECT_EQ(saved["main"]["x"], 5);
    EXPECT_EQ(saved["main"]["visible"], true);
    EXPECT_EQ(saved["other"]["height"], 2) << "other windows' entries are kept";

    // Late events and answers, a reveal and a second close find the window gone.
    shell.window.visible = false;
    shell.shell->emit("scan-line", "late");
    shell.shell->on_close();
    shell.shell->on_window_gone();
    shell.ui->drain_until([] { return false; }, 100ms);
    EXPECT_TRUE(shell.window.sent.empty());
    EXPECT_EQ(shell.window.journal, Journal{"release_view"});
}

TEST(AppShell, ShowsAWindowStillHiddenAfterTheDelayWithoutTakingTheFocus) {
    Shell hidden(20ms);
    ASSERT_TRUE(hidden.shell->start().ok());
    ASSERT_TRUE(hidden.ui->drain_until([&] { return hidden.window.visible; }));
    EXPECT_EQ(hidden.window.journal.back(), "show(leave)");

    Shell shown_by_its_page(20ms);
    shown_by_its_page.window.visible = true;
    ASSERT_TRUE(shown_by_its_page.shell->start().ok());
    shown_by_its_page.ui->drain_until([] { return false; }, 200ms);
    EXPECT_FALSE(shown_by_its_page.window.has("show(leave)")) << "a window the page showed is left as it is";
}

// The window may close before the delay is over; nothing may touch the window afterwards.
TEST(AppShell, TheRevealEndsWithItsWindowAndItsShell) {
    struct Case {
        const char* name;
        std::chrono::milliseconds reveal_after;
        bool posted_first;  // the reveal is already waiting on the UI thread when the end comes
        bool shell_goes;    // the shell goes, rather than only the window
    } cases[] = {
        {"the shell goes before the delay", 50ms, false, true},
        {"the shell goes with the reveal posted", 1ms, true, true},
        {"the window goes before the delay", 50ms, false, false},
        {"the window goes with the reveal posted", 1ms, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell shell(c.reveal_after);
        ASSERT_TRUE(shell.shell->start().ok());
        if (c.posted_first) std::this_thread::sleep_for(100ms);
        if (c.shell_goes)
            shell.shell.reset();
        else
            shell.close();
        std::this_thread::sleep_for(150ms);
        shell.ui->drain_until([] { return false; }, 100ms);
        EXPECT_FALSE(shell.window.visible);
    }
}

TEST(AppShell, AJobStillRunningWhenTheShellGoesTouchesNothingOfItsAfterwards) {
    struct Case {
        const char* name;
        Transport transport;
        // Like a scan, it emits a line after the close before it answers; like measure_dir, it
        // holds nothing of the shell's and only answers.
        bool emits;
        // It ends while the closing shell waits for it, rather than after the shell is gone.
        bool ends_while_waited_for;
    } cases[] = {
        {"replies, an answer after the shell", Transport::Replies, false, false},
        {"messages, an answer after the shell", Transport::Messages, false, false},
        {"replies, an event and an answer after the shell", Transport::Replies, true, false},
        {"messages, an event and an answer after the shell", Transport::Messages, true, false},
        {"replies, the shell waits for the job", Transport::Replies, true, true},
        {"messages, the shell waits for the job", Transport::Messages, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto gate = std::make_shared<Gate>();
        auto ended = std::make_shared<std::atomic<bool>>(false);
        auto answered = std::make_shared<std::atomic<bool>>(false);
        auto shell = std::make_unique<Shell>(1h, c.transport, false, c.ends_while_waited_for ? 10s : 0ms);
        shell->setup.commands = [gate, ended, emits = c.emits](std::shared_ptr<EventSink> events, WindowControl*) {
            if (!emits) events.reset();
            return std::vector<Command>{{"slow", RunsOn::Worker, [gate, ended, events](const Args&) -> Result<Job> {
                                             return Job([gate, ended, events]() -> Result<Json> {
                                                 gate->pass();
                                                 if (events) events->emit("scan-line", Json("after the close"));
                                                 *ended = true;
                                                 return Json("too late");
                                             });
                                         }}};
        };
        ASSERT_TRUE(shell->shell->start().ok());
        shell->shell->receive("app://own/index.html", R"({"op": "invoke", "name": "slow", "id": 1})",
                              [answered](Result<Json>) { *answered = true; });
        ASSERT_TRUE(gate->someone_waits(10s));

        shell->close();
        std::weak_ptr<TestUi> ui = shell->ui;
        std::thread late;
        if (c.ends_while_waited_for)
            late = std::thread([gate] {
                std::this_thread::sleep_for(50ms);
                gate->open();
            });
        // The shell, its window, the UI executor as the test held it and the window's state
        // folder all go now.
        shell.reset();
        const bool ended_with_the_shell = *ended;
        if (late.joinable()) late.join();
        EXPECT_EQ(ended_with_the_shell, c.ends_while_waited_for)
            << "the closing shell waits for the job, within its limit";
        gate->open();
        EXPECT_TRUE(stowly::testing::within(10s, [&] { return ui.expired(); }))
            << "the job lets the UI executor go once it has answered";
        EXPECT_TRUE(ended->load());
        EXPECT_FALSE(answered->load()) << "a late answer is dropped, never handed to the gone page";
    }
}
