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

TEST(WindowState, FitsTheScreensThereAreNow) {
    const std::vector<ScreenArea> one = {{0, 0, 1920, 1040}};
    // A second screen to the left of the first, smaller, lower down.
    const std::vector<ScreenArea> two = {{0, 0, 1920, 1040}, {-1280, 200, 1280, 984}};
    struct Case {
        const char* what;
        std::vector<ScreenArea> screens;
        WindowState remembered, fitted;
    } cases[] = {
        {"fits already",
         one,
         {.width = 1380, .height = 900, .x = 100, .y = 50},
         {.width = 1380, .height = 900, .x = 100, .y = 50}},
        {"larger than any screen",
         one,
         {.width = 5000, .height = 3000, .x = 0, .y = 0},
         {.width = 1920, .height = 1040, .x = 0, .y = 0}},
        {"smaller than the least",
         one,
         {.width = 10, .height = 10, .x = 0, .y = 0},
         {.width = 900, .height = 600, .x = 0, .y = 0}},
        {"on a screen that is gone",
         one,
         {.width = 1000, .height = 700, .x = -1200, .y = 300},
         {.width = 1000, .height = 700}},
        {"on the second screen",
         two,
         {.width = 1000, .height = 700, .x = -1200, .y = 300},
         {.width = 1000, .height = 700, .x = -1200, .y = 300}},
        {"far off every screen",
         two,
         {.width = 1000, .height = 700, .x = 40000, .y = -40000},
         {.width = 1000, .height = 700}},
        {"top edge above the screen",
         one,
         {.width = 1000, .height = 700, .x = 100, .y = -10},
         {.width = 1000, .height = 700}},
        {"top edge too low to grab",
         one,
         {.width = 1000, .height = 700, .x = 100, .y = 1020},
         {.width = 1000, .height = 700}},
        {"64 pixels still show at the right",
         one,
         {.width = 1000, .height = 700, .x = 1856, .y = 10},
         {.width = 1000, .height = 700, .x = 1856, .y = 10}},
        {"63 pixels are too few",
         one,
         {.width = 1000, .height = 700, .x = 1857, .y = 10},
         {.width = 1000, .height = 700}},
        {"64 pixels at the left",
         one,
         {.width = 1000, .height = 700, .x = -936, .y = 10},
         {.width = 1000, .height = 700, .x = -936, .y = 10}},
        {"in the gap below the second screen",
         two,
         {.width = 1000, .height = 700, .x = -1200, .y = 1170},
         {.width = 1000, .height = 700}},
        {"coordinates near the limits",
         one,
         {.width = 2000, .height = 700, .x = 2147483000, .y = 0},
         {.width = 1920, .height = 700}},
        {"no screens known",
         {},
         {.width = 5000, .height = 3000, .x = -9000, .y = 0},
         {.width = 5000, .height = 3000, .x = -9000, .y = 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowState fitted = fit_to_screens(c.remembered, c.screens, 900, 600);
        EXPECT_EQ(fitted.width, c.fitted.width);
        EXPECT_EQ(fitted.height, c.fitted.height);
        EXPECT_EQ(fitted.x, c.fitted.x);
        EXPECT_EQ(fitted.y, c.fitted.y);
    }
    WindowState flags{.width = 800, .height = 500, .maximized = true, .decorations = false, .visible = true};
    WindowState kept = fit_to_screens(flags, one, 900, 600);
    EXPECT_TRUE(kept.maximized && !kept.decorations && kept.visible);
}
