#include "commands/native_scan_runner.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "scan/scan_fixture.h"

using namespace stowly;
using stowly::testing::FixtureMachine;

namespace {

// A machine that hands every call to another and lets a test step in before each listing.
class ListingHook : public scan::Machine {
public:
    explicit ListingHook(const scan::Machine& inner) : m_inner(inner) {}
    Result<std::string> read_file(const std::string& path, std::uint64_t limit) const override {
        return m_inner.read_file(path, limit);
    }
    Result<std::vector<scan::Entry>> list(const std::string& folder) const override {
        before_listing();
        return m_inner.list(folder);
    }
    scan::Stat stat(const std::string& path, bool follow) const override { return m_inner.stat(path, follow); }
    std::optional<std::string> resolve(const std::string& path) const override { return m_inner.resolve(path); }
    std::optional<std::string> env(const std::string& name) const override { return m_inner.env(name); }
    std::vector<scan::Mount> mounts() const override { return m_inner.mounts(); }
    std::string home() const override { return m_inner.home(); }
    std::string place(const std::string& path) const override { return m_inner.place(path); }

protected:
    virtual void before_listing() const = 0;

private:
    const scan::Machine& m_inner;
};

// A machine whose every listing takes a while, as a drive that stopped answering would.
class SlowMachine final : public ListingHook {
public:
    SlowMachine(const scan::Machine& inner, std::chrono::milliseconds delay) : ListingHook(inner), m_delay(delay) {}
    mutable std::atomic<int> listings{0};

private:
    void before_listing() const override {
        std::this_thread::sleep_for(m_delay);
        ++listings;
    }
    std::chrono::milliseconds m_delay;
};

// The nice value and I/O class of the calling thread.
std::pair<int, int> this_threads_priority() {
    pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
    errno = 0;
    int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(self));
    long io = ::syscall(SYS_ioprio_get, 1, self);
    return {nice, static_cast<int>(io >> 13)};
}

// A machine that notes the priority of every thread that lists a folder on it.
class WatchedMachine final : public ListingHook {
public:
    using ListingHook::ListingHook;
    mutable std::mutex lock;
    mutable std::set<std::pair<int, int>> seen;

private:
    void before_listing() const override {
        std::lock_guard held(lock);
        seen.insert(this_threads_priority());
    }
};

void one_game(FixtureMachine& fx, int folders = 1) {
    const std::string apps = "/home/deck/.local/share/Steam/steamapps";
    fx.file(apps + "/appmanifest_10.acf", stowly::testing::app_manifest("10", "Game", "Game"));
    for (int i = 0; i < folders; ++i) fx.data_file(apps + "/common/Game/d" + std::to_string(i) + "/a.dat", 4);
}

}  // namespace

TEST(ScanRoute, LinuxScansNativelyUnlessThePowerShellRouteIsAsked) {
    EXPECT_EQ(scan_route(nullptr), ScanRoute::Native);
    EXPECT_EQ(scan_route(""), ScanRoute::Native);
    EXPECT_EQ(scan_route("native"), ScanRoute::Native);
    EXPECT_EQ(scan_route("powershell"), ScanRoute::PowerShell);
}

TEST(NativeScanPc, PrintsALinePerLauncherAndGameAndAnswersTheReportsText) {
    FixtureMachine fx;
    one_game(fx);
    auto machine = fx.machine();
    std::vector<std::string> lines;
    auto text = native_scan_pc(*machine, [&](const std::string& line) { lines.push_back(line); });
    ASSERT_TRUE(text) << text.error();
    Json report = Json::parse(text.value());
    EXPECT_EQ(report["source"], "linux");
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Steam");
    EXPECT_NE(lines[1].find("  Game   [steamapps/appmanifest]"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], "Steam: 1 game");
    EXPECT_EQ(lines.back().rfind("Done: 1 locations, 1 games, ", 0), 0u) << lines.back();
}

TEST(NativeScanPc, EndsWhenStoppedOrPastItsTimeLimitSayingWhy) {
    FixtureMachine fx;
    one_game(fx, 200);
    auto fixture = fx.machine();
    SlowMachine quick(*fixture, std::chrono::milliseconds(0));
    ASSERT_TRUE(native_scan_pc(quick, [](const std::string&) {}));
    const int whole = quick.listings.load();

    SlowMachine slow(*fixture, std::chrono::milliseconds(30));
    auto stopped = std::make_shared<StopSignal>();
    stopped->stop();
    auto closed = native_scan_pc(
        slow, [](const std::string&) {}, os::RunLimits{std::chrono::milliseconds(0), stopped});
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error(), "the scan was stopped: the window was closed");

    SlowMachine late_machine(*fixture, std::chrono::milliseconds(30));
    auto late = native_scan_pc(
        late_machine, [](const std::string&) {}, os::RunLimits{std::chrono::milliseconds(1000), nullptr});
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error(), "the scan was stopped: the scanner did not finish within 1 second");
    // The game's 200 folders take most of the whole scan's listings; at four listings per 30 ms a
    // scan that stopped at the limit left many of them unlisted.
    EXPECT_LT(late_machine.listings.load(), whole - 20) << "it stopped listing once the limit passed";
}

TEST(NativeScanPc, AnAutomaticScanReadsAtBackgroundPriorityAndLeavesTheCallersThreadAsItWas) {
    FixtureMachine fx;
    one_game(fx, 40);
    auto fixture = fx.machine();
    const auto before = this_threads_priority();
    ASSERT_EQ(before.first, 0) << "the test runs at normal priority";

    WatchedMachine normal(*fixture);
    ASSERT_TRUE(native_scan_pc(
        normal, [](const std::string&) {}, {}, os::Priority::Normal));
    EXPECT_EQ(normal.seen.count({19, 3}), 0u) << "a scan the user asked for runs at normal priority";

    WatchedMachine background(*fixture);
    auto text = native_scan_pc(
        background, [](const std::string&) {}, {}, os::Priority::Background);
    ASSERT_TRUE(text) << text.error();
    ASSERT_FALSE(background.seen.empty());
    // Every thread that read the machine, the measuring walk's helpers among them: nice 19, idle I/O.
    EXPECT_EQ(background.seen, (std::set<std::pair<int, int>>{{19, 3}}));
    EXPECT_EQ(this_threads_priority(), before) << "the worker that asked keeps its own priority";
}
