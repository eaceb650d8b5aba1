#include <gtest/gtest.h>

#include "support/console_text.h"

using namespace stowly;

TEST(ConsoleText, LinesInAnOemCodePageAreDecodedAndUtf8LinesKept) {
    struct Case {
        std::string line;
        std::string text;
    } cases[] = {
        {"Pok\xC3\xA9mon", "Pok\xC3\xA9mon"},                                    // already UTF-8
        {"Steam: 3 games", "Steam: 3 games"},                                    // ASCII
        {"Pok\x82mon", "Pok\xC3\xA9mon"},                                        // é in 850 and 437
        {"Rainbow Six\xA9 Siege", "Rainbow Six\xC2\xAE Siege"},                  // ® in 850
        {"Saved to C:\\Users\\Jos\x82\\", "Saved to C:\\Users\\Jos\xC3\xA9\\"},  // a user's folder
        {"Se\xA4or \x9B \xE1", "Se\xC3\xB1or \xC3\xB8 \xC3\x9F"},                // ñ, ø (¢ in 437), ß
        {"\xB0\xDB\xFF", "\xE2\x96\x91\xE2\x96\x88\xC2\xA0"},                    // shade, block, no-break space
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(console_line_text(c.line, utf8_from_cp850), c.text) << c.line;
}

TEST(ConsoleText, WhatADecoderGivesReachesTheHostAsUtf8) {
    std::string seen;
    auto broken = [&](std::string_view bytes) {
        seen = bytes;
        return std::string("A\xFF");
    };
    EXPECT_EQ(console_line_text("Pok\x82mon", broken), "A\xEF\xBF\xBD");
    EXPECT_EQ(seen, "Pok\x82mon");
    seen.clear();
    EXPECT_EQ(console_line_text("plain", broken), "plain");
    EXPECT_EQ(seen, "") << "a UTF-8 line never reaches the decoder";
}
