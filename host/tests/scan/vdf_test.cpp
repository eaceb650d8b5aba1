#include <gtest/gtest.h>

#include "scan/vdf.h"
#include "scan_fixture.h"

using namespace stowly;
using stowly::testing::BinaryVdf;

TEST(TextVdf, ReadsNestedMapsEscapesCommentsAndConditions) {
    const char* text =
        "\xEF\xBB\xBF// written by Steam\n"
        "\"libraryfolders\"\n{\n"
        "\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/deck/My \\\"Games\\\"\"\n"
        "\t\t\"win\"\t\t\"D:\\\\SteamLibrary\"\n"
        "\t\t\"apps\" { \"20900\" \"16806260261\" }\n"
        "\t\tbare value  [$LINUX]\n\t}\n}\n";
    auto doc = scan::read_text_vdf(text);
    ASSERT_TRUE(doc) << doc.error();
    const scan::VdfNode* library = doc->at({"LibraryFolders", "0"});  // keys match without regard to case
    ASSERT_TRUE(library);
    EXPECT_EQ(library->get("path"), "/home/deck/My \"Games\"");
    EXPECT_EQ(library->get("WIN"), "D:\\SteamLibrary");
    EXPECT_EQ(library->get("bare"), "value");
    EXPECT_EQ(library->at({"apps"})->get("20900"), "16806260261");
    EXPECT_EQ(library->get("apps"), std::nullopt) << "a map has no text";
    EXPECT_EQ(library->get("missing"), std::nullopt);
}

TEST(TextVdf, AKeyMetTwiceKeepsItsFirstValue) {
    auto doc = scan::read_text_vdf("\"a\" { \"name\" \"first\" \"Name\" \"second\" }");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->at({"a"})->get("name"), "first");
    EXPECT_EQ(doc->at({"a"})->children.size(), 1u);
}

TEST(TextVdf, RefusesWhatIsNotAWholeDocument) {
    struct Case {
        const char* name;
        std::string text;
        const char* why;
    } cases[] = {
        {"an unclosed brace", "\"a\"\n{\n\"b\" \"c\"\n", "a brace not closed"},
        {"an unclosed quote", "\"a\" \"b", "a quote not closed"},
        {"a stray closing brace", "\"a\" \"b\"\n}\n", "a closing brace without its opening one"},
        {"a key without a value", "\"a\" { \"b\" }", "without a value"},
        {"a brace for a key", "{ \"a\" \"b\" }", "a brace where a key was expected"},
        {"nesting past the limit", std::string(200, '\0'), "nested too deeply"},
    };
    cases[5].text.clear();
    for (int i = 0; i < 100; ++i) cases[5].text += "\"k\" { ";
    for (const Case& c : cases) {
        auto doc = scan::read_text_vdf(c.text);
        ASSERT_FALSE(doc) << c.name;
        EXPECT_NE(doc.error().find(c.why), std::string::npos) << c.name << ": " << doc.error();
    }
    EXPECT_TRUE(scan::read_text_vdf("")) << "an empty file is an empty document";
}

TEST(BinaryVdf, ReadsAShortcutsFileWithEveryValueType) {
    std::string bytes = BinaryVdf()
                            .map("shortcuts")
                            .map("0")
                            .int32("appid", -166058501)
                            .text("AppName", "Moonlighter")
                            .map("tags")
                            .text("0", "favorite")
                            .end()
                            .end()
                            .end()
                            .end()
                            .bytes();
    // A float and a 64-bit value inside the entry, as some files carry.
    std::string extra = std::string(
                            "\x03"
                            "scale\0",
                            7) +
                        std::string("\x00\x00\xc0\x3f", 4) +
                        std::string(
                            "\x07"
                            "big\0",
                            5) +
                        std::string("\x01\x00\x00\x00\x00\x00\x00\x80", 8);
    bytes.insert(bytes.find(std::string("\0tags", 5)), extra);
    auto doc = scan::read_binary_vdf(bytes);
    ASSERT_TRUE(doc) << doc.error();
    const scan::VdfNode* entry = doc->at({"shortcuts", "0"});
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->get("APPID"), "-166058501");
    EXPECT_EQ(entry->get("appname"), "Moonlighter");
    EXPECT_EQ(entry->get("scale"), "1.5");
    EXPECT_EQ(entry->get("big"), "9223372036854775809");
    EXPECT_EQ(entry->at({"tags"})->get("0"), "favorite");
}

TEST(BinaryVdf, RefusesBytesCutShortOrOfAnUnknownType) {
    std::string whole =
        BinaryVdf().map("shortcuts").map("0").int32("appid", 7).text("AppName", "x").end().end().end().bytes();
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"a map not closed", whole.substr(0, whole.size() - 2), "a map not closed"},
        {"a number cut short", whole.substr(0, whole.find("appid") + 8), "a number cut short"},
        {"a text without its end", whole.substr(0, whole.find("AppName") + 9), "without its end"},
        {"an unknown type", std::string("\x09name\0", 6), "an unknown type 9"},
        {"nesting past the limit", std::string(), "nested too deeply"},
    };
    for (int i = 0; i < 100; ++i) cases[4].bytes += std::string("\x00k\0", 3);
    for (const Case& c : cases) {
        auto doc = scan::read_binary_vdf(c.bytes);
        ASSERT_FALSE(doc) << c.name;
        EXPECT_NE(doc.error().find(c.why), std::string::npos) << c.name << ": " << doc.error();
    }
    EXPECT_TRUE(scan::read_binary_vdf(whole.substr(0, whole.size() - 1))) << "the root may end with the file";
}
