// Valve's binary key-value form as any bytes: a document read from them, written again with
// every value as text, reads back as the same tree, and the shortcuts drawn from it never fail.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scan/steam.h"
#include "scan/vdf.h"

using namespace stowly;

namespace {

void write(const scan::VdfNode& map, std::string& out) {
    for (const auto& [key, child] : map.children) {
        out += child.is_map ? '\x00' : '\x01';
        out += key;
        out += '\0';
        if (child.is_map) {
            write(child, out);
            out += '\x08';
        } else {
            out += child.text;
            out += '\0';
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto document = scan::read_binary_vdf(bytes);
    if (!document) {
        if (document.error().empty()) std::abort();
        return 0;
    }
    std::string again;
    write(document.value(), again);
    again += '\x08';
    auto reread = scan::read_binary_vdf(again);
    if (!reread || reread.value() != document.value()) std::abort();
    for (const scan::SteamShortcut& shortcut : scan::shortcut_entries(document.value()))
        if (!shortcut.start_dir.empty() && shortcut.start_dir.size() > 1 && shortcut.start_dir.back() == '/')
            std::abort();
    return 0;
}
