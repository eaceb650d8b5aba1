#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "core/allow_list.h"
#include "core/fetch_request.h"

namespace stowly {

inline constexpr const char* APP_NAME = "Stowly";
inline constexpr const char* APP_VERSION = "1.0.0";
inline constexpr const char* APP_IDENTIFIER = "com.tarnwick.stowly";
inline constexpr const char* APP_DESCRIPTION = "Stowly: where your installed games live, and how much disk they take";
inline constexpr const char* APP_PUBLISHER = "Tarnwick";

struct WindowConfig {
    std::string label = "main";
    std::string title = "Stowly";
    int width = 1380;
    int height = 900;
    int min_width = 900;
    int min_height = 600;
};

// The web sites the page may fetch from (the Steam store, the Steam community and Wikidata).
// The page's FETCH_ORIGINS in ui/src/config.js names them; the build writes this function's
// body from that list (host/cmake/fetch-sites.mjs). Kept as configuration so tests can point
// the host at a local server.
std::vector<AllowedSite> default_fetch_sites();

struct FetchConfig {
    std::vector<AllowedSite> sites = default_fetch_sites();
    std::string extra_ca_file;  // a test server's certificate authority, trusted besides the system's
    std::chrono::milliseconds deadline = FETCH_DEADLINE;  // shorter in tests
};

}  // namespace stowly
