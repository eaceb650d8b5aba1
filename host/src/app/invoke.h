#pragma once

#include <string>

namespace stowly {

// Runs one command through the same dispatcher the window uses, without a window: the JSON
// result goes to standard output (exit 0), the error text to standard error (exit 1), and
// every event to standard error as "<event> <json payload>" the moment it is emitted.
int run_invoke(const std::string& name, const std::string& json_args);

}  // namespace stowly
