#include "core/dispatcher.h"

#include <atomic>
#include <exception>
#include <memory>

namespace stowly {

Dispatcher::Dispatcher(std::vector<Command> table, std::shared_ptr<UiExecutor> ui, WorkerPool& pool)
    : m_table(std::move(table)), m_ui(std::move(ui)), m_pool(pool) {}

Result<Json> run_guarded(std::string_view command, const Job& job) {
    try {
        return job();
    } catch (const std::exception& e) {
        return fail("command " + std::string(command) + " failed: " + e.what());
    } catch (...) {
        return fail("command " + std::string(command) + " failed unexpectedly");
    }
}

namespace {
// Guards the promise on the page side: a second answer would be a host bug, never a
// second resolution.
Reply once(Reply reply) {
    auto answered = std::make_shared<std::atomic<bool>>(false);
    return [reply = std::move(reply), answered](Result<Json> result) {
        if (!answered->exchange(true)) reply(std::move(result));
    };
}
}  // namespace

void Dispatcher::call(const std::string& name, const Json& args, Reply reply) {
    reply = once(std::move(reply));
    const Command* command = nullptr;
    for (const Command& c : m_table)
        if (c.name == name) command = &c;
    if (!command) return reply(fail("Command " + name + " not found"));

    Job job;
    Result<Json> decoded = run_guarded(name, [&]() -> Result<Json> {
        Result<Job> made = command->decode(Args(name, args));
        TRY(made);
        job = std::move(made).value();
        return Json();
    });
    if (!decoded) return reply(std::move(decoded));

    if (command->runs_on == RunsOn::UiThread) return reply(run_guarded(name, job));

    try {
        m_pool.submit([name, job = std::move(job), reply, ui = m_ui]() mutable {
            auto result = std::make_shared<Result<Json>>(run_guarded(name, job));
            ui->post([reply = std::move(reply), result] { reply(std::move(*result)); });
        });
    } catch (const std::exception& e) {
        reply(fail("command " + name + " could not start: no worker thread (" + e.what() + ")"));
    }
}

}  // namespace stowly
