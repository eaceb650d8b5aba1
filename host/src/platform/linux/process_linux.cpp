#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <thread>

#include "platform/process.h"
#include "support/system_error.h"

extern char** environ;

namespace stowly::os {

namespace {

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            m_fd = other.m_fd;
            other.m_fd = -1;
        }
        return *this;
    }
    int get() const { return m_fd; }
    void reset() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// A pipe whose ends are closed in every child except where the spawn puts them.
Result<std::pair<Fd, Fd>> make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail(errno_text(errno));
    return std::pair<Fd, Fd>{Fd(fds[0]), Fd(fds[1])};
}

class FileActions {
public:
    FileActions() { ::posix_spawn_file_actions_init(&m_actions); }
    ~FileActions() { ::posix_spawn_file_actions_destroy(&m_actions); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    // The actions run in order, so this comes after the descriptors are put in place.
    // Descriptors that libraries opened without close-on-exec must not leak into games and
    // scanners, which may outlive the host.
    posix_spawn_file_actions_t* get() {
        ::posix_spawn_file_actions_addclosefrom_np(&m_actions, 3);
        return &m_actions;
    }
    void null_device(int target, int flags) {
        ::posix_spawn_file_actions_addopen(&m_actions, target, "/dev/null", flags, 0);
    }
    void dup_to(int fd, int target) { ::posix_spawn_file_actions_adddup2(&m_actions, fd, target); }

private:
    posix_spawn_file_actions_t m_actions;
};

std::vector<char*> argv_of(const ProcessSpec& spec, std::vector<std::string>& storage) {
    storage.clear();
    storage.push_back(spec.program);
    storage.insert(storage.end(), spec.args.begin(), spec.args.end());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    return argv;
}

// Reads a descriptor to its end, handing over what arrives chunk by chunk.
template <class Sink>
void drain(int fd, Sink&& sink) {
    char buffer[8192];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        sink(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
}

Result<ExitStatus> wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return fail(errno_text(errno));
    }
    if (WIFSIGNALED(status))
        return ExitStatus{ExitStatus::How::Signalled, static_cast<std::uint32_t>(WTERMSIG(status))};
    return ExitStatus{ExitStatus::How::Exited, static_cast<std::uint32_t>(WEXITSTATUS(status))};
}

}  // namespace

RunOutcome run_process(const ProcessSpec& spec, const OutputSink& on_stdout, const RunLimits& limits) {
    RunOutcome outcome;
    auto out = make_pipe();
    auto err = make_pipe();
    if (!out || !err) {
        outcome.error = RunError{RunStage::Start, out ? err.error() : out.error()};
        return outcome;
    }
    auto [out_read, out_write] = std::move(out).value();
    auto [err_read, err_write] = std::move(err).value();

    FileActions actions;
    actions.null_device(STDIN_FILENO, O_RDONLY);
    actions.dup_to(out_write.get(), STDOUT_FILENO);
    actions.dup_to(err_write.get(), STDERR_FILENO);
    std::vector<std::string> storage;
    std::vector<char*> argv = argv_of(spec, storage);
    // A run that may be ended gets a process group of its own, which is ended as a whole.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    if (limits.any()) {
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        ::posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = 0;
    int spawned = ::posix_spawnp(&pid, spec.program.c_str(), actions.get(), &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        outcome.error = RunError{RunStage::Start, errno_text(spawned)};
        return outcome;
    }
    // Only the child keeps the write ends, so the reads end when it does.
    out_write.reset();
    err_write.reset();

    std::optional<Watchdog> watchdog;
    if (limits.any()) watchdog.emplace(limits.time_limit, limits.stop, [pid] { ::kill(-pid, SIGKILL); });

    std::jthread stderr_reader([&outcome, fd = err_read.get()] {
        drain(fd, [&](std::string_view bytes) { keep_stderr(outcome.stderr_bytes, bytes); });
    });
    drain(out_read.get(), on_stdout);
    stderr_reader.join();

    if (watchdog) {
        // The child stays a zombie until it is reaped below, so its id (and its group's) cannot
        // pass to another process while the watchdog may still end it.
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
        }
        outcome.ending = watchdog->finish();
    }
    Result<ExitStatus> status = wait_for(pid);
    if (!status) {
        outcome.error = RunError{RunStage::Wait, status.error()};
        return outcome;
    }
    outcome.status = status.value();
    return outcome;
}

Result<Unit> start_detached(const ProcessSpec& spec, StdStreams streams) {
    FileActions actions;
    if (streams == StdStreams::NullDevice) {
        actions.null_device(STDIN_FILENO, O_RDONLY);
        actions.null_device(STDOUT_FILENO, O_WRONLY);
        actions.null_device(STDERR_FILENO, O_WRONLY);
    }
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    // Its own session, so the program outlives the host and is not hit by its terminal's signals.
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<std::string> storage;
    std::vector<char*> argv = argv_of(spec, storage);
    pid_t pid = 0;
    int spawned = ::posix_spawnp(&pid, spec.program.c_str(), actions.get(), &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return fail(errno_text(spawned));
    // Nobody waits for a started program, but its exit must not leave a zombie behind.
    std::thread([pid] { (void)wait_for(pid); }).detach();
    return Unit{};
}

}  // namespace stowly::os
