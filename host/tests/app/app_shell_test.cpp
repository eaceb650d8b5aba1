#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "app/app_shell.h"
#include "test_executor.h"

using namespace stowly;
using namespace std::chrono_literals;
using stowly::testing::TestUi;

namespace {

// A window that notes what the shell asked of it.
class FakeWindow final : public ShellWindow {
public:
    void show(Focus focus) override {
        shown.push_back(focus);
        visible = true;
    }
    bool is_visible() const override { return visible; }
    void emit(std::string_view, const Json&) override {}
    void run_folder_dialog(const std::string& title, Reply answer) override {
        dialog_titles.push_back(title);
        answer(Json("/chosen/in/the/dialog"));
    }

    bool visible = false;
    std::vector<Focus> shown;
    std::vector<std::string> dialog_titles;
};

struct Shell {
    explicit Shell(std::chrono::milliseconds reveal_after, bool automation = false) {
        setup.automation = automation;
        setup.commands = [](EventSink&, WindowControl*) { return std::vector<Command>{}; };
        shell = std::make_unique<AppShell>(
            setup, ui, window, [](const FetchRequest&) -> Result<FetchResponse> { return fail("no network here"); },
            reveal_after);
        shell->start();
    }

    AppSetup setup;
    std::shared_ptr<TestUi> ui = std::make_shared<TestUi>();
    FakeWindow window;
    std::unique_ptr<AppShell> shell;
};

}  // namespace

TEST(AppShell, ShowsAWindowStillHiddenAfterTheDelayWithoutTakingTheFocus) {
    Shell hidden(20ms);
    hidden.shell->start_reveal_fallback();
    ASSERT_TRUE(hidden.ui->drain_until([&] { return !hidden.window.shown.empty(); }));
    EXPECT_EQ(hidden.window.shown, std::vector<Focus>{Focus::Leave});

    Shell shown_by_its_page(20ms);
    shown_by_its_page.window.visible = true;
    shown_by_its_page.shell->start_reveal_fallback();
    shown_by_its_page.ui->drain_until([] { return false; }, 200ms);
    EXPECT_TRUE(shown_by_its_page.window.shown.empty()) << "a window the page showed is left as it is";
}

// The window may close before the delay is over; the shell goes with it, and nothing may touch
// the window afterwards.
TEST(AppShell, TheRevealEndsWithItsShell) {
    Shell closed_early(50ms);
    closed_early.shell->start_reveal_fallback();
    closed_early.shell.reset();
    std::this_thread::sleep_for(150ms);
    closed_early.ui->drain_until([] { return false; }, 100ms);
    EXPECT_TRUE(closed_early.window.shown.empty());

    // A reveal already posted when the shell goes is dropped on the UI thread.
    Shell posted(1ms);
    posted.shell->start_reveal_fallback();
    std::this_thread::sleep_for(100ms);
    posted.shell.reset();
    posted.ui->drain_until([] { return false; }, 100ms);
    EXPECT_TRUE(posted.window.shown.empty());
}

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
        if (c.canned)
            ::setenv("STOWLY_AUTOMATION_PICK_FOLDER", c.canned, 1);
        else
            ::unsetenv("STOWLY_AUTOMATION_PICK_FOLDER");
        Shell shell(1h, c.automation);
        std::optional<Result<Json>> answer;
        shell.shell->handle_message(Json{{"op", "pickFolder"}, {"title", "Add a folder"}},
                                    [&](Result<Json> result) { answer = std::move(result); });
        shell.ui->drain_until([&] { return answer.has_value(); }, 2s);
        ASSERT_TRUE(answer.has_value());
        ASSERT_TRUE(answer->ok()) << answer->error();
        EXPECT_EQ(answer->value(), c.expected);
        EXPECT_EQ(shell.window.dialog_titles,
                  c.dialog ? std::vector<std::string>{"Add a folder"} : std::vector<std::string>{});
    }
    ::unsetenv("STOWLY_AUTOMATION_PICK_FOLDER");
}
