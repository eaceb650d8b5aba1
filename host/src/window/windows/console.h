#pragma once

namespace stowly {

// The executable belongs to the graphical subsystem, so it starts without a console. When it
// is run from a terminal without redirected streams, its output should still reach that
// terminal: attach_parent_console() borrows the parent's console for standard output and
// error; release_parent_console() gives it back once nothing more needs saying there.
void attach_parent_console();
void release_parent_console();

}  // namespace stowly
