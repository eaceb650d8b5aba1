#pragma once

// Starting other programs. The host starts the same programs on every system
// ("powershell.exe", "rundll32.exe", "explorer.exe"), by bare name through the search path
// (on Windows the system folder first), with arguments as a vector; PowerShell on Windows by
// its full path (powershell_program()). On Windows the vector becomes one command line through
// windows_command_line() (support/win_cmdline.h), and every process is created with
// CREATE_NO_WINDOW (0x08000000) so no console window opens.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "core/watchdog.h"

namespace stowly::os {

// How much of the machine a program may take. Background: only what others leave, so that a
// game being played never waits for it. Linux: nice 19 and the idle I/O class; Windows: the idle
// priority class from its creation (a process can enter Windows' background mode only by itself).
enum class Priority { Normal, Background };

struct ProcessSpec {
    std::string program;            // a bare name is looked up on the search path
    std::vector<std::string> args;  // the arguments after the program, UTF-8
    Priority priority = Priority::Normal;
};

// How a process ended. Windows: always Exited, with the full 32-bit exit code (exception
// codes such as 0xC0000005 included). Linux: Exited with the exit status, or Signalled with
// the signal's number.
struct ExitStatus {
    enum class How { Exited, Signalled };
    How how = How::Exited;
    std::uint32_t code = 0;
};

enum class RunStage { Start, Wait };

struct RunError {
    RunStage stage;    // Start: the program, or a pipe to it, could not be created
    std::string text;  // the system's text, as made by system_error_text()
};

struct RunOutcome {
    std::optional<RunError> error;  // set when the process could not be started or waited for
    ExitStatus status;
    std::string stderr_bytes;          // what it wrote to standard error, as bytes (see keep_stderr)
    Ending ending = Ending::Normally;  // TimedOut or Stopped: the host ended it
};

// When a run is ended early. With either set, the program and everything it starts run as
// one group (a process group on Linux, a job on Windows) that is ended as a whole; on
// Windows the group also ends should the host itself end.
struct RunLimits {
    std::chrono::milliseconds time_limit{0};  // zero: none
    std::shared_ptr<StopSignal> stop;         // may be empty
    bool any() const { return time_limit.count() > 0 || stop; }
};

// How much of a program's standard error is kept: a program that writes without end there
// must not grow the host without end. What comes after is drained and dropped, and the kept
// text ends with STDERR_CUT_NOTE.
inline constexpr std::size_t STDERR_LIMIT = 1024 * 1024;
inline constexpr std::string_view STDERR_CUT_NOTE = "\n[standard error cut at 1 MiB]\n";

// Adds a chunk of standard error to what is kept, within STDERR_LIMIT.
inline void keep_stderr(std::string& kept, std::string_view bytes) {
    if (kept.size() > STDERR_LIMIT) return;  // already cut
    std::size_t room = STDERR_LIMIT - kept.size();
    if (bytes.size() <= room) {
        kept.append(bytes);
        return;
    }
    kept.append(bytes.substr(0, room));
    kept.append(STDERR_CUT_NOTE);
}

// Receives standard output as it arrives, in chunks of at most 8 KiB, on the calling thread.
using OutputSink = std::function<void(std::string_view bytes)>;

// Runs a program to its end, or until `limits` end it: standard input is the null device,
// standard output goes to `on_stdout` chunk by chunk, standard error is drained on a thread
// of its own (so a program that writes much there never stalls on a full pipe) and returned
// whole.
RunOutcome run_process(const ProcessSpec& spec, const OutputSink& on_stdout, const RunLimits& limits = {});

// The PowerShell the host runs. Windows: <system folder>\WindowsPowerShell\v1.0\powershell.exe,
// never looked up, so that a powershell.exe on the search path or in the current folder never
// runs in its place. Linux: "powershell.exe" on the search path, where the run command and the
// tests put their stand-in.
std::string powershell_program();

// Which standard streams a detached program gets.
enum class StdStreams { NullDevice, Inherited };

// Starts a program and does not wait for it (nor leaves anything behind to wait for it
// later). Error: the system's text when it cannot be started.
Result<Unit> start_detached(const ProcessSpec& spec, StdStreams streams);

// Puts the calling thread at background priority for the rest of its life: it runs and reads
// only when nothing else wants the processor or the disk. Linux: nice 19 and the idle I/O
// class for this thread alone (lowering nice again needs a privilege, so only a thread made for
// the work may call it); Windows: THREAD_MODE_BACKGROUND_BEGIN. Error: the system's text.
Result<Unit> enter_background_priority();

// The executables of the processes running now that the host may look at: Linux
// /proc/<pid>/exe, Windows QueryFullProcessImageNameW of every process it may query. Processes
// it may not look at are passed over.
std::vector<std::filesystem::path> running_executables();

}  // namespace stowly::os
