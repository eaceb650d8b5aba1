// The bridge's fetch against a real HTTPS server on loopback, with its own certificate.
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "app/fetch.h"

using namespace stowly;

namespace {

class LocalHttps : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = std::filesystem::temp_directory_path() / ("stowly-fetch-" + std::to_string(::getpid()));
        std::filesystem::create_directories(s_dir);
        std::string cmd =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost "
            "-addext subjectAltName=DNS:localhost -keyout '" +
            (s_dir / "key.pem").string() + "' -out '" + (s_dir / "cert.pem").string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << "openssl is needed to make the test certificate";

        std::promise<int> port;
        auto ready = port.get_future();
        s_server = std::thread([&port] { serve(port); });
        s_port = ready.get();
        ASSERT_GT(s_port, 0);
    }

    static void TearDownTestSuite() {
        // Quit from inside the server's loop: a quit sent before the loop runs would be lost.
        if (s_loop)
            g_main_context_invoke(
                g_main_loop_get_context(s_loop),
                [](gpointer loop) -> gboolean {
                    g_main_loop_quit(static_cast<GMainLoop*>(loop));
                    return G_SOURCE_REMOVE;
                },
                s_loop);
        if (s_server.joinable()) s_server.join();
        std::filesystem::remove_all(s_dir);
    }

    static void serve(std::promise<int>& port) {
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        GError* error = nullptr;
        GTlsCertificate* cert =
            g_tls_certificate_new_from_files((s_dir / "cert.pem").c_str(), (s_dir / "key.pem").c_str(), &error);
        SoupServer* server = soup_server_new("tls-certificate", cert, nullptr);
        soup_server_add_handler(server, nullptr, handle, nullptr, nullptr);
        if (!cert ||
            !soup_server_listen_local(
                server, 0, SoupServerListenOptions(SOUP_SERVER_LISTEN_HTTPS | SOUP_SERVER_LISTEN_IPV4_ONLY), &error)) {
            port.set_value(-1);
            return;
        }
        // The loop exists before the port is announced, so a test that ends at once can stop it.
        s_loop = g_main_loop_new(context, FALSE);
        GSList* uris = soup_server_get_uris(server);
        port.set_value(g_uri_get_port(static_cast<GUri*>(uris->data)));
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
        g_main_loop_run(s_loop);
        g_object_unref(server);
        g_object_unref(cert);
        g_main_context_pop_thread_default(context);
    }

    static void handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer) {
        ++s_requests;
        std::string p = path;
        auto redirect = [&](const std::string& to) {
            soup_server_message_set_status(msg, 302, nullptr);
            soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Location", to.c_str());
        };
        if (p == "/ok") {
            const char* agent =
                soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "User-Agent");
            std::string body = std::string("hello ") + (agent ? agent : "");
            soup_message_headers_replace(soup_server_message_get_response_headers(msg), "X-Test", "yes");
            soup_server_message_set_response(msg, "text/plain", SOUP_MEMORY_COPY, body.data(), body.size());
            soup_server_message_set_status(msg, 200, nullptr);
        } else if (p == "/size-limit" || p == "/past-the-limit") {
            std::size_t size = FETCH_REPLY_LIMIT + (p == "/past-the-limit" ? 1 : 0);
            std::string body(size, 'x');
            soup_server_message_set_response(msg, "text/plain", SOUP_MEMORY_COPY, body.data(), body.size());
            soup_server_message_set_status(msg, 200, nullptr);
        } else if (p == "/redirect-in") {
            redirect("/ok");
        } else if (p == "/redirect-out") {
            redirect("https://evil.test/ok");
        } else if (p == "/redirect-plain") {
            redirect("http://localhost:" + std::to_string(s_port) + "/ok");
        } else if (p == "/loop") {
            redirect("/loop");
        } else if (p == "/stalled") {
            // Never answered: the connection stays open and silent.
            soup_server_message_pause(msg);
        } else if (p == "/redirect-stalled") {
            redirect("/stalled");
        } else {
            soup_server_message_set_status(msg, 404, nullptr);
        }
    }

    FetchConfig config() const {
        FetchConfig c;
        c.sites = {{"localhost", static_cast<std::uint16_t>(s_port)}};
        c.extra_ca_file = (s_dir / "cert.pem").string();
        return c;
    }
    static FetchRequest get(std::string address) {
        FetchRequest request;
        request.url = std::move(address);
        return request;
    }
    std::string url(const std::string& path) const { return "https://localhost:" + std::to_string(s_port) + path; }

    static inline std::filesystem::path s_dir;
    static inline std::thread s_server;
    static inline GMainLoop* s_loop = nullptr;
    static inline int s_port = 0;
    static inline std::atomic<int> s_requests{0};
};

}  // namespace

TEST_F(LocalHttps, FetchesFromAnAllowedSiteWithHeadersBothWays) {
    FetchRequest request = get(url("/ok"));
    request.headers["User-Agent"] = "Stowly-test";
    Result<FetchResponse> response = http_fetch(request, config());
    ASSERT_TRUE(response.ok()) << response.error();
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, "hello Stowly-test");
    EXPECT_EQ(response->headers["x-test"], "yes");
}

TEST_F(LocalHttps, FollowsRedirectsOnlyWhileTheyStayOnTheList) {
    Result<FetchResponse> inside = http_fetch(get(url("/redirect-in")), config());
    ASSERT_TRUE(inside.ok()) << inside.error();
    EXPECT_EQ(inside->status, 200);

    for (const char* path : {"/redirect-out", "/redirect-plain", "/loop"}) {
        Result<FetchResponse> off = http_fetch(get(url(path)), config());
        EXPECT_FALSE(off.ok()) << path;
    }
}

TEST_F(LocalHttps, RefusedAddressesNeverReachTheNetwork) {
    int before = s_requests;
    for (std::string bad :
         {"http://localhost:" + std::to_string(s_port) + "/ok", "https://127.0.0.1:" + std::to_string(s_port) + "/ok",
          "https://localhost:" + std::to_string(s_port) + "@127.0.0.1:" + std::to_string(s_port) + "/ok",
          "https://localhost:" + std::to_string(s_port + 1) + "/ok"}) {
        Result<FetchResponse> response = http_fetch(get(bad), config());
        ASSERT_FALSE(response.ok()) << bad;
        EXPECT_EQ(response.error().rfind("fetch refused: ", 0), 0u) << response.error();
    }
    EXPECT_EQ(s_requests, before);
}

TEST_F(LocalHttps, AServerThatNeverAnswersIsLeftAtTheDeadline) {
    FetchConfig c = config();
    c.deadline = std::chrono::seconds(1);
    for (const char* path : {"/stalled", "/redirect-stalled"}) {
        auto started = std::chrono::steady_clock::now();
        Result<FetchResponse> response = http_fetch(get(url(path)), c);
        auto took = std::chrono::steady_clock::now() - started;
        ASSERT_FALSE(response.ok()) << path;
        EXPECT_EQ(response.error(), "fetch: " + url(path) + ": no answer within 1 second; try again later");
        // Far below the 30 seconds each step on the wire may wait.
        EXPECT_LT(took, std::chrono::seconds(20)) << path;
    }
}

TEST_F(LocalHttps, AnswersAreCappedAtEightMebibytes) {
    Result<FetchResponse> at_limit = http_fetch(get(url("/size-limit")), config());
    ASSERT_TRUE(at_limit.ok()) << at_limit.error();
    EXPECT_EQ(at_limit->body.size(), FETCH_REPLY_LIMIT);

    Result<FetchResponse> past = http_fetch(get(url("/past-the-limit")), config());
    ASSERT_FALSE(past.ok());
    EXPECT_EQ(past.error(), "fetch: " + url("/past-the-limit") + ": the answer is larger than 8 MiB");
}
