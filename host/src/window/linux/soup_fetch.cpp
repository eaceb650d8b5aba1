// The bridge's HTTP fetch on Linux, with libsoup 3 (which WebKitGTK already brings).
#include <libsoup/soup.h>

#include <cctype>
#include <memory>

#include "app/fetch.h"
#include "core/redirect.h"
#include "core/watchdog.h"

namespace stowly {

namespace {

struct SoupDeleter {
    void operator()(gpointer p) const {
        if (p) g_object_unref(p);
    }
};
template <class T>
using Owned = std::unique_ptr<T, SoupDeleter>;

std::string take_error(GError* error) {
    std::string text = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    return text;
}

// Sends one hop; `cancel` ends any wait on the wire early.
Result<HopAnswer> send_hop(Owned<SoupSession>& session, const FetchHop& hop, const FetchRequest& request,
                           const FetchConfig& config, GCancellable* cancel) {
    if (!session) {
        session.reset(soup_session_new_with_options("timeout", 30, "idle-timeout", 30, nullptr));
        if (!config.extra_ca_file.empty()) {
            GError* error = nullptr;
            Owned<GTlsDatabase> database(g_tls_file_database_new(config.extra_ca_file.c_str(), &error));
            if (!database) return fail("fetch: cannot read the trusted certificates: " + take_error(error));
            soup_session_set_tls_database(session.get(), database.get());
        }
    }
    std::string address = hop.url.text();
    Owned<SoupMessage> message(soup_message_new(hop.method.c_str(), address.c_str()));
    if (!message) return fail("fetch: invalid address " + address);
    // Redirects are followed by the caller, so each new address passes the allow-list.
    soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);
    SoupMessageHeaders* headers = soup_message_get_request_headers(message.get());
    for (const auto& [name, value] : request.headers)
        soup_message_headers_replace(headers, name.c_str(), value.c_str());
    if (hop.send_body) {
        GBytes* body = g_bytes_new(request.body.data(), request.body.size());
        const char* type = soup_message_headers_get_content_type(headers, nullptr);
        soup_message_set_request_body_from_bytes(message.get(), type ? type : "text/plain", body);
        g_bytes_unref(body);
    }

    GError* error = nullptr;
    Owned<GInputStream> stream(soup_session_send(session.get(), message.get(), cancel, &error));
    if (!stream) return fail("fetch: " + address + ": " + take_error(error));
    HopAnswer answer;
    FetchResponse& response = answer.response;
    response.status = static_cast<int>(soup_message_get_status(message.get()));
    SoupMessageHeaders* reply = soup_message_get_response_headers(message.get());

    const char* location = soup_message_headers_get_one(reply, "Location");
    if (is_redirect(response.status) && location) {
        GUri* next = g_uri_parse_relative(soup_message_get_uri(message.get()), location, GUriFlags(SOUP_HTTP_URI_FLAGS),
                                          nullptr);
        if (!next) return fail("fetch: " + address + ": invalid redirect");
        char* next_text = g_uri_to_string(next);
        g_uri_unref(next);
        answer.redirect_to = next_text;
        g_free(next_text);
        return answer;
    }

    // Read by pieces, so that an answer past the limit is never held whole.
    char buffer[64 * 1024];
    for (;;) {
        gssize n = g_input_stream_read(stream.get(), buffer, sizeof buffer, cancel, &error);
        if (n < 0) return fail("fetch: " + address + ": " + take_error(error));
        if (n == 0) break;
        if (response.body.size() + static_cast<std::size_t>(n) > FETCH_REPLY_LIMIT)
            return fail(reply_too_large_text(address));
        response.body.append(buffer, static_cast<std::size_t>(n));
    }
    soup_message_headers_foreach(
        reply,
        [](const char* name, const char* value, gpointer out) {
            std::string key = name;
            for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            auto& map = *static_cast<std::map<std::string, std::string>*>(out);
            map[key] = map.count(key) ? map[key] + ", " + value : value;
        },
        &response.headers);
    return answer;
}

}  // namespace

Result<FetchResponse> http_fetch(const FetchRequest& request, const FetchConfig& config) {
    // One session per request, made once the address has passed: sessions are not shared
    // between worker threads.
    Owned<SoupSession> session;
    auto send = [&](const FetchHop& hop) -> Result<HopAnswer> {
        auto remaining = std::chrono::ceil<std::chrono::milliseconds>(hop.deadline - std::chrono::steady_clock::now());
        if (remaining.count() <= 0) return fail(deadline_text(request.url, config.deadline));
        // Each step on the wire waits at most 30 seconds; the whole fetch is cut off at its
        // deadline by cancelling whatever wait is under way then.
        Owned<GCancellable> cancel(g_cancellable_new());
        Watchdog deadline(remaining, nullptr, [c = cancel.get()] { g_cancellable_cancel(c); });
        Result<HopAnswer> answer = send_hop(session, hop, request, config, cancel.get());
        if (deadline.finish() == Ending::TimedOut) return fail(deadline_text(request.url, config.deadline));
        return answer;
    };
    return follow_redirects(request, config.sites, send, config.deadline);
}

}  // namespace stowly
