#include "app/window_state_file.h"

#include <fstream>
#include <sstream>

namespace stowly {

namespace {

std::string read_all(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::optional<WindowState> read_window_state(const std::filesystem::path& file, const std::string& label) {
    return parse_window_state(read_all(file), label);
}

void write_window_state(const std::filesystem::path& file, const std::string& label, const WindowState& state) {
    std::string text = format_window_state(read_all(file), label, state);
    std::filesystem::path temp = file;
    temp += ".tmp";
    std::ofstream out(temp, std::ios::trunc | std::ios::binary);
    out << text;
    out.close();
    std::error_code ignored;
    if (!out) {
        std::filesystem::remove(temp, ignored);
        return;
    }
    std::filesystem::rename(temp, file, ignored);
}

}  // namespace stowly
