#include "core/args.h"

namespace stowly {

Args::Args(std::string_view command, const Json& object) : m_command(command), m_object(object) {}

const Json* Args::find(std::string_view key) const {
    if (!m_object.is_object()) return nullptr;
    auto it = m_object.find(key);
    return it == m_object.end() ? nullptr : &*it;
}

Error Args::invalid(std::string_view key, std::string_view reason) const {
    return fail("invalid args `" + std::string(key) + "` for command `" + m_command + "`: " + std::string(reason));
}

bool has_control_character(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return true;
        // U+0080 to U+009F are encoded as C2 80 to C2 9F.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
            static_cast<unsigned char>(text[i + 1]) >= 0x80)
            return true;
    }
    return false;
}

std::string describe_json(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
        case Json::value_t::string:
            return "string " + value.dump();
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "number " + value.dump();
        case Json::value_t::array:
            return "a list";
        case Json::value_t::object:
            return "an object";
        default:
            return "an unsupported value";
    }
}

static std::string missing_key(std::string_view command, std::string_view key) {
    return "command " + std::string(command) + " missing required key " + std::string(key);
}

static std::string wrong_type(const Json& value, std::string_view expected) {
    return "invalid type: " + describe_json(value) + ", expected " + std::string(expected);
}

Result<std::string> Args::text(std::string_view key) const {
    const Json* v = find(key);
    if (!v) return invalid(key, missing_key(m_command, key));
    if (!v->is_string()) return invalid(key, wrong_type(*v, "a string"));
    return v->get<std::string>();
}

Result<std::string> Args::path(std::string_view key) const {
    auto value = text(key);
    TRY(value);
    if (has_control_character(value.value()))
        return invalid(key, "the path holds a control character, which no file or folder name has");
    return value;
}

Result<std::optional<std::uint64_t>> Args::optional_whole(std::string_view key) const {
    const Json* v = find(key);
    if (!v || v->is_null()) return std::optional<std::uint64_t>{};
    if (v->is_number_unsigned()) return std::optional<std::uint64_t>{v->get<std::uint64_t>()};
    return invalid(key, wrong_type(*v, "a whole number"));
}

Result<bool> Args::optional_flag(std::string_view key) const {
    const Json* v = find(key);
    if (!v || v->is_null()) return false;
    if (v->is_boolean()) return v->get<bool>();
    return invalid(key, wrong_type(*v, "true or false"));
}

Result<std::vector<std::string>> Args::text_list(std::string_view key) const {
    const Json* v = find(key);
    if (!v) return invalid(key, missing_key(m_command, key));
    if (!v->is_array()) return invalid(key, wrong_type(*v, "a list of strings"));
    std::vector<std::string> out;
    for (const Json& item : *v) {
        if (!item.is_string()) return invalid(key, wrong_type(item, "a string in the list"));
        out.push_back(item.get<std::string>());
    }
    return out;
}

Result<Spec> Args::spec(std::string_view key) const {
    const Json* v = find(key);
    if (!v) return invalid(key, missing_key(m_command, key));
    if (!v->is_object()) return invalid(key, wrong_type(*v, "an object with kind and target"));
    Spec spec;
    for (auto [field, out] : {std::pair{"kind", &spec.kind}, std::pair{"target", &spec.target}}) {
        auto it = v->find(field);
        if (it == v->end()) return invalid(key, std::string("missing field `") + field + "`");
        if (!it->is_string()) return invalid(key, std::string("field `") + field + "`: " + wrong_type(*it, "a string"));
        *out = it->get<std::string>();
        if (field == std::string_view("target") && has_control_character(*out))
            return invalid(key, "field `target` holds a control character, which no path, command or link has");
    }
    for (auto [field, out] : {std::pair{"args", &spec.args}, std::pair{"cwd", &spec.cwd}}) {
        auto it = v->find(field);
        if (it == v->end() || it->is_null()) continue;
        if (!it->is_string())
            return invalid(key, std::string("field `") + field + "`: " + wrong_type(*it, "a string or null"));
        *out = it->get<std::string>();
        if (has_control_character(**out))
            return invalid(
                key, std::string("field `") + field + "` holds a control character, which no path or command line has");
    }
    return spec;
}

}  // namespace stowly
