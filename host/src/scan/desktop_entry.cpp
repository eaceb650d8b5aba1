/*
 * Turns the bytes of key files into a desktop entry or a list of installation paths. Both readers
 * hand a callback to one line walker, which tracks the current group and passes on trimmed, still
 * escaped values; the callback picks its groups and keys and undoes the escapes. List values are
 * first unescaped and then split, and the two steps must agree on which backslashes survive the
 * first. Malformed lines raise no error and are passed over.
 */
#include "scan/desktop_entry.h"

#include <algorithm>

namespace stowly::scan {

namespace {

// A '\r' is cut at the end only, so files with CRLF line ends read like those with LF.
std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// Calls `on_line(group, key, value)` for each key line of a key file.
template <class OnKey>
void walk_key_file(std::string_view bytes, OnKey on_key) {
    std::string group;
    std::size_t start = 0;
    // The `<=` admits the empty piece after a final newline, which is then skipped as blank. A
    // last line without a newline moves start to size + 1, which ends the loop.
    while (start <= bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        std::string_view line = trim_blanks(bytes.substr(start, end == std::string_view::npos ? end : end - start));
        start = end == std::string_view::npos ? bytes.size() + 1 : end + 1;
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // A header without its closing bracket clears the group, so the keys below it are not
            // credited to the group before.
            group = line.back() == ']' ? std::string(line.substr(1, line.size() - 2)) : std::string();
            continue;
        }
        // Only the first '=' separates, so a value may hold more of them.
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        on_key(std::string_view(group), trim_blanks(line.substr(0, equals)), trim_blanks(line.substr(equals + 1)));
    }
}

// A value with its escapes undone; in a list, "\;" stays an escaped separator for the split.
std::string unescape(std::string_view value, bool list) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        char next = value[++i];
        switch (next) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                // A list keeps both backslashes because split_list drops one: `a\\;b` has to end
                // as the items `a\` and `b`, whereas a single backslash here would turn it into
                // `a;b`.
                out += list ? "\\\\" : "\\";
                break;
            case ';':
                out += list ? "\\;" : ";";
                break;
            default:
                out += '\\', out += next;
        }
    }
    return out;
}

// Expects the output of unescape in list mode, where a backslash still shields the next character:
// `a\;b;c;` gives `a;b` and `c`. Empty items are dropped, so the closing ";" adds none.
std::vector<std::string> split_list(const std::string& value) {
    std::vector<std::string> items;
    std::string item;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            item += value[++i];
        } else if (value[i] == ';') {
            if (!item.empty()) items.push_back(item);
            item.clear();
        } else {
            item += value[i];
        }
    }
    if (!item.empty()) items.push_back(item);
    return items;
}

}  // namespace

DesktopEntry read_desktop_entry(std::string_view bytes) {
    DesktopEntry entry;
    // Flags rather than checks for empty fields, so that an empty first value still wins over a
    // later one.
    bool named = false, categorised = false;
    walk_key_file(bytes, [&](std::string_view group, std::string_view key, std::string_view value) {
        if (group != "Desktop Entry") return;
        // A key repeated in a group is an error in the file; the first one is kept.
        if (key == "Name" && !named) {
            entry.name = unescape(value, false);
            named = true;
        } else if (key == "Categories" && !categorised) {
            entry.categories = split_list(unescape(value, true));
            categorised = true;
        } else if (key == "Hidden") {
            entry.hidden = value == "true";
        }
    });
    return entry;
}

bool is_game(const DesktopEntry& entry) {
    return std::find(entry.categories.begin(), entry.categories.end(), "Game") != entry.categories.end();
}

std::vector<std::string> read_installation_paths(std::string_view bytes) {
    std::vector<std::string> paths;
    std::string last_group;
    walk_key_file(bytes, [&](std::string_view group, std::string_view key, std::string_view value) {
        if (!group.starts_with("Installation \"") || !group.ends_with('"') || key != "Path") return;
        std::string path = unescape(value, false);
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        // One path per group: a repeated key keeps the first.
        if (path.starts_with('/') && last_group != group) {
            paths.push_back(path);
            // Copied, since the view points into the walker's own string, which the next header
            // replaces.
            last_group = std::string(group);
        }
    });
    return paths;
}

}  // namespace stowly::scan
