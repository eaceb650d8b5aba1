#include "core/window_state.h"

#include <algorithm>

#include "core/json.h"

namespace stowly {

std::optional<WindowState> parse_window_state(const std::string& text, const std::string& label) {
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains(label) || !doc[label].is_object()) return {};
    const Json& w = doc[label];
    auto whole = [&](const char* key) -> std::optional<int> {
        if (!w.contains(key) || !w[key].is_number_integer()) return {};
        return w[key].get<int>();
    };
    auto flag = [&](const char* key, bool fallback) {
        return w.contains(key) && w[key].is_boolean() ? w[key].get<bool>() : fallback;
    };
    WindowState state;
    auto width = whole("width"), height = whole("height");
    if (!width || !height || *width <= 0 || *height <= 0) return {};
    state.width = *width;
    state.height = *height;
    state.x = whole("x");
    state.y = whole("y");
    if (!state.x || !state.y) state.x = state.y = std::nullopt;
    state.maximized = flag("maximized", false);
    state.fullscreen = flag("fullscreen", false);
    state.decorations = flag("decorations", true);
    state.visible = flag("visible", false);
    return state;
}

WindowState fit_to_screens(WindowState state, const std::vector<ScreenArea>& screens, int min_width, int min_height) {
    if (screens.empty()) return state;
    int widest = 0, tallest = 0;
    for (const ScreenArea& s : screens) widest = std::max(widest, s.width), tallest = std::max(tallest, s.height);
    state.width = std::max(std::min(state.width, widest), min_width);
    state.height = std::max(std::min(state.height, tallest), min_height);
    if (state.x && state.y) {
        constexpr long long GRIP_WIDTH = 64, GRIP_HEIGHT = 32;
        const long long left = *state.x, top = *state.y, right = left + state.width;
        bool shows = std::any_of(screens.begin(), screens.end(), [&](const ScreenArea& s) {
            long long overlap = std::min<long long>(right, 0LL + s.x + s.width) - std::max<long long>(left, s.x);
            return overlap >= GRIP_WIDTH && top >= s.y && top + GRIP_HEIGHT <= 0LL + s.y + s.height;
        });
        if (!shows) state.x = state.y = std::nullopt;
    }
    return state;
}

std::string format_window_state(const std::string& previous_text, const std::string& label, const WindowState& state) {
    Json doc = Json::parse(previous_text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) doc = Json::object();
    Json w = {{"width", state.width},           {"height", state.height},           {"maximized", state.maximized},
              {"fullscreen", state.fullscreen}, {"decorations", state.decorations}, {"visible", state.visible}};
    if (state.x && state.y) {
        w["x"] = *state.x;
        w["y"] = *state.y;
    }
    doc[label] = w;
    return doc.dump(2) + "\n";
}

}  // namespace stowly
