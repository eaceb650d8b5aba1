// The window-state file as any text: a state read from it is written back and read again to
// the same state, and writing over any previous text never fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/window_state.h"

using namespace stowly;

namespace {

bool same(const WindowState& a, const WindowState& b) {
    return a.width == b.width && a.height == b.height && a.x == b.x && a.y == b.y && a.maximized == b.maximized &&
           a.fullscreen == b.fullscreen && a.decorations == b.decorations && a.visible == b.visible;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<WindowState> state = parse_window_state(text, "main");
    WindowState written = state.value_or(WindowState{.width = 800, .height = 600});
    std::string again = format_window_state(text, "main", written);
    std::optional<WindowState> reread = parse_window_state(again, "main");
    if (!reread || !same(*reread, written)) std::abort();
    return 0;
}
