#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "app/window_state_file.h"
#include "core/json.h"

using namespace stowly;
namespace fs = std::filesystem;

namespace {

class WindowStateFile : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = fs::temp_directory_path() / ("stowly-window-state-" + std::to_string(std::random_device()()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    static std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path m_folder;
};

}  // namespace

TEST_F(WindowStateFile, WritesOverTheOldFileKeepingOtherWindowsAndLeavesNothingBeside) {
    fs::path file = m_folder / ".window-state.json";
    std::ofstream(file) << R"({"other": {"width": 5, "height": 6}, "main": {"width": 1, "height": 1}})";

    write_window_state(file, "main", WindowState{.width = 900, .height = 600, .x = 10, .y = 20, .maximized = true});
    std::optional<WindowState> back = read_window_state(file, "main");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->width, 900);
    EXPECT_EQ(back->x, 10);
    EXPECT_TRUE(back->maximized);
    EXPECT_EQ(Json::parse(read(file))["other"]["width"], 5);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 1)
        << "the text written beside is renamed over the file";
}

TEST_F(WindowStateFile, AMissingFileOrFolderGivesNothingAndBreaksNothing) {
    EXPECT_FALSE(read_window_state(m_folder / "none.json", "main").has_value());
    fs::path unreachable = m_folder / "no-such-folder" / ".window-state.json";
    write_window_state(unreachable, "main", WindowState{.width = 900, .height = 600});
    EXPECT_FALSE(fs::exists(unreachable.parent_path()));
    EXPECT_FALSE(read_window_state(unreachable, "main").has_value());
}
