// Starting other programs on Windows.
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <optional>
#include <thread>

#include "os/process.h"
#include "os/windows/handle.h"
#include "os/windows/text.h"
#include "support/win_cmdline.h"

namespace stowly::os {

namespace {

constexpr DWORD CHUNK = 8 * 1024;

bool is_file(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring environment(const wchar_t* name) {
    DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    std::wstring value(size, L'\0');
    value.resize(size ? GetEnvironmentVariableW(name, value.data(), size) : 0);
    return value;
}

// A bare program name is looked up in the system folders and then on the search path, never
// in the current folder or beside the host, where a planted copy could stand in for it.
std::optional<std::wstring> find_program(const std::wstring& program) {
    if (program.find_first_of(L"\\/:") != std::wstring::npos) return program;
    std::wstring name = program;
    if (name.find(L'.') == std::wstring::npos) name += L".exe";
    std::vector<std::wstring> folders;
    wchar_t buffer[MAX_PATH];
    if (UINT n = GetSystemDirectoryW(buffer, MAX_PATH); n && n < MAX_PATH) folders.emplace_back(buffer, n);
    if (UINT n = GetWindowsDirectoryW(buffer, MAX_PATH); n && n < MAX_PATH) folders.emplace_back(buffer, n);
    std::wstring path = environment(L"PATH");
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find(L';', start);
        std::wstring folder = path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"')
            folder = folder.substr(1, folder.size() - 2);
        if (!folder.empty()) folders.push_back(folder);
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    for (std::wstring folder : folders) {
        if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
        if (is_file(folder + name)) return folder + name;
    }
    return std::nullopt;
}

// Handles the child inherits, and only those: another thread starting a process at the
// same time must not hand our pipe ends to its child, or our reads would never end.
class InheritList {
public:
    explicit InheritList(std::vector<HANDLE> handles) : m_handles(std::move(handles)) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        m_storage.resize(size);
        m_list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(m_storage.data());
        m_ready = InitializeProcThreadAttributeList(m_list, 1, 0, &size) &&
                  UpdateProcThreadAttribute(m_list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, m_handles.data(),
                                            m_handles.size() * sizeof(HANDLE), nullptr, nullptr);
    }
    ~InheritList() {
        if (m_ready) DeleteProcThreadAttributeList(m_list);
    }
    InheritList(const InheritList&) = delete;
    InheritList& operator=(const InheritList&) = delete;
    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return m_ready ? m_list : nullptr; }

private:
    std::vector<HANDLE> m_handles;
    std::vector<char> m_storage;
    LPPROC_THREAD_ATTRIBUTE_LIST m_list = nullptr;
    bool m_ready = false;
};

struct Streams {
    HANDLE input = nullptr, output = nullptr, error = nullptr;
};

struct Started {
    win::Handle process;
    std::string error;  // set when it did not start
};

// A job that ends every process in it when it is told to, and when its last handle closes,
// so a run the host ends, or a host that ends, leaves nothing of it behind.
win::Handle make_job() {
    win::Handle job(CreateJobObjectW(nullptr, nullptr));
    if (!job) return job;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) job.reset();
    return job;
}

Started create(const ProcessSpec& spec, const Streams& streams, HANDLE job = nullptr) {
    std::vector<std::string> line{spec.program};
    line.insert(line.end(), spec.args.begin(), spec.args.end());
    std::wstring command_line = win::to_wide(windows_command_line(line));
    std::optional<std::wstring> program = find_program(win::to_wide(spec.program));
    if (!program) return {win::Handle(), win::system_error_text(ERROR_FILE_NOT_FOUND)};

    std::vector<HANDLE> inherited;
    for (HANDLE h : {streams.input, streams.output, streams.error})
        if (h && std::find(inherited.begin(), inherited.end(), h) == inherited.end()) inherited.push_back(h);
    InheritList list(inherited);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = inherited.empty() ? 0 : STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = streams.input;
    startup.StartupInfo.hStdOutput = streams.output;
    startup.StartupInfo.hStdError = streams.error;
    startup.lpAttributeList = list.get();
    DWORD flags = CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | (list.get() ? EXTENDED_STARTUPINFO_PRESENT : 0);
    const bool background = spec.priority == Priority::Background;
    if (background) flags |= IDLE_PRIORITY_CLASS;
    // Into the job before it runs, so that nothing it starts escapes the job; a background
    // program is also set to its class again before it runs, as not every system takes the
    // class from the creation flags (Wine keeps the normal one).
    if (job || background) flags |= CREATE_SUSPENDED;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program->c_str(), command_line.data(), nullptr, nullptr, !inherited.empty(), flags, nullptr,
                        nullptr, &startup.StartupInfo, &info))
        return {win::Handle(), win::system_error_text(GetLastError())};
    win::Handle process(info.hProcess), thread(info.hThread);
    if (job && !AssignProcessToJobObject(job, process.get())) {
        DWORD error = GetLastError();
        TerminateProcess(process.get(), 1);
        return {win::Handle(), win::system_error_text(error)};
    }
    if (background) SetPriorityClass(process.get(), IDLE_PRIORITY_CLASS);
    if (job || background) ResumeThread(thread.get());
    return {std::move(process), {}};
}

win::Handle null_device(DWORD access) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return win::Handle(
        CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr));
}

// A pipe whose write end the child inherits and whose read end stays with the host.
bool make_pipe(win::Handle& read_end, win::Handle& write_end) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE r = nullptr, w = nullptr;
    if (!CreatePipe(&r, &w, &inherit, 0)) return false;
    read_end.reset(r);
    write_end.reset(w);
    return SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0);
}

RunOutcome start_failure(std::string text) {
    RunOutcome outcome;
    outcome.error = RunError{RunStage::Start, std::move(text)};
    return outcome;
}

}  // namespace

RunOutcome run_process(const ProcessSpec& spec, const OutputSink& on_stdout, const RunLimits& limits) {
    win::Handle input = null_device(GENERIC_READ);
    if (!input) return start_failure(win::system_error_text(GetLastError()));
    win::Handle out_read, out_write, err_read, err_write;
    if (!make_pipe(out_read, out_write) || !make_pipe(err_read, err_write))
        return start_failure(win::system_error_text(GetLastError()));

    win::Handle job;
    if (limits.any()) {
        job = make_job();
        if (!job) return start_failure(win::system_error_text(GetLastError()));
    }
    Started started = create(spec, {input.get(), out_write.get(), err_write.get()}, job.get());
    // Only the child may hold the write ends now, so the reads below end when it does.
    input.reset();
    out_write.reset();
    err_write.reset();
    if (!started.process) return start_failure(started.error);

    std::optional<Watchdog> watchdog;
    if (job) watchdog.emplace(limits.time_limit, limits.stop, [job = job.get()] { TerminateJobObject(job, 1); });

    RunOutcome outcome;
    std::thread drain([&] {
        char buffer[CHUNK];
        DWORD read = 0;
        while (ReadFile(err_read.get(), buffer, CHUNK, &read, nullptr) && read > 0)
            keep_stderr(outcome.stderr_bytes, std::string_view(buffer, read));
    });
    char buffer[CHUNK];
    DWORD read = 0;
    while (ReadFile(out_read.get(), buffer, CHUNK, &read, nullptr) && read > 0)
        on_stdout(std::string_view(buffer, read));
    drain.join();

    DWORD code = 0;
    bool waited = WaitForSingleObject(started.process.get(), INFINITE) == WAIT_OBJECT_0;
    DWORD wait_error = GetLastError();
    if (watchdog) outcome.ending = watchdog->finish();
    if (!waited || !GetExitCodeProcess(started.process.get(), &code)) {
        outcome.error = RunError{RunStage::Wait, win::system_error_text(waited ? GetLastError() : wait_error)};
        return outcome;
    }
    outcome.status = ExitStatus{ExitStatus::How::Exited, code};
    return outcome;
}

std::string powershell_program() {
    wchar_t buffer[MAX_PATH];
    UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
    std::wstring system = n && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring(L"C:\\Windows\\System32");
    return win::to_utf8(system + L"\\WindowsPowerShell\\v1.0\\powershell.exe");
}

Result<Unit> start_detached(const ProcessSpec& spec, StdStreams streams) {
    // Inherited streams are the ones the system gives a child by itself; a graphical host
    // has no console of its own to pass on.
    win::Handle input, output, error;
    if (streams == StdStreams::NullDevice) {
        input = null_device(GENERIC_READ);
        output = null_device(GENERIC_WRITE);
        error = null_device(GENERIC_WRITE);
    }
    Started started = create(spec, {input.get(), output.get(), error.get()});
    if (!started.process) return fail(started.error);
    return Unit{};
}

Result<Unit> enter_background_priority() {
    if (!SetThreadPriority(GetCurrentThread(), THREAD_MODE_BACKGROUND_BEGIN))
        return fail(win::system_error_text(GetLastError()));
    return Unit{};
}

std::vector<std::filesystem::path> running_executables() {
    std::vector<std::filesystem::path> found;
    win::Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return found;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        win::Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        if (!process) continue;  // the system's own processes, and those that just ended
        std::wstring image(32'768, L'\0');
        DWORD size = static_cast<DWORD>(image.size());
        if (!QueryFullProcessImageNameW(process.get(), 0, image.data(), &size)) continue;
        image.resize(size);
        found.emplace_back(std::move(image));
    }
    return found;
}

}  // namespace stowly::os
