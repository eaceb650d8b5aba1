#pragma once

#include <chrono>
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

// How long one fetch may take in all, its redirects included, besides the time each step on
// the wire may take: a server that answers a byte at a time would otherwise hold a worker for
// as long as it likes.
inline constexpr std::chrono::milliseconds FETCH_DEADLINE{60'000};

inline std::string deadline_text(const std::string& address, std::chrono::milliseconds deadline) {
    auto ms = deadline.count();
    std::string span = ms % 1000 ? std::to_string(ms) + " milliseconds"
                                 : std::to_string(ms / 1000) + (ms == 1000 ? " second" : " seconds");
    return "fetch: " + address + ": no answer within " + span + "; try again later";
}

}  // namespace stowly
