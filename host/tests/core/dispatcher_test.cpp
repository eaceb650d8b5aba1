#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "core/dispatcher.h"
#include "test_executor.h"

using namespace stowly;
using stowly::testing::TestUi;

namespace {

// Commands that report the thread they ran on, fail on demand, or wait for a signal.
struct Probe {
    std::thread::id ran_on;
    std::atomic<bool> release{false};
};

std::vector<Command> probe_table(Probe& probe) {
    auto thread_job = [&probe](const Args&) -> Result<Job> {
        return Job([&probe]() -> Result<Json> {
            probe.ran_on = std::this_thread::get_id();
            return Json("ran");
        });
    };
    return {
        {"sync", RunsOn::UiThread, thread_job},
        {"async", RunsOn::Worker, thread_job},
        {"throws", RunsOn::Worker,
         [](const Args&) -> Result<Job> {
             return Job([]() -> Result<Json> { throw std::runtime_error("disk on fire"); });
         }},
        {"throws_oddly", RunsOn::Worker,
         [](const Args&) -> Result<Job> { return Job([]() -> Result<Json> { throw 42; }); }},
        {"waits", RunsOn::Worker,
         [&probe](const Args& args) -> Result<Job> {
             auto tag = args.text("tag");
             if (!tag) return std::move(tag).take_error();
             return Job([&probe, tag = tag.value()]() -> Result<Json> {
                 while (tag == "first" && !probe.release) std::this_thread::yield();
                 return Json(tag);
             });
         }},
    };
}

}  // namespace

TEST(Dispatcher, RunsSyncCommandsOnTheUiThreadAndAsyncOnesOffIt) {
    std::shared_ptr<TestUi> ui = std::make_shared<TestUi>();
    WorkerPool pool;
    Probe probe;
    Dispatcher dispatcher(probe_table(probe), ui, pool);

    int answers = 0;
    dispatcher.call("sync", Json::object(), [&](Result<Json> r) { answers += r.ok(); });
    EXPECT_EQ(answers, 1) << "a synchronous command answers before call() returns";
    EXPECT_EQ(probe.ran_on, std::this_thread::get_id());

    std::thread::id answered_on;
    dispatcher.call("async", Json::object(), [&](Result<Json> r) {
        answers += r.ok();
        answered_on = std::this_thread::get_id();
    });
    ASSERT_TRUE(ui->drain_until([&] { return answers == 2; }));
    EXPECT_NE(probe.ran_on, std::this_thread::get_id()) << "async work must not hold the UI thread";
    EXPECT_EQ(answered_on, std::this_thread::get_id()) << "answers travel back to the UI thread";
}

TEST(Dispatcher, AbnormalWorkerFailureRejectsTheCallAndTheHostGoesOn) {
    std::shared_ptr<TestUi> ui = std::make_shared<TestUi>();
    WorkerPool pool;
    Probe probe;
    Dispatcher dispatcher(probe_table(probe), ui, pool);
    std::vector<std::string> errors;
    for (const char* name : {"throws", "throws_oddly"})
        dispatcher.call(name, Json::object(), [&](Result<Json> r) { errors.push_back(r.ok() ? "ok" : r.error()); });
    ASSERT_TRUE(ui->drain_until([&] { return errors.size() == 2; }));
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(errors[0], "command throws failed: disk on fire");
    EXPECT_EQ(errors[1], "command throws_oddly failed unexpectedly");

    bool later_ok = false;
    dispatcher.call("async", Json::object(), [&](Result<Json> r) { later_ok = r.ok(); });
    EXPECT_TRUE(ui->drain_until([&] { return later_ok; }));
}

TEST(Dispatcher, ConcurrentCallsEachAnswerOnceInWhateverOrderTheyFinish) {
    std::shared_ptr<TestUi> ui = std::make_shared<TestUi>();
    WorkerPool pool;
    Probe probe;
    Dispatcher dispatcher(probe_table(probe), ui, pool);
    std::vector<std::string> order;
    dispatcher.call("waits", {{"tag", "first"}}, [&](Result<Json> r) { order.push_back(r.value()); });
    dispatcher.call("waits", {{"tag", "second"}}, [&](Result<Json> r) { order.push_back(r.value()); });
    // The second call finishes while the first still blocks its worker.
    ASSERT_TRUE(ui->drain_until([&] { return order.size() == 1; }));
    EXPECT_EQ(order[0], "second");
    probe.release = true;
    ASSERT_TRUE(ui->drain_until([&] { return order.size() == 2; }));
    EXPECT_EQ(order[1], "first");
    // Nothing else arrives: each call was answered exactly once.
    EXPECT_FALSE(ui->drain_until([&] { return order.size() > 2; }, std::chrono::milliseconds(200)));
}

TEST(Dispatcher, DecodingErrorsAnswerBeforeAnyWorkStarts) {
    std::shared_ptr<TestUi> ui = std::make_shared<TestUi>();
    WorkerPool pool;
    Probe probe;
    Dispatcher dispatcher(probe_table(probe), ui, pool);
    std::optional<std::string> error;
    dispatcher.call("waits", Json::object(), [&](Result<Json> r) { error = r.ok() ? "ok" : r.error(); });
    ASSERT_TRUE(error.has_value()) << "the decoding error is answered synchronously";
    EXPECT_EQ(*error, "invalid args `tag` for command `waits`: command waits missing required key tag");
}

TEST(Dispatcher, NoWorkerThreadMeansAnErrorNotACallLeftWaiting) {
    std::shared_ptr<TestUi> ui = std::make_shared<TestUi>();
    // The system has threads to give for the first worker only.
    std::atomic<int> spawned{0};
    WorkerPool pool(32, [&](std::function<void()> body) {
        if (++spawned > 1) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        WorkerPool::spawn_thread(std::move(body));
    });
    Probe probe;
    Dispatcher dispatcher(probe_table(probe), ui, pool);
    std::vector<std::string> answers;
    auto record = [&](Result<Json> r) { answers.push_back(r.ok() ? r.value().get<std::string>() : r.error()); };
    dispatcher.call("waits", {{"tag", "first"}}, record);
    // The only worker is busy: the next call queues behind it and still gets its answer.
    dispatcher.call("waits", {{"tag", "queued"}}, record);
    probe.release = true;
    ASSERT_TRUE(ui->drain_until([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, (std::vector<std::string>{"first", "queued"}));

    // With no worker at all there is nobody to run a call: it is answered at once.
    WorkerPool empty(32, [](std::function<void()>) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    Dispatcher starved(probe_table(probe), ui, empty);
    std::optional<std::string> error;
    starved.call("async", Json::object(), [&](Result<Json> r) { error = r.ok() ? "ok" : r.error(); });
    ASSERT_TRUE(error.has_value()) << "the call was left waiting";
    EXPECT_EQ(error->rfind("command async could not start: no worker thread (", 0), 0u) << *error;
}

// What a closing window waits for: queued tasks and running ones, but never past its limit.
TEST(WorkerPool, WaitsUntilNoTaskIsQueuedOrRunningWithinItsLimit) {
    using namespace std::chrono_literals;
    WorkerPool pool(1);
    EXPECT_TRUE(pool.wait_until_idle(0ms)) << "a pool that never ran anything is idle";
    auto gate = std::make_shared<stowly::testing::Gate>();
    std::atomic<int> done{0};
    pool.submit([gate, &done] {
        gate->pass();
        ++done;
    });
    // Queued behind the first on the only worker.
    pool.submit([&done] { ++done; });
    ASSERT_TRUE(gate->someone_waits(10s));
    EXPECT_FALSE(pool.wait_until_idle(50ms)) << "a task still runs";
    gate->open();
    EXPECT_TRUE(pool.wait_until_idle(10s));
    EXPECT_EQ(done, 2) << "the queued task ran before the pool was idle";

    // A task handed to a worker that was idle counts from the moment it is queued, before the
    // worker has woken to take it.
    for (int round = 0; round < 20; ++round) {
        auto held = std::make_shared<stowly::testing::Gate>();
        pool.submit([held] { held->pass(); });
        EXPECT_FALSE(pool.wait_until_idle(0ms)) << "round " << round;
        held->open();
        ASSERT_TRUE(pool.wait_until_idle(10s));
    }
}
