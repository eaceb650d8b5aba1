#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace stowly {

// Who answers for a scheme's handler: a launcher registers its own, and is missing when the
// launcher is not installed; the system's own schemes are always there.
enum class SchemeOwner { Launcher, System };

struct OpenableScheme {
    std::string_view name;  // lower case, without the colon
    SchemeOwner owner;
};

// The only schemes the host hands to the shell: the launchers' links that scans record and
// the page starts launchers with, the product's web site, and the system's settings pages.
// Anything else (a file path, a share, "file:", "javascript:") would run whatever the
// system associates with it.
inline constexpr OpenableScheme OPENABLE_SCHEMES[] = {
    {"steam", SchemeOwner::Launcher},     {"com.epicgames.launcher", SchemeOwner::Launcher},
    {"goggalaxy", SchemeOwner::Launcher}, {"uplay", SchemeOwner::Launcher},
    {"origin2", SchemeOwner::Launcher},   {"origin", SchemeOwner::Launcher},
    {"battlenet", SchemeOwner::Launcher}, {"amazon-games", SchemeOwner::Launcher},
    {"itch", SchemeOwner::Launcher},      {"riotclient", SchemeOwner::Launcher},
    {"heroic", SchemeOwner::Launcher},    {"lutris", SchemeOwner::Launcher},
    {"https", SchemeOwner::System},       {"ms-settings", SchemeOwner::System},
};

// The entry of OPENABLE_SCHEMES the URI's scheme (compared ignoring ASCII case) names, or
// the error refusing the URI.
Result<OpenableScheme> openable_scheme(std::string_view uri);

// The error for a launcher's link when no program has registered its scheme.
std::string no_handler_text(std::string_view scheme);

}  // namespace stowly
