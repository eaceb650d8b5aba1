// A plain WebKitGTK window that loads an empty page, set up as the host sets up its own
// (persistent storage, a custom scheme), and prints "ready" on standard error when the page
// has loaded: the floor no page of the host can beat. Hidden until then, as the host's window on
// a first start; with --shown it is shown before loading, as a window remembered visible is.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    const bool shown = argc > 1 && std::string(argv[1]) == "--shown";
    gtk_init(nullptr, nullptr);
    const char* home = g_get_home_dir();
    std::string data = std::string(home) + "/.local/share/empty-window",
                cache = std::string(home) + "/.cache/empty-window";
    WebKitWebsiteDataManager* storage = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                        "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(storage);
    webkit_web_context_register_uri_scheme(
        context, "empty",
        [](WebKitURISchemeRequest* request, gpointer) {
            static const char PAGE[] = "<!doctype html><html><head><title>empty</title></head><body></body></html>";
            GInputStream* stream = g_memory_input_stream_new_from_data(PAGE, sizeof PAGE - 1, nullptr);
            webkit_uri_scheme_request_finish(request, stream, sizeof PAGE - 1, "text/html");
            g_object_unref(stream);
        },
        nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "empty");
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1380, 900);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, GtkWidget* window) {
                         if (event != WEBKIT_LOAD_FINISHED) return;
                         gtk_widget_show_all(window);
                         std::fprintf(stderr, "ready\n");
                     }),
                     window);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "empty://page/index.html");
    // The host too shows a remembered window right after it asked for its page.
    if (shown) gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
