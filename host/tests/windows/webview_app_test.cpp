// The window and web view wired together, against the fake runtime: what the host asks of the
// web view, in which order, and how it answers the runtime's events.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

#include "../test_executor.h"
#include "fake_webview.h"
#include "temp_folder.h"
#include "window/windows/webview_app.h"

using namespace stowly;
using fake::Runtime;
using win::WebViewApp;

namespace {

// The full journal entry, address included, so a navigation anywhere else does not match it.
constexpr const char* NAVIGATE = "WebView.Navigate(https://stowly.localhost/index.html)";

// A small window and a single command, "ping", which answers "pong". Tests that need another page
// or other commands change the session's setup before they start the host.
AppSetup test_setup() {
    AppSetup setup;
    setup.window.width = 600;
    setup.window.height = 400;
    setup.window.min_width = 300;
    setup.window.min_height = 200;
    setup.commands = [](std::shared_ptr<EventSink>, WindowControl*) {
        // A command answers in two stages: the outer function takes the arguments and yields a
        // job, and the job produces the answer.
        return std::vector<Command>{{"ping", RunsOn::UiThread, [](const Args&) -> Result<Job> {
                                         return Job([] { return Result<Json>(Json("pong")); });
                                     }}};
    };
    return setup;
}

// Keeps the request for a controller pending until the test answers it, which opens a gap in which
// the window can be closed.
fake::Behaviour holding_the_controller() {
    fake::Behaviour behaviour;
    behaviour.hold_controller = true;
    return behaviour;
}

// The method is named as the journal writes it but without its arguments, for example
// "WebView.Navigate".
fake::Behaviour failing(std::string method) {
    fake::Behaviour behaviour;
    behaviour.failing.push_back(std::move(method));
    return behaviour;
}

fake::Behaviour environment_failing(HRESULT result) {
    fake::Behaviour behaviour;
    behaviour.environment = result;
    return behaviour;
}

// Runs this thread's messages until `done` holds, for at most `ms` milliseconds. Answers the
// quit status when the message loop came to its end instead.
std::optional<int> pump(const std::function<bool()>& done = {}, ULONGLONG ms = 5000) {
    // The deadline is read only between batches of messages. An empty result stands for both a
    // fulfilled condition and a timeout, so callers check the condition again afterwards.
    ULONGLONG until = GetTickCount64() + ms;
    MSG message{};
    while (GetTickCount64() < until) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // The quit message is taken off the queue here, so a later pump no longer sees it.
            if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done && done()) return std::nullopt;
        // Sleeps until a message arrives, but 20 ms at most, because the condition may be changed
        // by another thread that sends no message.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return std::nullopt;
}

// The host and the fake runtime for one test; the runtime outlives the host's use of it, and
// the end of the host's window is drained from the message queue before the next test.
class Session {
public:
    explicit Session(fake::Behaviour behaviour = {}, const std::string& remembered = "")
        : runtime(std::move(behaviour)) {
        // The remembered state has to be on disk before the host exists, or the host could find no
        // file. An empty string leaves the file out, as on a first run.
        if (!remembered.empty()) m_temp.write(L".window-state.json", remembered);
        app.emplace(m_setup, &Runtime::create_environment,
                    win::WebViewPlaces{m_temp.path() / L"webview", m_temp.path() / L".window-state.json"});
    }
    ~Session() {
        // The host goes first, while the runtime it talks to is still there. The drain that
        // follows also removes a quit message, which would end the next test's first pump at once.
        app.reset();
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }

    // Starts the host and runs its messages until the page is asked for.
    void start_until_navigate() {
        ASSERT_TRUE(app->start().ok());
        // A timeout is not reported by the pump, so the journal is asked again below, and its text
        // shows how far the start got.
        pump([&] { return runtime.journal.has(NAVIGATE); });
        ASSERT_TRUE(runtime.journal.has(NAVIGATE)) << runtime.journal.text();
    }

    // Runs messages until the host's loop ends, and answers what the program would end with.
    Result<int> run_to_end() {
        // The wait is the default five seconds; without a quit message by then this is a failure
        // of its own kind, told apart from the host's errors by its text.
        std::optional<int> status = pump();
        if (!status) return fail("the message loop did not end");
        return app->finish(*status);
    }

    // The order of the members matters: the host is declared last, so it is built after the setup,
    // the folder and the runtime it is given, and would be destroyed before them.
    AppSetup m_setup = test_setup();
    TempFolder m_temp;
    Runtime runtime;
    std::optional<WebViewApp> app;
};

TEST(WebViewWiring, TheViewIsSetUpBeforeThePageLoads) {
    Session session;
    session.start_until_navigate();
    const fake::Journal& journal = session.runtime.journal;
    int navigate = journal.find(NAVIGATE);
    // An entry may be only the beginning of what is journalled. The background colour is cut after
    // its opaque alpha, FF, because the rest depends on the user's theme.
    const char* before_navigate[] = {
        "WebView.AddScriptToExecuteOnDocumentCreated(bridge)",
        "WebView.AddWebResourceRequestedFilter(https://stowly.localhost/*)",
        "WebView.add_WebResourceRequested",
        "WebView.add_WebMessageReceived",
        "WebView.add_NavigationStarting",
        "WebView.add_FrameNavigationStarting",
        "WebView.add_NewWindowRequested",
        "WebView.add_PermissionRequested",
        "WebView.add_DownloadStarting",
        "WebView.add_ProcessFailed",
        "Controller.add_AcceleratorKeyPressed",
        "Controller.put_DefaultBackgroundColor(FF",
        "Settings.put_IsScriptEnabled(1)",
        "Settings.put_IsZoomControlEnabled(0)",
        "Settings.put_IsStatusBarEnabled(0)",
        "Settings.put_AreDefaultContextMenusEnabled(0)",
        "Settings.put_AreBrowserAcceleratorKeysEnabled(0)",
        "Settings.put_IsGeneralAutofillEnabled(0)",
        "Settings.put_IsPasswordAutosaveEnabled(0)",
        "Settings.put_IsPinchZoomEnabled(0)",
    };
    for (const char* entry : before_navigate) {
        int at = journal.find(entry);
        // A negative position means the call is absent. It would also pass the comparison with the
        // navigation below, so presence is checked on its own.
        EXPECT_GE(at, 0) << "never asked: " << entry << "\n" << journal.text();
        EXPECT_LT(at, navigate) << "asked only after the page was loading: " << entry << "\n" << journal.text();
    }
    // Refusing drops would stop drag and drop inside the page too.
    EXPECT_FALSE(journal.has("Controller.put_AllowExternalDrop")) << journal.text();
    // The fake marks calls it has no behaviour for; an empty result shows the host made none of
    // them.
    EXPECT_EQ(journal.containing("(not implemented)"), "") << "calls the fake does not expect";
    // Position 0: nothing may be asked of the runtime before its environment.
    EXPECT_EQ(journal.find("Loader.CreateEnvironment"), 0) << journal.text();
    // The entry carries the folder for the runtime's data, which the session placed in its
    // temporary folder under this name.
    EXPECT_NE(journal.last("Loader.CreateEnvironment").find("webview"), std::string::npos);
}

// The visibility the controller was last given from `from` on, and whether its bounds were set
// after that.
struct Told {
    std::string visibility;
    bool bounds_after = false;
};
// Lets a test look at one step alone: positions from `from` on belong to that step, and earlier
// entries are ignored.
Told told_since(const fake::Journal& journal, int from) {
    Told told;
    int at = -1;
    // Walks forward to the last visibility entry. With entries at 12 and 15 and `from` at 10, `at`
    // ends as 15.
    for (int i = journal.find("Controller.put_IsVisible", from); i >= 0;
         i = journal.find("Controller.put_IsVisible", i + 1))
        at = i;
    // Not told anything since `from`: the visibility stays empty, which is how the caller
    // recognises a silent step.
    if (at < 0) return told;
    // The search ran to the end of the journal, so the last such entry overall is the one at `at`.
    told.visibility = journal.last("Controller.put_IsVisible");
    // A missing entry gives a negative position, which is never greater than `at`; bounds set only
    // before the visibility do not count either.
    told.bounds_after = journal.find("Controller.put_Bounds", at) > at;
    return told;
}

TEST(WebViewWiring, TheControllerIsVisibleExactlyWhenTheWindowShowsIt) {
    Session session;
    session.start_until_navigate();
    fake::Journal& journal = session.runtime.journal;
    // Created inside a hidden window: told so before the page loads.
    int first = journal.find("Controller.put_IsVisible");
    ASSERT_GE(first, 0) << "the controller was never told whether it is visible\n" << journal.text();
    // Both searches landing on the same position proves that the first thing the controller heard
    // was "not visible".
    EXPECT_EQ(first, journal.find("Controller.put_IsVisible(0)")) << journal.text();
    EXPECT_LT(first, journal.find(NAVIGATE));

    HWND window = session.app->window();
    // The steps run in order on one window, each starting from the state the one before left. That
    // is why "shown again" and "resized" expect silence: the controller is already visible.
    struct Step {
        const char* name;
        std::function<void()> act;
        const char* visibility;  // nullptr: the controller is told nothing
    } steps[] = {
        {"shown by the page", [&] { session.app->show(Focus::Take); }, "Controller.put_IsVisible(1)"},
        {"shown again", [&] { session.app->show(Focus::Take); }, nullptr},
        {"minimised", [&] { ShowWindow(window, SW_MINIMIZE); }, "Controller.put_IsVisible(0)"},
        {"restored", [&] { ShowWindow(window, SW_RESTORE); }, "Controller.put_IsVisible(1)"},
        {"minimised again", [&] { ShowWindow(window, SW_MINIMIZE); }, "Controller.put_IsVisible(0)"},
        {"maximised from the taskbar", [&] { ShowWindow(window, SW_MAXIMIZE); }, "Controller.put_IsVisible(1)"},
        {"resized", [&] { ShowWindow(window, SW_RESTORE); }, nullptr},
        {"hidden", [&] { ShowWindow(window, SW_HIDE); }, "Controller.put_IsVisible(0)"},
        {"shown after hiding", [&] { session.app->show(Focus::Leave); }, "Controller.put_IsVisible(1)"},
    };
    for (const Step& step : steps) {
        // Taken before the action, so the size is the position the step's first entry will get.
        int from = journal.size();
        step.act();
        // There is no condition to wait for, since some steps expect nothing; every step gets the
        // same 200 ms for its messages to settle.
        pump({}, 200);
        Told told = told_since(journal, from);
        if (!step.visibility) {
            EXPECT_EQ(told.visibility, "") << step.name << "\n" << journal.text();
            continue;
        }
        EXPECT_EQ(told.visibility, step.visibility) << step.name << "\n" << journal.text();
        // Visible first, then where: a controller given its bounds while hidden stays blank.
        EXPECT_TRUE(told.visibility.ends_with("(0)") || told.bounds_after) << step.name << "\n" << journal.text();
    }
}

TEST(WebViewWiring, AWindowRememberedAsVisibleGetsAVisibleController) {
    // The remembered file says visible, so the window is up before the page asks for it and the
    // controller must never first be told it is hidden.
    Session session({}, R"({"main": {"width": 500, "height": 350, "visible": true}})");
    session.start_until_navigate();
    const fake::Journal& journal = session.runtime.journal;
    EXPECT_TRUE(IsWindowVisible(session.app->window()));
    int first = journal.find("Controller.put_IsVisible");
    ASSERT_GE(first, 0) << "the controller was never told whether it is visible\n" << journal.text();
    EXPECT_EQ(first, journal.find("Controller.put_IsVisible(1)")) << journal.text();
    // The bounds have to follow the visibility here too, although no show call by the page brings
    // them about.
    EXPECT_GT(journal.find("Controller.put_Bounds", first), first) << journal.text();
}

TEST(WebViewWiring, AWindowClosedBeforeTheWebViewExistsEndsNormally) {
    // Crosses who ends first with how the runtime answers. The same E_ABORT is a normal end after
    // a close but an error while the window is open.
    struct Case {
        const char* name;
        bool close_first;
        HRESULT answer;
        const char* failure;  // nullptr: the program ends with 0
    } cases[] = {
        {"closed, then the runtime gives up", true, E_ABORT, nullptr},
        {"closed, then the controller arrives anyway", true, S_OK, nullptr},
        {"still open when the runtime gives up", false, E_ABORT, "cannot create the web view: "},
        {"still open when the runtime fails", false, E_FAIL, "cannot create the web view: "},
    };
    for (const Case& c : cases) {
        // A new session per case, because each case ends its host's message loop.
        Session session(holding_the_controller());
        ASSERT_TRUE(session.app->start().ok());
        pump([&] { return session.runtime.controller_pending(); });
        ASSERT_TRUE(session.runtime.controller_pending()) << c.name;
        // Sent, not posted, so the close has been handled by the time this returns, while the quit
        // message stays unread until the loop runs below.
        if (c.close_first) SendMessageW(session.app->window(), WM_CLOSE, 0, 0);
        // The runtime's answer comes after the window's end but before the loop sees it.
        session.runtime.answer_controller(c.answer);
        Result<int> end = session.run_to_end();
        if (!c.failure) {
            ASSERT_TRUE(end.ok()) << c.name << ": " << end.error();
            EXPECT_EQ(end.value(), 0) << c.name;
        } else {
            ASSERT_FALSE(end.ok()) << c.name;
            // A match at position 0 means the error starts with this text; what follows it is the
            // reason and is not compared.
            EXPECT_EQ(end.error().rfind(c.failure, 0), 0u) << c.name << ": " << end.error();
        }
        // In none of the cases may the page be asked for, not even when a controller arrives late.
        EXPECT_FALSE(session.runtime.journal.has("WebView.Navigate")) << c.name;
        // A controller that arrives for a closed window still has to be closed. With a failed
        // answer there is none to close.
        if (c.close_first && SUCCEEDED(c.answer)) {
            EXPECT_TRUE(session.runtime.journal.has("Controller.Close")) << c.name << session.runtime.journal.text();
        }
    }
}

// Only the page's own process is worth a reload, and only the loss of the browser process ends the
// program. A failed frame or graphics process leaves the page as it is.
TEST(WebViewWiring, FailuresOfTheWebViewsProcessesAreRecoveredOrEndTheProgram) {
    struct Case {
        const char* name;
        COREWEBVIEW2_PROCESS_FAILED_KIND kind;
        bool reloads;
        const char* failure;  // nullptr: the window stays
    } cases[] = {
        {"the page's process ended", COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED, true, nullptr},
        {"a frame's process ended", COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED, false, nullptr},
        {"the graphics process ended", COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED, false, nullptr},
        {"the browser process ended", COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED, false,
         "the web view's browser process ended unexpectedly"},
    };
    for (const Case& c : cases) {
        Session session;
        session.start_until_navigate();
        EXPECT_EQ(session.runtime.fire_process_failed(c.kind), S_OK) << c.name;
        // Checked right after the event, without pumping, so the reload has to be asked for inside
        // the handler.
        EXPECT_EQ(session.runtime.journal.has("WebView.Reload"), c.reloads) << c.name;
        if (!c.failure) {
            // Gives an unwanted close time to happen; the window handle would be null afterwards.
            pump({}, 100);
            EXPECT_NE(session.app->window(), nullptr) << c.name;
            continue;
        }
        Result<int> end = session.run_to_end();
        ASSERT_FALSE(end.ok()) << c.name;
        EXPECT_EQ(end.error(), c.failure);
    }
}

// While the page has the focus, its keys reach the host as accelerator events, so the host has to
// act on Alt+F4 there. The near misses each change one thing: no Alt, another key, or the release
// in place of the press.
TEST(WebViewWiring, AltF4ClosesTheWindowWhileThePageHasTheKeys) {
    struct Case {
        const char* name;
        COREWEBVIEW2_KEY_EVENT_KIND kind;
        UINT key;
        bool alt;
        bool closes;
    } cases[] = {
        {"Alt+F4", COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN, VK_F4, true, true},
        {"F4 alone", COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN, VK_F4, false, false},
        {"Alt+F5", COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN, VK_F5, true, false},
        {"Alt+F4 let go", COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP, VK_F4, true, false},
    };
    for (const Case& c : cases) {
        Session session;
        session.start_until_navigate();
        session.app->show(Focus::Take);
        // Starts as false, so a true value can only come from the host's handler.
        bool handled = false;
        EXPECT_EQ(session.runtime.fire_key(c.kind, c.key, c.alt, &handled), S_OK) << c.name;
        // Keys that do not close must be left unhandled, so that the page still gets them.
        EXPECT_EQ(handled, c.closes) << c.name;
        if (!c.closes) {
            pump({}, 100);
            EXPECT_NE(session.app->window(), nullptr) << c.name;
            continue;
        }
        Result<int> end = session.run_to_end();
        ASSERT_TRUE(end.ok()) << c.name << ": " << end.error();
        EXPECT_EQ(end.value(), 0);
        // Closed the ordinary way, so the window's state was remembered.
        EXPECT_TRUE(std::filesystem::exists(session.m_temp.path() / L".window-state.json")) << c.name;
    }
}

// The sources that are refused differ in host, in a host that merely begins with the app's own, in
// scheme, or are local files. Comparing only the beginning of the host would let the fourth one
// in.
TEST(WebViewWiring, OnlyTheAppsOwnPageIsAnswered) {
    struct Case {
        const wchar_t* source;
        bool answered;
    } cases[] = {
        {L"https://stowly.localhost/index.html", true},
        {L"https://stowly.localhost/", true},
        {L"https://example.com/", false},
        {L"https://stowly.localhost.example.com/index.html", false},
        {L"http://stowly.localhost/index.html", false},
        {L"file:///C:/Users/me/Downloads/page.html", false},
    };
    for (const Case& c : cases) {
        Session session;
        session.start_until_navigate();
        // The event itself succeeds for every source; a refusal shows only in the missing answer.
        EXPECT_EQ(session.runtime.fire_web_message(c.source, LR"({"id": 7, "op": "invoke", "name": "ping"})"), S_OK);
        // A wanted answer ends the wait as soon as it is there, with five seconds as the limit. An
        // unwanted one gets 300 ms to appear.
        pump([&] { return session.runtime.journal.has("WebView.PostWebMessageAsJson"); }, c.answered ? 5000 : 300);
        std::string answer = session.runtime.journal.last("WebView.PostWebMessageAsJson");
        if (c.answered) {
            // The answer has to carry the request's number, 7, since that is how the page can
            // match it to its call.
            EXPECT_NE(answer.find(R"("id":7)"), std::string::npos) << answer;
            EXPECT_NE(answer.find(R"("pong")"), std::string::npos) << answer;
        } else {
            EXPECT_EQ(answer, "") << "answered a page from elsewhere";
        }
    }
}

// A job still running when the window closes ends after the host has gone: its event and its
// answer find nothing of the host's, and nothing reaches the page.
TEST(WebViewWiring, AJobThatEndsAfterTheWindowReachesNothing) {
    struct Case {
        const char* name;
        bool ends_while_waited_for;  // rather than after the host has gone
    } cases[] = {{"the closing host waits for it", true}, {"it outlasts the host", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The gate and the flag are shared and captured by value, because the job may still use
        // them after the host is gone.
        auto gate = std::make_shared<stowly::testing::Gate>();
        auto ended = std::make_shared<std::atomic<bool>>(false);
        Session session;
        // Replaced before the start, so the host runs this command in place of "ping". It holds on
        // to the event sink, which the job uses after the close.
        session.m_setup.commands = [gate, ended](std::shared_ptr<EventSink> events, WindowControl*) {
            return std::vector<Command>{{"slow", RunsOn::Worker, [gate, ended, events](const Args&) -> Result<Job> {
                                             return Job([gate, ended, events]() -> Result<Json> {
                                                 // Blocks the worker until the test opens the gate,
                                                 // which fixes the moment the job ends.
                                                 gate->pass();
                                                 events->emit("scan-line", Json("after the close"));
                                                 *ended = true;
                                                 return Json("too late");
                                             });
                                         }}};
        };
        session.start_until_navigate();
        EXPECT_EQ(session.runtime.fire_web_message(L"https://stowly.localhost/index.html",
                                                   LR"({"id": 3, "op": "invoke", "name": "slow"})"),
                  S_OK);
        // The job has to be running before the host is destroyed; a job not yet begun would test
        // something else.
        ASSERT_TRUE(gate->someone_waits(std::chrono::seconds(10)));
        std::thread late;
        if (c.ends_while_waited_for)
            late = std::thread([gate] {
                // The delay lets the destruction below begin first, so the job ends while the host
                // is closing.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                gate->open();
            });
        // Destroys the host with the job still held at the gate. In the second case this has to
        // return although the job has not ended.
        session.app.reset();
        if (late.joinable()) late.join();
        // Lets the job go in the second case; in the first the gate has been opened already.
        gate->open();
        // The window's end has queued its quit message, which would end a pump at once.
        for (int i = 0; i < 500 && !ended->load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(ended->load());
        // The flag is set before the job returns, so its answer is still on the way; this leaves
        // time for it to arrive.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pump({}, 300);
        EXPECT_EQ(session.runtime.journal.containing("after the close"), "");
        EXPECT_EQ(session.runtime.journal.containing("too late"), "");
    }
}

// The address has to match the page itself. A fragment is allowed, because moving to one stays on
// the same document, while a longer host with the same beginning is refused.
TEST(WebViewWiring, ThePageNeverLeavesItsOwnAddress) {
    // With drops allowed, a file dropped from the desktop arrives as a navigation to its file:
    // address; cancelling it is what keeps the file out.
    struct Case {
        const wchar_t* uri;
        bool allowed;
    } cases[] = {
        {L"https://stowly.localhost/index.html", true},
        {L"https://stowly.localhost/index.html#shelf", true},
        {L"file:///C:/Users/me/Desktop/saves.json", false},
        {L"https://store.steampowered.com/app/620/", false},
        {L"https://stowly.localhost.example.com/index.html", false},
        {L"javascript:alert(1)", false},
        {L"about:blank", false},
    };
    Session session;
    session.start_until_navigate();
    for (const Case& c : cases) {
        // Frames raise an event of their own, so each address is tried on both paths.
        for (bool frame : {false, true}) {
            bool cancelled = false;
            EXPECT_EQ(session.runtime.fire_navigation(c.uri, frame, &cancelled), S_OK);
            EXPECT_EQ(cancelled, !c.allowed) << (frame ? "frame: " : "page: ") << c.uri;
        }
        bool handled = false;
        EXPECT_EQ(session.runtime.fire_new_window(c.uri, &handled), S_OK);
        // New windows are claimed for every address, the app's own included, unlike navigations.
        EXPECT_TRUE(handled) << "the runtime would open a window of its own for " << c.uri;
    }
}

TEST(WebViewWiring, PermissionPromptsAreDeniedAndDownloadsCancelled) {
    Session session;
    session.start_until_navigate();
    // The unknown kind stands in the list so that the denial does not depend on recognising what
    // is asked for.
    for (COREWEBVIEW2_PERMISSION_KIND kind :
         {COREWEBVIEW2_PERMISSION_KIND_MICROPHONE, COREWEBVIEW2_PERMISSION_KIND_CAMERA,
          COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION, COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS,
          COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ, COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION}) {
        // Begins as the default, which would lead to a prompt, so a denial has to be set by the
        // handler.
        COREWEBVIEW2_PERMISSION_STATE state = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
        EXPECT_EQ(session.runtime.fire_permission(kind, &state), S_OK) << kind;
        EXPECT_EQ(state, COREWEBVIEW2_PERMISSION_STATE_DENY) << "the runtime would ask the user about " << kind;
    }
    // Cancelled whatever the source: the app's own address, a blob the page made, or data inside
    // the address.
    for (const wchar_t* uri : {L"https://stowly.localhost/index.html", L"blob:https://stowly.localhost/1",
                               L"data:application/octet-stream;base64,TVo="}) {
        bool cancelled = false;
        EXPECT_EQ(session.runtime.fire_download(uri, &cancelled), S_OK);
        EXPECT_TRUE(cancelled) << "a download would be saved";
    }
}

// Only the exact page address is served. The bare root gets a 404 although messages from it are
// answered, and so does a script's name under the app's host.
TEST(WebViewWiring, ThePageIsServedFromMemoryAndNothingElseIs) {
    struct Case {
        const wchar_t* uri;
        int status;
        bool the_page;
    } cases[] = {
        {L"https://stowly.localhost/index.html", 200, true},
        {L"https://stowly.localhost/", 404, false},
        {L"https://stowly.localhost/stowly-scan.ps1", 404, false},
    };
    Session session;
    // Larger than one read of the stream, and not text only.
    session.m_setup.page_html = "<!doctype html><title>Stowly</title>" + std::string(100000, 'x') + '\0' + "end";
    session.start_until_navigate();
    for (const Case& c : cases) {
        fake::Served served = session.runtime.fire_resource_request(c.uri);
        // A request left unanswered would go out to the network.
        EXPECT_TRUE(served.answered) << c.uri;
        EXPECT_EQ(served.status, c.status) << c.uri;
        if (!c.the_page) continue;
        // Compares every byte. The page is 36 + 100000 + 1 + 3 = 100040 bytes long, and code that
        // stopped at the zero byte would deliver only 100036.
        EXPECT_EQ(served.body, session.m_setup.page_html);
        EXPECT_NE(served.headers.find("Content-Type: text/html; charset=utf-8"), std::string::npos) << served.headers;
    }
}

// Breaks one step of the start at a time and expects the error to begin with the words for that
// stage. Failures after the start was accepted travel through the message loop and come out of
// finish.
TEST(WebViewWiring, AFailedRegistrationEndsTheProgramWithItsReason) {
    struct Case {
        fake::Behaviour behaviour;
        const char* failure;
    } cases[] = {
        {environment_failing(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)), "cannot start the web view: "},
        {failing("WebView.AddWebResourceRequestedFilter"), "cannot set up the web view: "},
        {failing("WebView.add_WebResourceRequested"), "cannot set up the web view: "},
        {failing("WebView.add_WebMessageReceived"), "cannot set up the web view: "},
        {failing("WebView.add_NavigationStarting"), "cannot set up the web view: "},
        {failing("Controller.add_AcceleratorKeyPressed"), "cannot set up the web view: "},
        {failing("WebView.get_Settings"), "cannot set up the web view: "},
        {failing("Controller.get_CoreWebView2"), "cannot create the web view: "},
        {failing("WebView.AddScriptToExecuteOnDocumentCreated"), "cannot give the page its bridge: "},
        {failing("WebView.Navigate"), "cannot load the page: "},
    };
    for (Case& c : cases) {
        // The environment case names no failing method, so it gets a name of its own for the
        // messages.
        std::string name = c.behaviour.failing.empty() ? "environment" : c.behaviour.failing.front();
        Session session(c.behaviour);
        // Even a refused environment does not make the start itself fail; the reason appears only
        // once the loop has ended.
        ASSERT_TRUE(session.app->start().ok()) << name;
        Result<int> end = session.run_to_end();
        ASSERT_FALSE(end.ok()) << name;
        EXPECT_EQ(end.error().rfind(c.failure, 0), 0u) << name << ": " << end.error();
        // Failing the navigation requires asking for it; every other failure must stop the host
        // before that.
        if (name != "WebView.Navigate") {
            EXPECT_FALSE(session.runtime.journal.has("WebView.Navigate")) << name;
        }
    }
}

// The user's choice of dark or light applications, set for one test and put back after.
class AppsTheme {
public:
    // Creates the key if it is missing and opens it otherwise. The old value is read before the
    // new one is written, or there would be nothing to put back.
    explicit AppsTheme(DWORD light) {
        RegCreateKeyExW(HKEY_CURRENT_USER, KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, nullptr);
        DWORD size = sizeof m_old;
        // False when the user never had this value; it is then deleted at the end rather than
        // written back as 0.
        m_had = RegQueryValueExW(m_key, L"AppsUseLightTheme", nullptr, nullptr, reinterpret_cast<BYTE*>(&m_old),
                                 &size) == ERROR_SUCCESS;
        set(light);
    }
    // Changes the registry only. A host that is already running learns of it from the settings
    // message the test sends.
    void set(DWORD light) {
        RegSetValueExW(m_key, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<BYTE*>(&light), sizeof light);
    }
    ~AppsTheme() {
        if (m_had)
            RegSetValueExW(m_key, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<BYTE*>(&m_old), sizeof m_old);
        else
            RegDeleteValueW(m_key, L"AppsUseLightTheme");
        RegCloseKey(m_key);
    }

private:
    static constexpr const wchar_t* KEY = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    HKEY m_key = nullptr;
    DWORD m_old = 0;
    bool m_had = false;
};

// The colour the window paints where the web view does not cover it (yet), as AARRGGBB.
std::string painted_background(HWND window) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    // Made to match the screen, not the memory context, which begins with a monochrome bitmap and
    // would yield a monochrome one.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Sent directly, so the window has finished painting when the pixel is read.
    SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0);
    COLORREF painted = GetPixel(memory, 1, 1);
    // The bitmap has to be out of the context before it can be deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    char text[16];
    // The components are taken one by one because a COLORREF keeps red in its lowest byte. Red 14,
    // green 17 and blue 23 give FF0E1117, the form the journal uses.
    std::snprintf(text, sizeof text, "FF%02X%02X%02X", GetRValue(painted), GetGValue(painted), GetBValue(painted));
    return text;
}

// Both colours are opaque and written as the journal and the painted pixel are, so all of them
// compare as plain text.
constexpr const char* DARK_PAGE = "FF0E1117";
constexpr const char* LIGHT_PAGE = "FFF3F4F7";

// Checks the colour in three places that have to agree: the runtime's environment variable, the
// controller's default background and the window's own painting. A mismatch would show as a flash
// while the page loads.
TEST(WebViewWiring, TheWindowShowsThePagesBackgroundAndFollowsTheSystemTheme) {
    struct Case {
        const char* name;
        DWORD light_at_start;
        std::optional<DWORD> light_later;  // the user switches while the program runs
        const char* at_start;
        const char* in_the_end;
    } cases[] = {
        {"dark", 0, std::nullopt, DARK_PAGE, DARK_PAGE},
        {"light", 1, std::nullopt, LIGHT_PAGE, LIGHT_PAGE},
        {"dark, then light", 0, 1, DARK_PAGE, LIGHT_PAGE},
        {"light, then dark", 1, 0, LIGHT_PAGE, DARK_PAGE},
    };
    for (const Case& c : cases) {
        // Set before the session, so the host meets this theme at its start, and declared before
        // it, so the user's choice is put back only after the host has gone.
        AppsTheme theme(c.light_at_start);
        Session session;
        session.start_until_navigate();
        // What the runtime shows before the page or any setting exists.
        wchar_t variable[32] = L"";
        GetEnvironmentVariableW(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR", variable, 32);
        std::string at_start = c.at_start;
        // Compared with the starting colour even where the theme changes later, since the switch
        // comes only below. Widening character by character is enough for hexadecimal digits.
        EXPECT_EQ(std::wstring(variable), std::wstring(at_start.begin(), at_start.end())) << c.name;
        if (c.light_later) {
            theme.set(*c.light_later);
            // Windows announces a change of theme with this text. Sent directly, so the host has
            // dealt with it before the checks below.
            SendMessageW(session.app->window(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
        }
        std::string end = c.in_the_end;
        // The last setting counts: after a switch the journal also holds the starting colour.
        EXPECT_EQ(session.runtime.journal.last("Controller.put_DefaultBackgroundColor"),
                  "Controller.put_DefaultBackgroundColor(" + end + ")")
            << c.name;
        EXPECT_EQ(painted_background(session.app->window()), end) << c.name;
    }
}

// The runtime calls handlers through COM, which reports errors as result codes; a C++ exception
// must not cross that boundary. The handler throws before it touches its arguments, so null ones
// will do.
TEST(ComHandler, AnExceptionInAHandlerNeverReachesTheRuntime) {
    auto handler = win::make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
        [](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*) -> HRESULT {
            throw std::runtime_error("out of memory");
        });
    EXPECT_EQ(handler->Invoke(nullptr, nullptr), E_UNEXPECTED);
}

}  // namespace
