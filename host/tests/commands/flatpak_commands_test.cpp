/*
 * Checks what reaches the flatpak program when a game is launched or uninstalled by its
 * application id, and what is made of its answer. The tests set up a StandIns first, put a script
 * in place of flatpak where one is needed, then call launch_game or uninstall_game. Messages are
 * compared whole, so rewording one breaks these tests.
 */
#include <gtest/gtest.h>

#include "commands/process_commands.h"
#include "commands/uninstall_commands.h"
#include "stand_ins.h"

using namespace stowly;
using namespace std::chrono_literals;
using stowly::testing::StandIns;

namespace {

Spec flatpak(std::string id) { return {"flatpak", std::move(id), std::nullopt, std::nullopt}; }

}  // namespace

TEST(FlatpakApps, RunAndUninstallHandFlatpakTheIdAsOneArgument) {
    StandIns programs;
    programs.program("flatpak", "");
    auto started = launch_game(flatpak("org.example.Game"));
    ASSERT_TRUE(started.ok()) << started.error();
    EXPECT_EQ(started.value(), "Started org.example.Game");
    EXPECT_EQ(programs.args("flatpak", 5s), (std::vector<std::string>{"run", "org.example.Game"}));

    auto removed = uninstall_game(flatpak("org.example.Game-Beta"));
    ASSERT_TRUE(removed.ok()) << removed.error();
    EXPECT_EQ(removed.value(), "Removed org.example.Game-Beta");
    EXPECT_EQ(programs.args("flatpak"),
              (std::vector<std::string>{"uninstall", "--noninteractive", "org.example.Game-Beta"}));
}

TEST(FlatpakApps, AnythingButAnApplicationIdIsRefusedBeforeFlatpakStarts) {
    StandIns programs;
    programs.program("flatpak", "");
    // Each id fails for its own reason: an option, two name parts where an id needs three, a full
    // ref with slashes, a space, a shell separator, and nothing at all.
    for (std::string id : {"--system", "org.example", "app/org.example.Game/x86_64/stable", "org.example.Game other",
                           "org.example.Game;reboot", ""}) {
        EXPECT_EQ(launch_game(flatpak(id)).error(), "refusing " + id + ": not a Flatpak application id");
        EXPECT_EQ(uninstall_game(flatpak(id)).error(), "refusing " + id + ": not a Flatpak application id");
    }
    // Asked once after all twelve calls, so a single start of flatpak by either command would show
    // here.
    EXPECT_FALSE(programs.args("flatpak", 200ms));
}

TEST(FlatpakApps, AFailedRemovalSaysWhatFlatpakSaid) {
    StandIns programs;
    struct Case {
        std::string stand_in, error;
    } cases[] = {
        {"echo 'error: org.example.Game/*unspecified*/master not installed' >&2; exit 1",
         "Flatpak could not remove org.example.Game: error: org.example.Game/*unspecified*/master not installed"},
        {"exit 3", "Flatpak could not remove org.example.Game (exit code: 3)"},
        {"kill -9 $$", "Flatpak could not remove org.example.Game (signal 9)"},
    };
    for (const Case& c : cases) {
        // Replaces the script of the case before. What flatpak printed wins over its exit code, a
        // silent failure falls back to the code, and a shell that kills itself has only a signal
        // to report.
        programs.program("flatpak", c.stand_in);
        EXPECT_EQ(uninstall_game(flatpak("org.example.Game")).error(), c.error) << c.stand_in;
    }
}

TEST(FlatpakApps, NoFlatpakOnTheSystemIsSaidPlainly) {
    StandIns programs;
    ::setenv("PATH", programs.dir().str().c_str(), 1);
    EXPECT_EQ(launch_game(flatpak("org.example.Game")).error(),
              "could not start Flatpak: No such file or directory (os error 2)");
    EXPECT_EQ(uninstall_game(flatpak("org.example.Game")).error(),
              "could not start Flatpak: No such file or directory (os error 2)");
}
