// The executable's side of the window: it finds the window module and hands it the set-up.
#include <dlfcn.h>

#include <filesystem>

#include "os/os.h"
#include "window/linux/window_module.h"

namespace stowly {

namespace {

constexpr const char* MODULE_NAME = "stowly-window.so";

// Beside the executable; a development build also finds the module where it was built, for
// the variants of the executable that live in other folders. The path is absolute either way:
// a bare name would have the loader search the library path.
std::filesystem::path module_path() {
    std::filesystem::path beside = os::executable_dir() / MODULE_NAME;
#ifdef STOWLY_WINDOW_MODULE_BUILD_PATH
    std::error_code ignored;
    if (!std::filesystem::exists(beside, ignored)) return STOWLY_WINDOW_MODULE_BUILD_PATH;
#endif
    return beside;
}

}  // namespace

Result<int> run_app(const AppSetup& setup) {
    std::filesystem::path path = module_path();
    // The module stays loaded until the process ends: the toolkit keeps threads and
    // handlers of its own that may outlive the event loop. Symbols bind on first use, as
    // they did when the executable linked the toolkit itself, rather than all up front.
    void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module) return fail(std::string("cannot load the window module: ") + dlerror());
    auto* run = reinterpret_cast<WindowModuleEntry*>(dlsym(module, WINDOW_MODULE_ENTRY));
    if (!run) return fail(std::string("cannot load the window module: ") + dlerror());
    std::optional<Result<int>> status;
    run(&setup, &status);
    if (!status) return fail("the window module did not answer");
    return std::move(*status);
}

}  // namespace stowly
