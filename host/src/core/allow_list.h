#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace stowly {

// One allowed web site: any path and query over https on exactly this host and port.
struct AllowedSite {
    std::string host;
    std::uint16_t port = 443;
};

// A URL that passed the allow-list, rebuilt from the parts that were checked so the HTTP
// library cannot read a different host out of the original text.
struct CheckedUrl {
    std::string host;
    std::uint16_t port = 443;
    std::string path_and_query;  // starts with "/"
    std::string text() const;
};

Result<CheckedUrl> check_fetch_url(std::string_view url, const std::vector<AllowedSite>& sites);

// Parses "host" or "host:port" entries as written in configuration.
Result<std::vector<AllowedSite>> parse_sites(std::string_view comma_separated);

}  // namespace stowly
