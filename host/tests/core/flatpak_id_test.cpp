#include <gtest/gtest.h>

#include <string>

#include "core/flatpak_id.h"

using namespace stowly;

TEST(FlatpakId, AcceptsOnlyWhatFlatpakAcceptsAsAnApplicationId) {
    struct Case {
        std::string id;
        bool valid;
    } cases[] = {
        {"org.example.Game", true},
        {"com.valvesoftware.Steam", true},
        {"io.itch.itch", true},
        {"net.lutris.Lutris", true},
        {"org.some_project.App", true},
        {"org.example.Game-Beta", true},  // a dash is allowed in the last element
        {"_org.example.Game", true},
        {"org.example.Game.Sub.Deep", true},
        {"org.example", false},  // two elements are a bus name, not an app id
        {"Game", false},
        {"", false},
        {".org.example.Game", false},
        {"org.example.Game.", false},
        {"org..Game", false},
        {"org.filezilla-project.Filezilla", false},  // a dash outside the last element
        {"org.7zip.Archiver", false},
        {"org.example.2048", false},
        {"org.example.Gäme", false},
        {"org.example.Game Two", false},
        {"--system", false},
        {"-y.example.Game", false},
        {"org.example/Game.x", false},
        {"app/org.example.Game/x86_64/stable", false},
        {"org.example.Game;rm", false},
        {"org.example.Game\n", false},
        {"org.example." + std::string(243, 'a'), true},  // 255 characters
        {"org.example." + std::string(244, 'a'), false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_flatpak_app_id(c.id), c.valid) << c.id;
}
