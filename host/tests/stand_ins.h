#pragma once

// Real temporary folders, and stand-in programs on PATH that record how they were started.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace stowly::testing {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "stowly-test-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }

    // Writes a file with the given bytes, creating its folders.
    std::filesystem::path file(const std::filesystem::path& relative, const std::string& bytes = "") const {
        std::filesystem::path full = m_path / relative;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << bytes;
        return full;
    }
    // A file of `size` bytes without writing them.
    std::filesystem::path sized_file(const std::filesystem::path& relative, std::uintmax_t size) const {
        std::filesystem::path full = file(relative);
        std::filesystem::resize_file(full, size);
        return full;
    }
    std::filesystem::path folder(const std::filesystem::path& relative) const {
        std::filesystem::create_directories(m_path / relative);
        return m_path / relative;
    }

private:
    std::filesystem::path m_path;
};

inline std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Whether the process whose id a file holds is running; one that has ended but that its parent
// has not yet reaped counts as gone.
inline bool process_alive(const std::filesystem::path& pid_file) {
    std::string pid = read_all(pid_file);
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    if (pid.empty()) return false;
    std::string state = read_all("/proc/" + pid + "/stat");
    return !state.empty() && state.find(") Z ") == std::string::npos;
}

// Polls `done` until it holds or the time runs out; answers whether it held.
template <class Done>
bool within(std::chrono::milliseconds limit, Done done) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Stand-in programs in a folder put in front of PATH for the fixture's lifetime. Each one
// records its arguments (NUL-separated) in <name>.args beside it, then runs its body.
class StandIns {
public:
    StandIns() : m_bin(m_dir.folder("bin")) {
        const char* old = std::getenv("PATH");
        m_old_path = old ? old : "";
        ::setenv("PATH", (m_bin.string() + ":" + m_old_path).c_str(), 1);
    }
    ~StandIns() { ::setenv("PATH", m_old_path.c_str(), 1); }

    void program(const std::string& name, const std::string& body) {
        std::filesystem::path script = m_bin / name;
        std::string record = (m_bin / (name + ".args")).string();
        std::ofstream(script) << "#!/bin/sh\n"
                              << "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" << record << ".tmp'\n"
                              << "mv '" << record << ".tmp' '" << record << "'\n"
                              << body << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }

    // The arguments of the last start, or nothing when the program was not started; waits a
    // little for programs that were started without being waited for.
    std::optional<std::vector<std::string>> args(const std::string& name,
                                                 std::chrono::milliseconds wait = std::chrono::milliseconds(0)) const {
        std::filesystem::path record = m_bin / (name + ".args");
        auto deadline = std::chrono::steady_clock::now() + wait;
        while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!std::filesystem::exists(record)) return std::nullopt;
        std::vector<std::string> out;
        std::string all = read_all(record), item;
        for (char c : all) {
            if (c == '\0') {
                out.push_back(item);
                item.clear();
            } else {
                item += c;
            }
        }
        return out;
    }

    // The last argument of the last PowerShell start: the command text.
    std::optional<std::string> powershell_command() const {
        auto a = args("powershell.exe");
        if (!a || a->empty()) return std::nullopt;
        return a->back();
    }

    const TempDir& dir() const { return m_dir; }

private:
    TempDir m_dir;
    std::filesystem::path m_bin;
    std::string m_old_path;
};

}  // namespace stowly::testing
