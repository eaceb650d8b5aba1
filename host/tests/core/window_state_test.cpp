#include <gtest/gtest.h>

#include "core/json.h"
#include "core/window_state.h"

using namespace stowly;

TEST(WindowState, RoundTripsEveryRememberedKind) {
    WindowState state{1000, 700, 40, 60, true, false, false, true};
    std::string text = format_window_state("", "main", state);
    auto back = parse_window_state(text, "main");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->width, 1000);
    EXPECT_EQ(back->height, 700);
    EXPECT_EQ(back->x, 40);
    EXPECT_EQ(back->y, 60);
    EXPECT_TRUE(back->maximized);
    EXPECT_FALSE(back->fullscreen);
    EXPECT_FALSE(back->decorations);
    EXPECT_TRUE(back->visible);
}

TEST(WindowState, KeepsOtherWindowsEntriesWhenWriting) {
    std::string previous = R"({"other": {"width": 5, "height": 6}})";
    std::string text =
        format_window_state(previous, "main", WindowState{.width = 900, .height = 600, .x = {}, .y = {}});
    Json doc = Json::parse(text);
    EXPECT_EQ(doc["other"]["width"], 5);
    EXPECT_EQ(doc["main"]["width"], 900);
    EXPECT_FALSE(doc["main"].contains("x")) << "an unknown position is not invented";
}

TEST(WindowState, IgnoresBrokenOrPartialFiles) {
    for (const char* text : {"", "not json", "[]", R"({"main": 3})", R"({"main": {"width": 800}})",
                             R"({"main": {"width": 0, "height": 600}})", R"({"main": {"width": "800", "height": 600}})",
                             R"({"other": {"width": 800, "height": 600}})"}) {
        EXPECT_FALSE(parse_window_state(text, "main").has_value()) << text;
    }
    auto half_position = parse_window_state(R"({"main": {"width": 800, "height": 600, "x": 5}})", "main");
    ASSERT_TRUE(half_position.has_value());
    EXPECT_FALSE(half_position->x.has_value()) << "a position needs both coordinates";
}
