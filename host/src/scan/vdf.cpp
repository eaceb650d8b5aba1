#include "scan/vdf.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace stowly::scan {

namespace {

bool same_key(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// Written out: Clang 14 cannot default a comparison of a type that holds itself.
bool VdfNode::operator==(const VdfNode& other) const {
    return is_map == other.is_map && text == other.text && children == other.children;
}

const VdfNode* VdfNode::find(std::string_view key) const {
    for (const auto& [name, child] : children)
        if (same_key(name, key)) return &child;
    return nullptr;
}

std::optional<std::string> VdfNode::get(std::string_view key) const {
    const VdfNode* child = find(key);
    if (!child || child->is_map) return std::nullopt;
    return child->text;
}

const VdfNode* VdfNode::at(std::initializer_list<std::string_view> keys) const {
    const VdfNode* node = this;
    for (std::string_view key : keys) {
        if (!node->is_map) return nullptr;
        node = node->find(key);
        if (!node) return nullptr;
    }
    return node;
}

namespace {

class TextReader {
public:
    explicit TextReader(std::string_view text) : m_text(text) {
        // A byte-order mark some editors add.
        if (m_text.substr(0, 3) == "\xEF\xBB\xBF") m_at = 3;
    }

    Result<VdfNode> document() {
        VdfNode root;
        root.is_map = true;
        TRY(members(root, 0, false));
        return root;
    }

private:
    enum class Token { End, Open, Close, Text };

    Error error(const std::string& why) const {
        return fail("not a whole key-value file (" + why + " at line " + std::to_string(line()) + ")");
    }

    std::size_t line() const {
        std::size_t count = 1;
        for (std::size_t i = 0; i < m_at && i < m_text.size(); ++i)
            if (m_text[i] == '\n') ++count;
        return count;
    }

    void skip_space() {
        while (m_at < m_text.size()) {
            char c = m_text[m_at];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
                ++m_at;
            } else if (c == '/' && m_at + 1 < m_text.size() && m_text[m_at + 1] == '/') {
                while (m_at < m_text.size() && m_text[m_at] != '\n') ++m_at;
            } else {
                return;
            }
        }
    }

    Result<Token> next(std::string& text) {
        skip_space();
        if (m_at >= m_text.size()) return Token::End;
        char c = m_text[m_at];
        if (c == '{') {
            ++m_at;
            return Token::Open;
        }
        if (c == '}') {
            ++m_at;
            return Token::Close;
        }
        text.clear();
        if (c == '"') {
            ++m_at;
            while (true) {
                if (m_at >= m_text.size()) return error("a quote not closed");
                char d = m_text[m_at++];
                if (d == '"') return Token::Text;
                if (d == '\\' && m_at < m_text.size()) {
                    char e = m_text[m_at];
                    if (e == '\\' || e == '"') {
                        text += e;
                        ++m_at;
                        continue;
                    }
                    if (e == 'n' || e == 't') {
                        text += e == 'n' ? '\n' : '\t';
                        ++m_at;
                        continue;
                    }
                }
                text += d;
            }
        }
        while (m_at < m_text.size()) {
            char d = m_text[m_at];
            if (d == ' ' || d == '\t' || d == '\r' || d == '\n' || d == '{' || d == '}' || d == '"') break;
            text += d;
            ++m_at;
        }
        return Token::Text;
    }

    // A [$WIN32]-like condition after a key or value: ignored.
    void skip_condition() {
        skip_space();
        if (m_at < m_text.size() && m_text[m_at] == '[') {
            std::size_t end = m_text.find(']', m_at);
            if (end != std::string_view::npos && m_text.substr(m_at, end - m_at).find('\n') == std::string_view::npos)
                m_at = end + 1;
        }
    }

    Result<Unit> members(VdfNode& map, int depth, bool nested) {
        if (depth > VDF_DEPTH_LIMIT) return error("nested too deeply");
        std::string key;
        while (true) {
            auto token = next(key);
            TRY(token);
            if (*token == Token::End) {
                if (nested) return error("a brace not closed");
                return Unit{};
            }
            if (*token == Token::Close) {
                if (!nested) return error("a closing brace without its opening one");
                return Unit{};
            }
            if (*token == Token::Open) return error("a brace where a key was expected");
            skip_condition();
            std::string value;
            auto second = next(value);
            TRY(second);
            VdfNode child;
            if (*second == Token::Open) {
                child.is_map = true;
                TRY(members(child, depth + 1, true));
            } else if (*second == Token::Text) {
                child.text = std::move(value);
                skip_condition();
            } else {
                return error("the key \"" + key + "\" without a value");
            }
            if (!map.find(key)) map.children.push_back(VdfMember{std::move(key), std::move(child)});
        }
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

class BinaryReader {
public:
    explicit BinaryReader(std::string_view bytes) : m_bytes(bytes) {}

    Result<VdfNode> document() {
        VdfNode root;
        root.is_map = true;
        TRY(members(root, 0));
        return root;
    }

private:
    Error error(const std::string& why) const {
        return fail("not a whole binary key-value file (" + why + " at byte " + std::to_string(m_at) + ")");
    }

    Result<std::string> cstring() {
        std::size_t end = m_bytes.find('\0', m_at);
        if (end == std::string_view::npos) return error("a name or text without its end");
        std::string text(m_bytes.substr(m_at, end - m_at));
        m_at = end + 1;
        return text;
    }

    Result<std::uint64_t> little_endian(std::size_t size) {
        if (m_bytes.size() - m_at < size) return error("a number cut short");
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(m_bytes[m_at + i])) << (8 * i);
        m_at += size;
        return value;
    }

    Result<Unit> members(VdfNode& map, int depth) {
        if (depth > VDF_DEPTH_LIMIT) return error("nested too deeply");
        while (true) {
            if (m_at >= m_bytes.size()) {
                // The root may end with the file; a nested map must end with its 0x08.
                if (depth == 0) return Unit{};
                return error("a map not closed");
            }
            unsigned char type = static_cast<unsigned char>(m_bytes[m_at++]);
            if (type == 0x08) return Unit{};
            auto name = cstring();
            TRY(name);
            VdfNode child;
            switch (type) {
                case 0x00:
                    child.is_map = true;
                    TRY(members(child, depth + 1));
                    break;
                case 0x01: {
                    auto text = cstring();
                    TRY(text);
                    child.text = std::move(text).value();
                    break;
                }
                case 0x02: {
                    auto value = little_endian(4);
                    TRY(value);
                    child.text = std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(*value)));
                    break;
                }
                case 0x03: {
                    auto value = little_endian(4);
                    TRY(value);
                    std::uint32_t bits = static_cast<std::uint32_t>(*value);
                    float number;
                    std::memcpy(&number, &bits, sizeof number);
                    char text[32];
                    std::snprintf(text, sizeof text, "%g", static_cast<double>(number));
                    child.text = text;
                    break;
                }
                case 0x07: {
                    auto value = little_endian(8);
                    TRY(value);
                    child.text = std::to_string(*value);
                    break;
                }
                default:
                    return error("an unknown type " + std::to_string(type));
            }
            if (!map.find(*name)) map.children.push_back(VdfMember{std::move(name).value(), std::move(child)});
        }
    }

    std::string_view m_bytes;
    std::size_t m_at = 0;
};

}  // namespace

Result<VdfNode> read_text_vdf(std::string_view text) { return TextReader(text).document(); }

Result<VdfNode> read_binary_vdf(std::string_view bytes) { return BinaryReader(bytes).document(); }

}  // namespace stowly::scan
