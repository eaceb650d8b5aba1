// Valve's text key-value form as any bytes: a document read from them, written again with every
// text quoted, reads back as the same tree, and Steam's records drawn from it never fail.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scan/steam.h"
#include "scan/vdf.h"

using namespace stowly;

namespace {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

void write(const scan::VdfNode& map, std::string& out) {
    for (const auto& [key, child] : map.children) {
        out += quoted(key);
        if (child.is_map) {
            out += "\n{\n";
            write(child, out);
            out += "}\n";
        } else {
            out += "\t" + quoted(child.text) + "\n";
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto document = scan::read_text_vdf(text);
    if (!document) {
        if (document.error().empty()) std::abort();
        return 0;
    }
    std::string again;
    write(document.value(), again);
    auto reread = scan::read_text_vdf(again);
    if (!reread || reread.value() != document.value()) std::abort();
    for (const scan::SteamLibraryEntry& library : scan::library_entries(document.value()))
        if (library.path.empty()) std::abort();
    return 0;
}
