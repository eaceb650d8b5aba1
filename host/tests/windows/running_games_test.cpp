#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <memory>
#include <thread>

#include "commands/process_commands.h"
#include "os/os.h"
#include "os/process.h"
#include "os/windows/text.h"
#include "temp_folder.h"

using namespace stowly;

// A copy of the stand-in program runs from a game folder; the folder is named, in another case
// and with forward slashes too, and the folder beside it is not.
TEST(RunningGames, NamesTheFolderAProgramRunsFromInAnyCase) {
    TempFolder pc;
    std::filesystem::path game = pc.path() / L"Games" / L"Sleeper";
    std::filesystem::create_directories(game);
    std::filesystem::create_directories(pc.path() / L"Games" / L"Sleeper Two");
    std::filesystem::copy_file(os::executable_dir() / L"host_windows_child.exe", game / L"sleeper.exe");
    std::string root = win::to_utf8(pc.path().native());
    auto stop = std::make_shared<StopSignal>();
    std::jthread sleeper([&] {
        os::run_process({win::to_utf8((game / L"sleeper.exe").native()), {"sleep"}}, [](std::string_view) {},
                        {std::chrono::seconds(60), stop});
    });
    std::string upper = root + "\\GAMES\\SLEEPER";
    std::string slashed = root + "/Games/Sleeper/";
    std::vector<std::string> asked = {root + "\\Games\\Sleeper Two", upper, slashed};
    std::vector<std::string> running;
    for (int i = 0; i < 200 && running.size() < 2; ++i) {
        running = running_games(asked);
        if (running.size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(running, (std::vector<std::string>{upper, slashed}));
    stop->stop();
    sleeper.join();
    EXPECT_TRUE(running_games(asked).empty());
}
