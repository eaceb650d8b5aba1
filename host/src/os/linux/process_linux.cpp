#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "os/process.h"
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

// The file a bare name runs, looked up on PATH as execvp does, so that the child has nothing
// left to do between fork and exec but calls that are safe there. Error: the system's code.
Result<std::string> find_program(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const char* search = std::getenv("PATH");
    std::string_view folders = search ? search : "/usr/local/bin:/usr/bin:/bin";
    int error = ENOENT;
    while (true) {
        std::size_t colon = folders.find(':');
        std::string_view folder = folders.substr(0, colon);
        std::string candidate = (folder.empty() ? std::string(".") : std::string(folder)) + "/" + program;
        struct stat st;
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
            error = EACCES;
        }
        if (colon == std::string_view::npos) break;
        folders.remove_prefix(colon + 1);
    }
    return fail(errno_text(error));
}

// The idle I/O class for ioprio_set (linux/ioprio.h is not in every C library's headers).
constexpr int IOPRIO_WHO_PROCESS_ = 1;
constexpr int IOPRIO_IDLE_VALUE = 3 << 13;

// Lowers a process or thread (0: the caller) to the lowest CPU and I/O priority; only
// async-signal-safe calls, as it runs between fork and exec.
int lower_priority(pid_t who) {
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(who), 19) != 0) return errno;
    if (::syscall(SYS_ioprio_set, IOPRIO_WHO_PROCESS_, who, IOPRIO_IDLE_VALUE) != 0) return errno;
    return 0;
}

// Starts a program that may be ended early: in a process group of its own, which the caller
// ends as a whole, and told to end should the thread that started it (the one waiting for it)
// go, as it does when the host dies. posix_spawn cannot ask for the second.
Result<pid_t> spawn_guarded(const std::string& file, std::vector<char*>& argv, int out, int err, Priority priority) {
    auto report = make_pipe();
    if (!report) return fail(report.error());
    auto [report_read, report_write] = std::move(report).value();
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0) return fail(errno_text(errno));
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec: other threads may hold locks.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);  // the host ended before the request took hold
        if (priority == Priority::Background) {
            // Lowered before exec, so nothing of the program ever runs at normal priority.
            if (int error = lower_priority(0)) {
                (void)!::write(report_write.get(), &error, sizeof error);
                ::_exit(127);
            }
        }
        int null = ::open("/dev/null", O_RDONLY);
        if (null < 0 || ::dup2(null, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
            ::dup2(err, STDERR_FILENO) < 0) {
            int error = errno;
            (void)!::write(report_write.get(), &error, sizeof error);
            ::_exit(127);
        }
        // As with posix_spawn: descriptors opened without close-on-exec stay with the host.
        ::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
        ::execve(file.c_str(), argv.data(), environ);
        int error = errno;
        (void)!::write(report_write.get(), &error, sizeof error);
        ::_exit(127);
    }
    // Also here, so that the group exists before the watchdog may end it.
    ::setpgid(pid, pid);
    report_write.reset();
    int error = 0;
    ssize_t n;
    while ((n = ::read(report_read.get(), &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (n == static_cast<ssize_t>(sizeof error)) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return fail(errno_text(error));
    }
    return pid;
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

    std::vector<std::string> storage;
    std::vector<char*> argv = argv_of(spec, storage);
    pid_t pid = 0;
    if (limits.any() || spec.priority == Priority::Background) {
        Result<std::string> file = find_program(spec.program);
        Result<pid_t> spawned = file
                                    ? spawn_guarded(file.value(), argv, out_write.get(), err_write.get(), spec.priority)
                                    : Result<pid_t>(fail(file.error()));
        if (!spawned) {
            outcome.error = RunError{RunStage::Start, spawned.error()};
            return outcome;
        }
        pid = spawned.value();
    } else {
        FileActions actions;
        actions.null_device(STDIN_FILENO, O_RDONLY);
        actions.dup_to(out_write.get(), STDOUT_FILENO);
        actions.dup_to(err_write.get(), STDERR_FILENO);
        int spawned = ::posix_spawnp(&pid, spec.program.c_str(), actions.get(), nullptr, argv.data(), environ);
        if (spawned != 0) {
            outcome.error = RunError{RunStage::Start, errno_text(spawned)};
            return outcome;
        }
    }
    // Only the child keeps the write ends, so the reads end when it does.
    out_write.reset();
    err_write.reset();

    std::optional<Watchdog> watchdog;
    // A background run is in a group of its own too, and is reaped and its group ended likewise.
    if (limits.any() || spec.priority == Priority::Background)
        watchdog.emplace(limits.time_limit, limits.stop, [pid] { ::kill(-pid, SIGKILL); });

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
        // What the program started and left running ends with it, as the job object does on
        // Windows; the group's id is still reserved by the unreaped program.
        ::kill(-pid, SIGKILL);
    }
    Result<ExitStatus> status = wait_for(pid);
    if (!status) {
        outcome.error = RunError{RunStage::Wait, status.error()};
        return outcome;
    }
    outcome.status = status.value();
    return outcome;
}

std::string powershell_program() { return "powershell.exe"; }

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

Result<Unit> enter_background_priority() {
    if (int error = lower_priority(static_cast<pid_t>(::gettid()))) return fail(errno_text(error));
    return Unit{};
}

std::vector<std::filesystem::path> running_executables() {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code unreadable;
        std::filesystem::path exe = std::filesystem::read_symlink(it->path() / "exe", unreadable);
        // Another user's processes, kernel threads and processes that just ended have none to read.
        if (!unreadable && !exe.empty()) found.push_back(std::move(exe));
    }
    return found;
}

}  // namespace stowly::os
