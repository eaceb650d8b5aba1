#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace stowly {

struct FetchRequest {
    std::string url;
    std::string method = "GET";
    std::map<std::string, std::string> headers;
    std::string body;
    bool has_body = false;
};

struct FetchResponse {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

// The largest answer body a fetch returns; a larger one fails without being kept whole.
inline constexpr std::size_t FETCH_REPLY_LIMIT = 8 * 1024 * 1024;

inline std::string reply_too_large_text(const std::string& address) {
    return "fetch: " + address + ": the answer is larger than 8 MiB";
}

}  // namespace stowly
