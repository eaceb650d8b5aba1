#include "app/invoke.h"

#include <condition_variable>
#include <deque>
#include <iostream>
#include <mutex>
#include <optional>

#include "app/command_table.h"
#include "core/dispatcher.h"

namespace stowly {

namespace {

// The UI thread of a windowless run: the main thread drains this queue until the answer.
class QueueExecutor final : public UiExecutor {
public:
    void post(Task task) override {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        m_wake.notify_one();
    }

    template <class Done>
    void run_until(Done done) {
        while (!done()) {
            Task task;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return !m_tasks.empty(); });
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_tasks;
};

class StderrEvents final : public EventSink {
public:
    void emit(std::string_view event, const Json& payload) override {
        std::lock_guard lock(m_mutex);
        std::cerr << event << ' ' << payload.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
    }

private:
    std::mutex m_mutex;
};

}  // namespace

int run_invoke(const std::string& name, const std::string& json_args) {
    Json args = Json::object();
    if (!json_args.empty()) {
        args = Json::parse(json_args, nullptr, false);
        if (args.is_discarded()) {
            std::cerr << "invalid JSON arguments: " << json_args << std::endl;
            return 2;
        }
    }
    auto ui = std::make_shared<QueueExecutor>();
    WorkerPool pool;
    Dispatcher dispatcher(command_table({std::make_shared<StderrEvents>(), nullptr}), ui, pool);

    std::optional<Result<Json>> answer;
    ui->post([&] { dispatcher.call(name, args, [&](Result<Json> result) { answer = std::move(result); }); });
    ui->run_until([&] { return answer.has_value(); });

    if (!answer->ok()) {
        std::cerr << answer->error() << std::endl;
        return 1;
    }
    std::cout << answer->value().dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
    return 0;
}

}  // namespace stowly
