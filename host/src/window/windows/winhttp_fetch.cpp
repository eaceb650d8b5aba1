// The bridge's HTTP fetch on Windows, with WinHTTP.
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>

#include "app/fetch.h"
#include "core/redirect.h"
#include "os/windows/text.h"
#include "window/windows/redirect.h"

namespace stowly {

namespace {

constexpr int TIMEOUT_MS = 30000;

struct InternetDeleter {
    void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using Internet = std::unique_ptr<void, InternetDeleter>;

Error failed(const std::string& address, const char* step) {
    DWORD code = GetLastError();
    return fail("fetch: " + address + ": " + step + ": " + win::winhttp_error_text(code));
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::wstring query_text(HINTERNET request, DWORD what, LPCWSTR name = WINHTTP_HEADER_NAME_BY_INDEX) {
    DWORD bytes = 0;
    WinHttpQueryHeaders(request, what, name, WINHTTP_NO_OUTPUT_BUFFER, &bytes, WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0) return {};
    std::wstring text(bytes / sizeof(wchar_t), L'\0');
    if (!WinHttpQueryHeaders(request, what, name, text.data(), &bytes, WINHTTP_NO_HEADER_INDEX)) return {};
    text.resize(bytes / sizeof(wchar_t));
    return text;
}

// "Name: value" lines after the status line; repeated names are joined with ", ".
std::map<std::string, std::string> parse_headers(const std::string& raw) {
    std::map<std::string, std::string> headers;
    std::size_t start = raw.find("\r\n");
    while (start != std::string::npos && start + 2 < raw.size()) {
        std::size_t end = raw.find("\r\n", start + 2);
        std::string line = raw.substr(start + 2, end == std::string::npos ? std::string::npos : end - start - 2);
        start = end;
        std::size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) continue;
        std::string key = lower(line.substr(0, colon));
        std::size_t value_start = line.find_first_not_of(" \t", colon + 1);
        std::string value = value_start == std::string::npos ? "" : line.substr(value_start);
        headers[key] = headers.count(key) ? headers[key] + ", " + value : value;
    }
    return headers;
}

// Keeps the next wait on the request within the fetch's deadline: each step may wait its own
// timeout, but never past the moment the whole fetch must have ended. False once it has.
bool within_deadline(HINTERNET request, std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    int wait = static_cast<int>(std::min<long long>(left, TIMEOUT_MS));
    WinHttpSetTimeouts(request, wait, wait, wait, wait);
    return true;
}

}  // namespace

namespace win {

std::string resolve_redirect(const CheckedUrl& base, const std::string& location) {
    std::size_t colon = location.find(':');
    std::size_t delimiter = location.find_first_of("/?#");
    if (colon != std::string::npos && (delimiter == std::string::npos || colon < delimiter)) return location;
    if (location.rfind("//", 0) == 0) return "https:" + location;
    std::string origin = CheckedUrl{base.host, base.port, ""}.text();
    if (!location.empty() && location.front() == '/') return origin + location;
    std::string path = base.path_and_query.substr(0, base.path_and_query.find('?'));
    return origin + path.substr(0, path.rfind('/') + 1) + location;
}

}  // namespace win

Result<FetchResponse> http_fetch(const FetchRequest& request, const FetchConfig& config) {
    // One session per request, opened once the address has passed the allow-list.
    Internet session;
    auto send = [&](const FetchHop& hop) -> Result<HopAnswer> {
        if (!session) {
            session.reset(WinHttpOpen(L"Stowly/1.0.0", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                      WINHTTP_NO_PROXY_BYPASS, 0));
            // Systems before Windows 8.1 do not know the automatic proxy setting.
            if (!session)
                session.reset(WinHttpOpen(L"Stowly/1.0.0", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                          WINHTTP_NO_PROXY_BYPASS, 0));
            if (!session) return failed(request.url, "cannot open an HTTP session");
            WinHttpSetTimeouts(session.get(), TIMEOUT_MS, TIMEOUT_MS, TIMEOUT_MS, TIMEOUT_MS);
        }
        const CheckedUrl& current = hop.url;
        std::string address = current.text();
        // The connection is made from the parts the allow-list checked, never from the text.
        Internet connection(WinHttpConnect(session.get(), win::to_wide(current.host).c_str(), current.port, 0));
        if (!connection) return failed(address, "cannot connect");
        Internet handle(WinHttpOpenRequest(connection.get(), win::to_wide(hop.method).c_str(),
                                           win::to_wide(current.path_and_query).c_str(), nullptr, WINHTTP_NO_REFERER,
                                           WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
        if (!handle) return failed(address, "cannot make the request");
        // Redirects are followed by the caller, so each new address passes the allow-list.
        DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
        WinHttpSetOption(handle.get(), WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never);

        const std::string late = deadline_text(request.url, config.deadline);
        std::wstring headers;
        for (const auto& [name, value] : request.headers) headers += win::to_wide(name + ": " + value + "\r\n");
        if (!within_deadline(handle.get(), hop.deadline)) return fail(late);
        void* body = hop.send_body ? const_cast<char*>(request.body.data()) : WINHTTP_NO_REQUEST_DATA;
        DWORD body_size = hop.send_body ? static_cast<DWORD>(request.body.size()) : 0;
        if (!WinHttpSendRequest(handle.get(), headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                                static_cast<DWORD>(-1), body, body_size, body_size, 0))
            return std::chrono::steady_clock::now() >= hop.deadline ? fail(late)
                                                                    : failed(address, "cannot send the request");
        if (!within_deadline(handle.get(), hop.deadline)) return fail(late);
        if (!WinHttpReceiveResponse(handle.get(), nullptr))
            return std::chrono::steady_clock::now() >= hop.deadline ? fail(late) : failed(address, "no answer");

        DWORD status = 0, size = sizeof status;
        WinHttpQueryHeaders(handle.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                            WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
        HopAnswer answer;
        FetchResponse& response = answer.response;
        response.status = static_cast<int>(status);
        std::wstring location = query_text(handle.get(), WINHTTP_QUERY_LOCATION);
        if (is_redirect(response.status) && !location.empty()) {
            answer.redirect_to = win::resolve_redirect(current, win::to_utf8(location));
            return answer;
        }

        response.headers = parse_headers(win::to_utf8(query_text(handle.get(), WINHTTP_QUERY_RAW_HEADERS_CRLF)));
        for (;;) {
            DWORD available = 0;
            if (!within_deadline(handle.get(), hop.deadline)) return fail(late);
            if (!WinHttpQueryDataAvailable(handle.get(), &available))
                return std::chrono::steady_clock::now() >= hop.deadline ? fail(late)
                                                                        : failed(address, "cannot read the answer");
            if (available == 0) break;
            if (response.body.size() + available > FETCH_REPLY_LIMIT) return fail(reply_too_large_text(address));
            std::size_t at = response.body.size();
            response.body.resize(at + available);
            DWORD read = 0;
            if (!WinHttpReadData(handle.get(), response.body.data() + at, available, &read))
                return failed(address, "cannot read the answer");
            response.body.resize(at + read);
        }
        return answer;
    };
    return follow_redirects(request, config.sites, send, config.deadline);
}

}  // namespace stowly
