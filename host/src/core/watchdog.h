#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace stowly {

// How a watched run ended.
enum class Ending { Normally, TimedOut, Stopped };

class Watchdog;

// Ends watched runs from another thread: the window closing ends a running scan. Once
// stopped, it stays stopped, and a run watched later is ended as soon as it starts.
class StopSignal {
public:
    // Ends every run watched now, before it returns: the process may be about to exit.
    void stop();
    bool stopped() const;

private:
    friend class Watchdog;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopped = false;
    std::vector<Watchdog*> m_watching;
};

// Watches one run: calls `end` (which must be quick, and safe from any thread) at most once,
// when `limit` has passed (a zero limit never passes) or the signal stops, and never after
// finish() has returned.
class Watchdog {
public:
    Watchdog(std::chrono::milliseconds limit, std::shared_ptr<StopSignal> signal, std::function<void()> end);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // The run is over: nothing is ended from now on. Answers whether it was ended, and why.
    Ending finish();

private:
    friend class StopSignal;
    void end_locked(Ending why);

    std::shared_ptr<StopSignal> m_signal;
    std::function<void()> m_end;
    Ending m_ending = Ending::Normally;
    bool m_finished = false;
    std::thread m_timer;
};

}  // namespace stowly
