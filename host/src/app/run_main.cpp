#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "app/app_host.h"
#include "app/command_table.h"
#include "app/invoke.h"
#include "app/run_main.h"
#include "core/config.h"
#include "core/page.h"
#include "os/os.h"

using namespace stowly;

namespace {

#ifdef STOWLY_DEVELOPMENT_BUILD
constexpr bool DEVELOPMENT_BUILD = true;
#else
constexpr bool DEVELOPMENT_BUILD = false;
#endif

constexpr const char* USAGE =
    "usage: stowly                          open the window\n"
    "       stowly --invoke NAME [JSON]     run one command and print its JSON result\n"
    "       stowly --version\n";

int fail_to_run(const std::string& why) {
    std::cerr << "error while running Stowly: " << why << std::endl;
    return 101;
}

int run_window(bool automation) {
    if (Result<Unit> folders = os::user_folders_known(); !folders) return fail_to_run(folders.error());
    Result<std::string> page = embedded_page();
    if (!page) return fail_to_run(page.error());
    AppSetup setup;
    setup.page_html = std::move(page).value();
    setup.page_policy = page_content_security_policy();
    setup.automation = automation;
    // The inspector runs any script in the page with the bridge's reach: never in a shipped build.
    setup.devtools = DEVELOPMENT_BUILD && std::getenv("STOWLY_DEVTOOLS") != nullptr;
    setup.commands = [](std::shared_ptr<EventSink> events, WindowControl* window) {
        return command_table({std::move(events), window});
    };
    Result<int> status = run_app(setup);
    if (!status) return fail_to_run(status.error());
    return status.value();
}

}  // namespace

int stowly::run_main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--invoke") == 0) {
        if (argc < 3 || argc > 4) {
            std::cerr << USAGE;
            return 2;
        }
        return run_invoke(argv[2], argc == 4 ? argv[3] : "");
    }
    bool automation = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--automation") {
            automation = true;
        } else if (arg == "--version") {
            std::cout << APP_NAME << ' ' << APP_VERSION << std::endl;
            return 0;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << USAGE;
            return 0;
        } else {
            // A file dropped on the program arrives as an argument: the window opens anyway.
            std::cerr << "ignoring unknown argument: " << arg << std::endl;
        }
    }
    return run_window(automation);
}
