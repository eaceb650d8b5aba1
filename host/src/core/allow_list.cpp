/*
 * Decides whether an address may be fetched, by comparing its host and port with a list of sites
 * read from configuration. parse_sites builds that list, lowering host names and filling in port
 * 443. check_fetch_url takes an address apart, lowers its host in the same way and looks for an
 * exact match, so a subdomain needs its own entry. What passes is returned as separate parts, from
 * which CheckedUrl::text() puts a fresh address together.
 */
#include "core/allow_list.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace stowly {

std::string CheckedUrl::text() const {
    std::string out = "https://" + host;
    if (port != 443) out += ":" + std::to_string(port);
    return out + path_and_query;
}

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
static std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

static bool host_char(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.'; }

static Error refused(std::string_view url, std::string_view why) {
    return fail("fetch refused: " + std::string(url) + " (" + std::string(why) + ")");
}

Result<CheckedUrl> check_fetch_url(std::string_view url, const std::vector<AllowedSite>& sites) {
    constexpr std::string_view scheme = "https://";
    if (url.size() < scheme.size() || lower(url.substr(0, scheme.size())) != scheme)
        return refused(url, "only https addresses are allowed");
    std::string_view rest = url.substr(scheme.size());
    std::size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    std::string_view tail = end == std::string_view::npos ? std::string_view{} : rest.substr(end);

    // User info, escapes and backslashes are where URL parsers disagree about the host.
    if (authority.find_first_of("@\\%") != std::string_view::npos)
        return refused(url, "the address names its host ambiguously");
    // Looks at the whole address, not just the authority, because the path and query are later
    // copied unchanged into the result.
    if (url.find_first_of(" \t\r\n\\") != std::string_view::npos)
        return refused(url, "the address contains white space or backslashes");

    CheckedUrl checked;
    std::size_t colon = authority.rfind(':');
    std::string_view host = authority.substr(0, colon);
    if (colon != std::string_view::npos) {
        std::string_view port = authority.substr(colon + 1);
        // Wider than the 16-bit port, so that 65536 is seen as too large and refused instead of
        // wrapping to 0. A colon with nothing after it is refused as well.
        unsigned value = 0;
        auto [ptr, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (port.empty() || ec != std::errc() || ptr != port.data() + port.size() || value == 0 || value > 65535)
            return refused(url, "the port is not a number");
        checked.port = static_cast<std::uint16_t>(value);
    }
    if (host.empty() || !std::all_of(host.begin(), host.end(), host_char))
        return refused(url, "the host name is not plain");
    checked.host = lower(host);
    // "example.com." names the same host as "example.com", so one final dot is dropped before the
    // comparison.
    if (!checked.host.empty() && checked.host.back() == '.') checked.host.pop_back();

    bool allowed = std::any_of(sites.begin(), sites.end(), [&](const AllowedSite& site) {
        return site.host == checked.host && site.port == checked.port;
    });
    if (!allowed) return refused(url, "not an allowed web site");

    // The fragment is cut off, as it is never sent to a server. A tail that is empty or starts
    // with "?" then gets the leading "/" that path_and_query must have.
    std::string_view path = tail;
    if (std::size_t hash = path.find('#'); hash != std::string_view::npos) path = path.substr(0, hash);
    if (path.empty() || path.front() != '/') checked.path_and_query = '/';
    checked.path_and_query.append(path);
    return checked;
}

// One bad entry fails the whole list, whereas empty entries, as in "a.com,,b.com", are skipped.
// Blanks are not trimmed, so "a.com, b.com" is an error. An empty text gives an empty list, with
// which check_fetch_url refuses every address.
Result<std::vector<AllowedSite>> parse_sites(std::string_view text) {
    std::vector<AllowedSite> sites;
    while (!text.empty()) {
        std::size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        if (item.empty()) continue;
        std::string host = lower(item.substr(0, item.find(':')));
        std::uint16_t port = 443;
        // The port runs from the first colon to the end of the entry, so "a.com:1:2" fails:
        // parsing stops at the second colon.
        if (std::size_t c = item.find(':'); c != std::string_view::npos) {
            unsigned value = 0;
            auto [ptr, ec] = std::from_chars(item.data() + c + 1, item.data() + item.size(), value);
            if (ec != std::errc() || ptr != item.data() + item.size() || value == 0 || value > 65535)
                return fail("invalid web site in configuration: " + std::string(item));
            port = static_cast<std::uint16_t>(value);
        }
        if (host.empty() || !std::all_of(host.begin(), host.end(), host_char))
            return fail("invalid web site in configuration: " + std::string(item));
        sites.push_back({host, port});
    }
    return sites;
}

}  // namespace stowly
