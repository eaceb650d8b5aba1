#pragma once

namespace stowly {

// The start-up every system shares: the window, or one command with --invoke. Arguments are
// UTF-8; each platform's entry point hands them over and returns the exit status.
int run_main(int argc, char** argv);

}  // namespace stowly
