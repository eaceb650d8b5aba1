// The window and web view on Linux: GTK 3 with WebKitGTK 4.1.
#include <gio/gio.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <memory>
#include <random>

#include "app/app_host.h"
#include "app/app_shell.h"
#include "app/fetch.h"
#include "icon_data.h"
#include "os/os.h"
#include "window/linux/bridge_script.h"

namespace stowly {

namespace {

// 128 bits from the system's random source (std::random_device reads it on Linux), as
// hexadecimal digits.
std::string random_key() {
    std::random_device source;
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string key;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t word = source();
        for (int shift = 28; shift >= 0; shift -= 4) key += DIGITS[word >> shift & 15];
    }
    return key;
}

constexpr const char* SCHEME = "stowly";
const PageAddress ADDRESS{"stowly://app/", "stowly://app/index.html"};

struct GObjectUnref {
    void operator()(gpointer p) const {
        if (p) g_object_unref(p);
    }
};
template <class T>
using GRef = std::unique_ptr<T, GObjectUnref>;

// G_CALLBACK is a macro, and commas inside a lambda body would split its argument.
template <class Fn>
GCallback as_callback(Fn* fn) {
    return reinterpret_cast<GCallback>(fn);
}

// Posts to the GTK main loop. Idle sources of one priority run in the order they were
// added, which keeps events in emission order whatever thread sent them.
class GtkUiExecutor final : public UiExecutor {
public:
    void post(Task task) override {
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<Task*>(data))();
                return G_SOURCE_REMOVE;
            },
            new Task(std::move(task)), [](gpointer data) { delete static_cast<Task*>(data); });
    }
};

class LinuxApp final : public ShellWindow {
public:
    explicit LinuxApp(const AppSetup& setup) : m_setup(setup) {}

    Result<int> run() { return m_shell.run(); }

    void show(Focus focus) override {
        if (focus == Focus::Take) {
            gtk_window_present(GTK_WINDOW(m_window));
            return;
        }
        gtk_window_set_focus_on_map(GTK_WINDOW(m_window), FALSE);
        gtk_widget_show(m_window);
        gtk_window_set_focus_on_map(GTK_WINDOW(m_window), TRUE);
    }
    bool is_visible() const override { return gtk_widget_get_visible(m_window); }

private:
    Result<Unit> create_window() override;
    void create_view(Ready ready) override;
    void add_bridge(Ready ready) override;
    Result<Unit> load_page() override;
    void apply_state(const WindowState& state) override;
    WindowState current_state() const override;
    Result<int> run_loop() override;
    void destroy() override { gtk_widget_destroy(m_window); }
    // The view is the window's child and went with it.
    void release_view() override { m_view = nullptr; }
    void send_to_page(const std::string& script) override;
    void run_folder_dialog(const std::string& title, Reply answer) override;
    void on_message(JSCValue* value, WebKitScriptMessageReply* reply);

    static void serve(WebKitURISchemeRequest* request, gpointer self);
    static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);

    const AppSetup& m_setup;
    const std::string m_bridge_key = random_key();
    std::shared_ptr<GtkUiExecutor> m_ui = std::make_shared<GtkUiExecutor>();
    AppShell m_shell{
        m_setup, m_ui, *this,
        ShellOptions{ADDRESS, Transport::Replies, os::config_dir() / WINDOW_STATE_FILE,
                     [fetch = m_setup.fetch](const FetchRequest& request) { return http_fetch(request, fetch); }}};
    GtkWidget* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    WebKitWebContext* m_context = nullptr;
    WindowState m_state;  // the last size and position while neither maximised nor full screen
};

Result<Unit> LinuxApp::create_window() {
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = std::getenv("DISPLAY");
        return fail(std::string("cannot open the display") +
                    (display ? std::string(" ") + display : " (DISPLAY is not set)"));
    }
    const WindowConfig& config = m_setup.window;
    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(m_window), config.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(m_window), config.width, config.height);
    GdkGeometry hints{};
    hints.min_width = config.min_width;
    hints.min_height = config.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(m_window), nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_set_position(GTK_WINDOW(m_window), GTK_WIN_POS_CENTER);
    gtk_window_set_role(GTK_WINDOW(m_window), config.label.c_str());

    GRef<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
    if (gdk_pixbuf_loader_write(loader.get(), icon_data::BYTES, icon_data::SIZE, nullptr) &&
        gdk_pixbuf_loader_close(loader.get(), nullptr))
        gtk_window_set_icon(GTK_WINDOW(m_window), gdk_pixbuf_loader_get_pixbuf(loader.get()));

    m_state.width = config.width;
    m_state.height = config.height;
    g_signal_connect(m_window, "configure-event", as_callback(+[](GtkWidget* w, GdkEvent*, LinuxApp* self) -> gboolean {
                         GdkWindowState s = gdk_window_get_state(gtk_widget_get_window(w));
                         if (!(s & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN))) {
                             gtk_window_get_size(GTK_WINDOW(w), &self->m_state.width, &self->m_state.height);
                             int x = 0, y = 0;
                             gtk_window_get_position(GTK_WINDOW(w), &x, &y);
                             self->m_state.x = x;
                             self->m_state.y = y;
                         }
                         return FALSE;
                     }),
                     this);
    g_signal_connect(m_window, "window-state-event",
                     as_callback(+[](GtkWidget*, GdkEventWindowState* e, LinuxApp* self) -> gboolean {
                         self->m_state.maximized = e->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
                         self->m_state.fullscreen = e->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
                         return FALSE;
                     }),
                     this);
    g_signal_connect(m_window, "delete-event", as_callback(+[](GtkWidget*, GdkEvent*, LinuxApp* self) -> gboolean {
                         self->m_shell.on_close();
                         return FALSE;
                     }),
                     this);
    g_signal_connect(m_window, "destroy", as_callback(+[](GtkWidget*, LinuxApp* self) {
                         self->m_shell.on_window_gone();
                         gtk_main_quit();
                     }),
                     this);
    // A polite stop from a service manager or a test closes the window like the user would,
    // so the window state is remembered.
    g_unix_signal_add(
        SIGTERM,
        [](gpointer w) -> gboolean {
            gtk_window_close(GTK_WINDOW(w));
            return G_SOURCE_CONTINUE;
        },
        m_window);
    return Unit{};
}

void LinuxApp::create_view(Ready ready) {
    std::string data = (os::data_dir() / "webview").string();
    std::string cache = (os::cache_dir() / "webview").string();
    GRef<WebKitWebsiteDataManager> storage(webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
    m_context = webkit_web_context_new_with_website_data_manager(storage.get());
    webkit_web_context_register_uri_scheme(m_context, SCHEME, &LinuxApp::serve, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(m_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, SCHEME);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, SCHEME);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "stowly", nullptr);
    g_signal_connect(content, "script-message-with-reply-received::stowly",
                     as_callback(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                     LinuxApp* self) -> gboolean {
                         self->on_message(value, reply);
                         return TRUE;
                     }),
                     this);

    if (m_setup.automation) {
        webkit_web_context_set_automation_allowed(m_context, TRUE);
        g_signal_connect(m_context, "automation-started",
                         as_callback(+[](WebKitWebContext*, WebKitAutomationSession* session, LinuxApp* self) {
                             WebKitApplicationInfo* info = webkit_application_info_new();
                             webkit_application_info_set_name(info, APP_NAME);
                             webkit_application_info_set_version(info, 1, 0, 0);
                             webkit_automation_session_set_application_info(session, info);
                             webkit_application_info_unref(info);
                             g_signal_connect(
                                 session, "create-web-view",
                                 as_callback(+[](WebKitAutomationSession*, LinuxApp* app) { return app->m_view; }),
                                 self);
                         }),
                         this);
    }
    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context, "user-content-manager",
                                          content, "is-controlled-by-automation", m_setup.automation, nullptr));
    g_object_unref(content);
    WebKitSettings* settings = webkit_web_view_get_settings(m_view);
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_enable_developer_extras(settings, m_setup.devtools);
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(&LinuxApp::decide_policy), this);
    // A web view asked to close (by automation ending its session) closes the window the
    // ordinary way, so its state is remembered.
    g_signal_connect(m_view, "close",
                     as_callback(+[](WebKitWebView*, GtkWidget* window) { gtk_window_close(GTK_WINDOW(window)); }),
                     m_window);
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
    gtk_widget_show(GTK_WIDGET(m_view));
    ready(Unit{});
}

void LinuxApp::add_bridge(Ready ready) {
    WebKitUserScript* bridge =
        webkit_user_script_new(bridge_script(m_bridge_key).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(m_view), bridge);
    webkit_user_script_unref(bridge);
    ready(Unit{});
}

Result<Unit> LinuxApp::load_page() {
    webkit_web_view_load_uri(m_view, ADDRESS.page.c_str());
    return Unit{};
}

Result<int> LinuxApp::run_loop() {
    gtk_main();
    return 0;
}

void LinuxApp::serve(WebKitURISchemeRequest* request, gpointer self) {
    PageResponse page =
        static_cast<LinuxApp*>(self)->m_shell.answer_page_request(webkit_uri_scheme_request_get_uri(request));
    if (page.status != 200) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    GBytes* bytes = g_bytes_new_static(page.body.data(), page.body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(page.body.size()));
    webkit_uri_scheme_response_set_content_type(response, page.mime_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : page.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

gboolean LinuxApp::decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // The window only ever shows the app's own page: links, dropped files and scripts that
    // try to navigate elsewhere are ignored.
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!uri || !is_app_uri(ADDRESS, uri)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

void LinuxApp::apply_state(const WindowState& remembered) {
    GtkWindow* window = GTK_WINDOW(m_window);
    std::vector<ScreenArea> screens;
    GdkDisplay* display = gtk_widget_get_display(m_window);
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
        GdkRectangle area{};
        gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &area);
        screens.push_back({area.x, area.y, area.width, area.height});
    }
    WindowState state = fit_to_screens(remembered, screens, m_setup.window.min_width, m_setup.window.min_height);
    m_state = state;
    gtk_window_resize(window, state.width, state.height);
    if (state.x && state.y) gtk_window_move(window, *state.x, *state.y);
    gtk_window_set_decorated(window, state.decorations);
    if (state.maximized) gtk_window_maximize(window);
    if (state.fullscreen) gtk_window_fullscreen(window);
}

WindowState LinuxApp::current_state() const {
    WindowState state = m_state;
    state.decorations = gtk_window_get_decorated(GTK_WINDOW(m_window));
    state.visible = gtk_widget_get_visible(m_window);
    return state;
}

void LinuxApp::send_to_page(const std::string& script) {
    if (m_view)
        webkit_web_view_evaluate_javascript(m_view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void LinuxApp::on_message(JSCValue* value, WebKitScriptMessageReply* reply) {
    webkit_script_message_reply_ref(reply);
    JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
    auto answer = [reply, context](Result<Json> result) {
        if (result.ok()) {
            JSCValue* js = jsc_value_new_from_json(context, page_text(result.value()).c_str());
            webkit_script_message_reply_return_value(reply, js);
            g_object_unref(js);
        } else {
            webkit_script_message_reply_return_error_message(reply, result.error().c_str());
        }
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    };
    const char* source = webkit_web_view_get_uri(m_view);
    char* text = jsc_value_to_json(value, 0);
    Json wrapped = Json::parse(text ? text : "", nullptr, false);
    g_free(text);
    // Only the app's own frame, through its bridge, holds the key (see bridge_script()).
    if (!wrapped.is_object() || !wrapped.contains("key") || wrapped["key"] != m_bridge_key ||
        !wrapped.contains("message"))
        return answer(fail("the host answers only its own page"));
    m_shell.receive(source ? source : "", wrapped["message"].dump(), answer);
}

void LinuxApp::run_folder_dialog(const std::string& title, Reply answer) {
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title.c_str(), GTK_WINDOW(m_window),
                                                               GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
    Json chosen = nullptr;
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        if (char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            chosen = path;
            g_free(path);
        }
    }
    g_object_unref(dialog);
    answer(chosen);
}

}  // namespace

Result<int> run_app(const AppSetup& setup) {
    LinuxApp app(setup);
    return app.run();
}

}  // namespace stowly
