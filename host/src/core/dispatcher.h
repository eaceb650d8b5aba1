#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/args.h"
#include "core/executor.h"
#include "core/json.h"
#include "core/result.h"
#include "core/worker_pool.h"

namespace stowly {

enum class RunsOn { UiThread, Worker };

// The work of one call, with its arguments already decoded.
using Job = std::function<Result<Json>()>;

struct Command {
    std::string name;
    RunsOn runs_on;
    // Decodes the arguments and returns the work; a decoding error answers the call at once.
    std::function<Result<Job>(const Args&)> decode;
};

using Reply = std::function<void(Result<Json>)>;

// Matches a call to the command table and answers it exactly once: synchronous commands on
// the UI thread, the others on a blocking worker with the answer handed back to the UI thread.
// A worker keeps the UI executor alive until it has posted its answer, so a job that ends
// after the dispatcher, the pool or the window has gone still posts somewhere that exists.
class Dispatcher {
public:
    Dispatcher(std::vector<Command> table, std::shared_ptr<UiExecutor> ui, WorkerPool& pool);

    // Called on the UI thread.
    void call(const std::string& name, const Json& args, Reply reply);

private:
    std::vector<Command> m_table;
    std::shared_ptr<UiExecutor> m_ui;
    WorkerPool& m_pool;
};

// Runs a job, turning anything it throws into the call's error text.
Result<Json> run_guarded(std::string_view command, const Job& job);

}  // namespace stowly
