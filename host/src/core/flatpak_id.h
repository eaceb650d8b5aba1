#pragma once

#include <string_view>

namespace stowly {

// Whether a text is a Flatpak application id as flatpak itself accepts one: three or more
// elements separated by ".", none empty, each of the ASCII letters, digits, "_" and "-" and
// not starting with a digit, "-" only in the last element, at most 255 characters. Only such
// an id is handed to `flatpak run` or `flatpak uninstall`, so nothing else (an option such as
// "--system", a path, a ref "app/…/x86_64/stable") can reach it as an argument.
bool is_flatpak_app_id(std::string_view id);

}  // namespace stowly
