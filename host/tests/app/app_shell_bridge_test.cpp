// The shell between the page and the commands, against a platform that notes what it is
// asked for: what the page is served, which of its messages are answered and how, the events
// and the folder dialog.
#include <gtest/gtest.h>

#include <thread>

#include "fake_shell_window.h"

using namespace stowly;
using namespace std::chrono_literals;
using stowly::testing::Shell;

// The address has to match as a whole, so even a query after the page's own address gives 404.
TEST(AppShell, ServesThePageAtItsOwnAddressAndNothingElse) {
    struct Case {
        const char* uri;
        int status;
    } cases[] = {
        {"app://own/index.html", 200},           {"app://own/", 404},
        {"app://own/index.html?x=1", 404},       {"app://own/stowly-scan.ps1", 404},
        {"https://example.com/index.html", 404}, {"", 404},
    };
    // The shell is not started here: page requests are answered from its setup alone, and one
    // shell can serve all the cases.
    Shell shell;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        PageResponse page = shell.shell->answer_page_request(c.uri);
        EXPECT_EQ(page.status, c.status);
        if (c.status != 200) {
            EXPECT_TRUE(page.body.empty());
            EXPECT_TRUE(page.headers.empty());
            continue;
        }
        EXPECT_EQ(page.body, shell.setup.page_html);
        EXPECT_EQ(page.mime_type, "text/html");
        using Header = std::pair<std::string, std::string>;
        // The list is compared whole, so an added, missing or reordered header fails the test as
        // well as a changed value.
        EXPECT_EQ(page.headers, (std::vector<Header>{{"Content-Type", "text/html; charset=utf-8"},
                                                     {"Cache-Control", "no-store"},
                                                     {"Content-Security-Policy", "default-src 'none'"}}));
    }
}

// Each message here brings a callback for its answer. A refused or malformed message still gets
// one, as an error, so the page is not left waiting.
TEST(AppShell, AnswersOnlyItsOwnPageThroughTheReplyOfEachMessage) {
    struct Case {
        const char* name;
        const char* source;
        const char* text;
        Result<Json> expected;
    } cases[] = {
        {"its own page", "app://own/index.html", R"({"op": "invoke", "name": "ping"})", Json("pong")},
        {"a page from elsewhere", "https://example.com/", R"({"op": "invoke", "name": "ping"})",
         fail("the host answers only its own page")},
        {"a look-alike address", "app://own.example.com/index.html", R"({"op": "invoke", "name": "ping"})",
         fail("the host answers only its own page")},
        {"no address yet", "", R"({"op": "invoke", "name": "ping"})", fail("the host answers only its own page")},
        {"malformed JSON", "app://own/index.html", R"({"op": "inv)", fail("malformed message to the host")},
        {"not an object", "app://own/index.html", "[1, 2]", fail("malformed message to the host")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new shell for each case keeps an earlier case's messages out of the check on what was
        // sent.
        Shell shell;
        ASSERT_TRUE(shell.shell->start().ok());
        // Stays empty until the callback runs, which tells "no answer yet" apart from an answer
        // that is an error.
        std::optional<Result<Json>> answer;
        shell.shell->receive(c.source, c.text, [&](Result<Json> result) { answer = std::move(result); });
        // The wait ends after two seconds even without an answer; the assertion that follows then
        // stops the test before the empty optional is read.
        shell.ui->drain_until([&] { return answer.has_value(); }, 2s);
        ASSERT_TRUE(answer.has_value());
        // Has to stop the test on a mismatch, because the lines below read the value or the error
        // according to what was expected.
        ASSERT_EQ(answer->ok(), c.expected.ok()) << (answer->ok() ? answer->value().dump() : answer->error());
        if (c.expected.ok())
            EXPECT_EQ(answer->value(), c.expected.value());
        else
            EXPECT_EQ(answer->error(), c.expected.error());
        // The answer went through the callback, so nothing may go out through the window as well.
        EXPECT_TRUE(shell.window.sent.empty());
    }
}

// Without a callback the message's id ties an answer to its question, and it comes back with its
// JSON type: 7 stays a number and "x" a string. When no id can be read there is nothing to address
// an answer to, so none is sent. A page from elsewhere gets silence too, where the callback form
// gives it an error.
TEST(AppShell, PostsAnswersToItsOwnPageByTheMessagesId) {
    struct Case {
        const char* name;
        const char* source;
        const char* text;
        const char* sent;  // nullptr: nothing goes back
    } cases[] = {
        {"its own page", "app://own/index.html", R"({"id": 7, "op": "invoke", "name": "ping"})",
         R"({"id":7,"value":"pong"})"},
        {"an unknown command", "app://own/index.html", R"({"id": 8, "op": "invoke", "name": "nope"})",
         R"({"id":8,"error":"Command nope not found"})"},
        {"a malformed message with an id", "app://own/index.html", R"({"id": "x", "op": 5})",
         R"({"id":"x","error":"malformed message to the host"})"},
        {"a page from elsewhere", "https://example.com/", R"({"id": 7, "op": "invoke", "name": "ping"})", nullptr},
        {"malformed JSON", "app://own/index.html", R"({"id": 7, "op)", nullptr},
        {"no id to answer to", "app://own/index.html", R"({"op": "invoke", "name": "ping"})", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The delay of an hour keeps the reveal of a hidden window out of this test.
        Shell shell(1h, Transport::Messages);
        ASSERT_TRUE(shell.shell->start().ok());
        shell.shell->receive(c.source, c.text);
        // An expected answer ends the wait as soon as it arrives. Silence can only be shown by
        // waiting, so those cases spend the full 200 ms, kept short for that reason.
        shell.ui->drain_until([&] { return !shell.window.sent.empty(); }, c.sent ? 2000ms : 200ms);
        EXPECT_EQ(shell.window.sent, c.sent ? std::vector<std::string>{c.sent} : std::vector<std::string>{});
    }
}

// With replies, an event is a script that calls the page's __stowlyEmit, and the check before the
// call makes it do nothing while the page has not defined that function. With messages, it is a
// JSON object that carries the name and the payload.
TEST(AppShell, EventsReachThePageInTheFormOfItsTransport) {
    struct Case {
        Transport transport;
        const char* sent;
    } cases[] = {
        {Transport::Replies, R"(window.__stowlyEmit && window.__stowlyEmit("scan-line",{"text":"Steam: 3 games"}))"},
        {Transport::Messages, R"({"event":"scan-line","payload":{"text":"Steam: 3 games"}})"},
    };
    for (const Case& c : cases) {
        Shell shell(1h, c.transport);
        ASSERT_TRUE(shell.shell->start().ok());
        // Emitted from a worker, as a scan does; delivered on the UI thread.
        std::thread([&] { shell.shell->emit("scan-line", Json{{"text", "Steam: 3 games"}}); }).join();
        // The worker has been joined, so a delivery made on its thread would already show here.
        // The event may go out only once the UI thread's queue is drained below.
        EXPECT_TRUE(shell.window.sent.empty()) << "delivered off the UI thread";
        shell.ui->drain_until([&] { return !shell.window.sent.empty(); }, 2s);
        EXPECT_EQ(shell.window.sent, std::vector<std::string>{c.sent});
    }
}

// An unset variable and an empty one differ: under automation the empty one answers null at once,
// while the unset one opens the dialog. Without automation the variable has no effect, so a user's
// environment cannot replace the dialog.
TEST(AppShell, AnswersTheFolderDialogForTheAutomationOnlyWhenStartedForIt) {
    struct Case {
        const char* name;
        bool automation;
        const char* canned;  // nullptr: unset
        Json expected;
        bool dialog;
    } cases[] = {
        {"automation with a folder", true, "/games", Json("/games"), false},
        {"automation with an empty answer", true, "", Json(nullptr), false},
        {"automation without an answer", true, nullptr, Json("/chosen/in/the/dialog"), true},
        {"a user's run ignores the variable", false, "/games", Json("/chosen/in/the/dialog"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The environment outlasts a case, so each one sets or clears the variable itself, before
        // its shell is made.
        if (c.canned)
            ::setenv("STOWLY_AUTOMATION_PICK_FOLDER", c.canned, 1);
        else
            ::unsetenv("STOWLY_AUTOMATION_PICK_FOLDER");
        Shell shell(1h, Transport::Replies, c.automation);
        ASSERT_TRUE(shell.shell->start().ok());
        std::optional<Result<Json>> answer;
        shell.shell->receive("app://own/index.html", R"({"op": "pickFolder", "title": "Add a folder"})",
                             [&](Result<Json> result) { answer = std::move(result); });
        shell.ui->drain_until([&] { return answer.has_value(); }, 2s);
        ASSERT_TRUE(answer.has_value());
        // A null answer is still a success, so "no folder" has to arrive as a value and not as an
        // error.
        ASSERT_TRUE(answer->ok()) << answer->error();
        EXPECT_EQ(answer->value(), c.expected);
        // Shows both that no dialog opened when the answer was given beforehand and that the
        // page's title reached the dialog when one did.
        EXPECT_EQ(shell.window.dialog_titles,
                  c.dialog ? std::vector<std::string>{"Add a folder"} : std::vector<std::string>{});
    }
    ::unsetenv("STOWLY_AUTOMATION_PICK_FOLDER");
}
