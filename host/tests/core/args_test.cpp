#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>

#include "app/command_table.h"
#include "test_executor.h"

using namespace stowly;
using stowly::testing::NullEvents;
using stowly::testing::TestUi;

namespace {

struct DecodeCase {
    const char* command;
    const char* args;
    // The error text's expected start and end; an empty `starts` means decoding succeeds
    // (the command may still fail later for its own reasons).
    const char* starts;
    const char* ends;
};

// Answers one call through the real command table, draining the UI queue for async commands.
Result<Json> call(const std::string& name, const Json& args) {
    std::shared_ptr<TestUi> ui = std::make_shared<TestUi>();
    WorkerPool pool;
    std::shared_ptr<NullEvents> events = std::make_shared<NullEvents>();
    Dispatcher dispatcher(command_table({events, nullptr}), ui, pool);
    std::optional<Result<Json>> answer;
    dispatcher.call(name, args, [&](Result<Json> r) { answer = std::move(r); });
    EXPECT_TRUE(ui->drain_until([&] { return answer.has_value(); }));
    return answer ? std::move(*answer) : Result<Json>(fail("no answer"));
}

bool starts_with(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }
bool ends_with(const std::string& s, const std::string& p) {
    return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

}  // namespace

TEST(Bridge, DecodesArgumentsAsTheTableSays) {
    const DecodeCase cases[] = {
        {"list_dir", R"({})", "invalid args", "command list_dir missing required key path"},
        {"list_dir", R"({"Path": "/tmp"})", "invalid args", "command list_dir missing required key path"},
        {"list_dir", R"({"path": null})", "invalid args `path` for command `list_dir`", "null, expected a string"},
        {"list_dir", R"({"path": 7})", "invalid args `path` for command `list_dir`", "number 7, expected a string"},
        {"read_text", R"(null)", "invalid args", "command read_text missing required key path"},
        {"exe_icon", R"({"path": "/x", "size": "big"})", "invalid args `size` for command `exe_icon`",
         "string \"big\", expected a whole number"},
        {"exe_icon", R"({"path": "/x", "size": -3})", "invalid args `size` for command `exe_icon`",
         "expected a whole number"},
        {"exe_icon", R"({"path": "/x", "size": 1.5})", "invalid args `size`", "expected a whole number"},
        {"exe_icon", R"({"path": "/x", "size": null})", "", ""},
        {"exe_icon", R"({"path": "/x"})", "", ""},
        {"measure_dir", R"({"path": "/x", "extra": [1, 2]})", "", ""},
        {"process_running", R"({"names": "steam"})", "invalid args `names` for command `process_running`",
         "expected a list of strings"},
        {"process_running", R"({"names": ["steam", 3]})", "invalid args `names`", "expected a string in the list"},
        {"process_running", R"({"names": []})", "", ""},
        {"launch_game", R"({"spec": {"kind": "uri"}})", "invalid args `spec` for command `launch_game`",
         "missing field `target`"},
        {"launch_game", R"({"spec": {"kind": "uri", "target": "x", "args": 5}})", "invalid args `spec`",
         "field `args`: invalid type: number 5, expected a string or null"},
        {"launch_game", R"({"spec": {"kind": "uri", "target": "x", "args": null, "cwd": null}})", "", ""},
        {"uninstall_game", R"({"spec": "cmd"})", "invalid args `spec` for command `uninstall_game`",
         "expected an object with kind and target"},
        {"scan_pc", R"({"anything": true})", "", ""},
        {"scan_pc", R"({"automatic": "yes"})", "invalid args `automatic` for command `scan_pc`",
         "string \"yes\", expected true or false"},
        {"running_games", R"({})", "invalid args", "command running_games missing required key folders"},
        {"running_games", R"({"folders": ["C:\\Games", 1]})", "invalid args `folders`",
         "expected a string in the list"},
        {"running_games", R"({"folders": []})", "", ""},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.args);
        Result<Json> result = call(c.command, Json::parse(c.args));
        if (*c.starts == '\0') {
            if (!result.ok()) {
                EXPECT_FALSE(starts_with(result.error(), "invalid args")) << result.error();
            }
            continue;
        }
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(starts_with(result.error(), c.starts)) << result.error();
        EXPECT_TRUE(ends_with(result.error(), c.ends)) << result.error();
    }
}

TEST(Bridge, RejectsUnknownCommandNamesExactly) {
    for (const char* name : {"List_Dir", "list_dirs", "", "LIST_DIR"}) {
        Result<Json> result = call(name, Json::object());
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), std::string("Command ") + name + " not found");
    }
}

TEST(Bridge, AppReadyWithoutWindowAnswersNull) {
    Result<Json> result = call("app_ready", Json::object());
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_TRUE(result.value().is_null());
}

// A folder of this test's own, so that a refusal that wrongly passed could reach nothing else.
class OwnFolder {
public:
    OwnFolder() {
        m_path = std::filesystem::temp_directory_path() /
                 ("stowly-args-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(m_path);
    }
    ~OwnFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string inside(std::string_view name) const { return m_path.generic_string() + "/" + std::string(name); }

private:
    std::filesystem::path m_path;
};

TEST(Bridge, RefusesControlCharactersInEveryPathArgument) {
    OwnFolder folder;
    // Each would otherwise reach the file system or a started program cut short at the NUL,
    // or naming a file other than the one the page shows.
    const std::string names[] = {std::string("a\0b", 3),
                                 "a\nb",
                                 "a\rb",
                                 "a\tb",
                                 "\x1b[2Jx",
                                 "a\x7f"
                                 "b",
                                 "a\u0085b",
                                 "a\u009fb"};
    const char* commands[] = {"list_dir",  "read_text", "read_image",  "measure_dir",
                              "list_exes", "exe_icon",  "open_folder", "recycle_path"};
    for (const std::string& name : names) {
        std::string text = folder.inside(name);
        for (const char* command : commands) {
            SCOPED_TRACE(std::string(command) + " " + Json(text).dump());
            Result<Json> result = call(command, Json{{"path", text}});
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error(), std::string("invalid args `path` for command `") + command +
                                          "`: the path holds a control character, which no file or folder name has");
        }
        for (const char* command : {"launch_game", "uninstall_game"}) {
            for (const char* field : {"target", "args", "cwd"}) {
                SCOPED_TRACE(std::string(command) + " " + field + " " + Json(text).dump());
                Json spec{{"kind", "exe"}, {"target", folder.inside("game.exe")}};
                spec[field] = text;
                Result<Json> result = call(command, Json{{"spec", spec}});
                ASSERT_FALSE(result.ok());
                EXPECT_TRUE(starts_with(result.error(), std::string("invalid args `spec` for command `") + command +
                                                            "`: field `" + field + "` holds a control character"))
                    << result.error();
            }
        }
    }
}

TEST(Bridge, AcceptsPathsOfAnyPrintableText) {
    OwnFolder folder;
    // Blanks, quotes, brackets, other scripts and U+00A0 (C2 A0, just past the C1 range) pass.
    for (const char* name : {"no such folder \u2018[x]\u2019", "\u30b2\u30fc\u30e0", "a\u00a0b", "\u00c2x"}) {
        Result<Json> result = call("list_dir", Json{{"path", folder.inside(name)}});
        ASSERT_FALSE(result.ok());
        EXPECT_FALSE(starts_with(result.error(), "invalid args")) << result.error();
    }
}
