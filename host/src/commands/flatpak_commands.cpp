#include "commands/flatpak_commands.h"

#include "commands/powershell.h"
#include "core/flatpak_id.h"
#include "os/process.h"
#include "support/text.h"

namespace stowly {

namespace {

#ifdef _WIN32
constexpr bool HAS_FLATPAK = false;
#else
constexpr bool HAS_FLATPAK = true;
#endif

Result<Unit> check_app(const std::string& id) {
    if (!HAS_FLATPAK) return fail("Flatpak applications are started and removed on Linux only");
    if (!is_flatpak_app_id(id)) return fail("refusing " + id + ": not a Flatpak application id");
    return Unit{};
}

}  // namespace

Result<std::string> run_flatpak_app(const std::string& id) {
    TRY(check_app(id));
    auto started = os::start_detached({"flatpak", {"run", id}}, os::StdStreams::NullDevice);
    if (!started) return fail("could not start Flatpak: " + started.error());
    return "Started " + id;
}

Result<std::string> uninstall_flatpak_app(const std::string& id) {
    TRY(check_app(id));
    os::RunOutcome outcome =
        os::run_process({"flatpak", {"uninstall", "--noninteractive", id}}, [](std::string_view) {});
    if (outcome.error) return fail("could not start Flatpak: " + outcome.error->text);
    if (outcome.status.how == os::ExitStatus::How::Exited && outcome.status.code == 0)
        return std::string("Removed " + id);
    std::string errors(trim(lossy_utf8(outcome.stderr_bytes)));
    if (!errors.empty()) return fail("Flatpak could not remove " + id + ": " + errors);
    return fail("Flatpak could not remove " + id + " (" + status_text(outcome.status) + ")");
}

}  // namespace stowly
