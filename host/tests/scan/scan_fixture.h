#pragma once

// Fixture machines for the native scan: a root folder made for the test, read as a machine
// whose absolute paths lie under it, with a home and a mount list of the test's choosing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scan/machine.h"
#include "scan/native_scan.h"
#include "stand_ins.h"

namespace stowly::testing {

class FixtureMachine {
public:
    FixtureMachine() { m_mounts = root() + "\tINTERNAL\t1111-2222\tfixed\t1000000000\t500000000\n"; }

    std::string root() const { return m_dir.str(); }
    std::string home() const { return root() + "/home/deck"; }
    // A path of the fixture as the real machine would spell it ("/home/deck/...") made real.
    std::string at(const std::string& absolute) const { return root() + absolute; }

    std::string file(const std::string& absolute, const std::string& bytes = "") const {
        return m_dir.file(absolute.substr(1), bytes).string();
    }
    std::string folder(const std::string& absolute) const {
        std::filesystem::create_directories(at(absolute));
        return at(absolute);
    }
    // A file of `blocks` 4 KiB blocks of real data, so its allocated size is known.
    std::string data_file(const std::string& absolute, std::size_t kib) const {
        return file(absolute, std::string(kib * 1024, 'x'));
    }
    void link(const std::string& absolute, const std::string& target) const {
        std::filesystem::create_directories(std::filesystem::path(at(absolute)).parent_path());
        std::filesystem::create_symlink(target, at(absolute));
    }
    void mount(const std::string& absolute, const std::string& label, const std::string& uuid, bool removable) {
        folder(absolute);
        m_mounts += at(absolute) + "\t" + label + "\t" + uuid + "\t" + (removable ? "removable" : "fixed") +
                    "\t64000000000\t32000000000\n";
    }

    std::unique_ptr<scan::Machine> machine() const {
        m_dir.file("mounts.tsv", m_mounts);
        return scan::rooted_machine(root(), home());
    }

    // Runs the scan and answers its report, keeping its lines. With STOWLY_TEST_REPORTS set,
    // the report is also written there, for host.native_report to check against the schema.
    Json scan(std::vector<std::string>* lines = nullptr) const {
        auto m = machine();
        Json report = scan::scan_machine(*m, [lines](const std::string& line) {
            if (lines) lines->push_back(line);
        });
        if (const char* folder = std::getenv("STOWLY_TEST_REPORTS"); folder && *folder) {
            const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
            std::string name =
                std::string(test ? test->test_suite_name() : "scan") + "." + (test ? test->name() : "report");
            std::ofstream(std::filesystem::path(folder) / (name + ".json")) << report.dump(2);
        }
        return report;
    }

private:
    TempDir m_dir;
    std::string m_mounts;
};

// Valve's binary key-value bytes, built entry by entry.
class BinaryVdf {
public:
    BinaryVdf& map(const std::string& name) { return put('\x00', name); }
    BinaryVdf& end() {
        m_bytes += '\x08';
        return *this;
    }
    BinaryVdf& text(const std::string& name, const std::string& value) {
        put('\x01', name);
        m_bytes += value;
        m_bytes += '\0';
        return *this;
    }
    BinaryVdf& int32(const std::string& name, std::int32_t value) {
        put('\x02', name);
        auto u = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i) m_bytes += static_cast<char>((u >> (8 * i)) & 0xFF);
        return *this;
    }
    const std::string& bytes() const { return m_bytes; }

private:
    BinaryVdf& put(char type, const std::string& name) {
        m_bytes += type;
        m_bytes += name;
        m_bytes += '\0';
        return *this;
    }
    std::string m_bytes;
};

inline std::string app_manifest(const std::string& id, const std::string& name, const std::string& dir,
                                const std::string& flags = "4", const std::string& size = "1102323116") {
    return "\"AppState\"\n{\n\t\"appid\"\t\t\"" + id + "\"\n\t\"name\"\t\t\"" + name + "\"\n\t\"StateFlags\"\t\t\"" +
           flags + "\"\n\t\"installdir\"\t\t\"" + dir +
           "\"\n\t\"lastupdated\"\t\t\"1702688752\"\n\t\"SizeOnDisk\"\t\t\"" + size +
           "\"\n\t\"StagingSize\"\t\t\"0\"\n}\n";
}

// A libraryfolders.vdf naming each library (as the real machine spells it) with its app ids.
inline std::string library_folders(const std::vector<std::pair<std::string, std::vector<std::string>>>& libraries) {
    std::string text = "\"libraryfolders\"\n{\n";
    for (std::size_t i = 0; i < libraries.size(); ++i) {
        text += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" + libraries[i].first +
                "\"\n\t\t\"label\"\t\t\"\"\n\t\t\"contentid\"\t\t\"2467261419635368266\"\n\t\t\"totalsize\"\t\t\"0\"\n"
                "\t\t\"apps\"\n\t\t{\n";
        for (const std::string& id : libraries[i].second) text += "\t\t\t\"" + id + "\"\t\t\"16806260261\"\n";
        text += "\t\t}\n\t}\n";
    }
    return text + "}\n";
}

// Every game of a report, by name.
inline std::map<std::string, Json> games_by_name(const Json& report) {
    std::map<std::string, Json> games;
    for (const Json& location : report["locations"])
        for (const Json& game : location["games"]) games[game["name"].get<std::string>()] = game;
    return games;
}

inline std::map<std::string, Json> leftovers_by_path(const Json& report) {
    std::map<std::string, Json> out;
    for (const Json& leftover : report["leftovers"]) out[leftover["path"].get<std::string>()] = leftover;
    return out;
}

}  // namespace stowly::testing
