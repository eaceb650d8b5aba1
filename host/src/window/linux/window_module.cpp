/*
 * Runs the app inside the module and builds its result in the caller's empty optional.
 */
#include "window/linux/window_module.h"

extern "C" __attribute__((visibility("default"))) void stowly_window_run(const stowly::AppSetup* setup,
                                                                         std::optional<stowly::Result<int>>* status) {
    status->emplace(stowly::run_app(*setup));
}
