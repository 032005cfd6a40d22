// The floor of the start-up benchmark: one WebKitGTK window loading one static page whose
// script calls back into the native side once; prints READY then and exits.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

namespace {

constexpr const char* kPage = R"(<!doctype html><html><body><h1>floor</h1>
<script>window.webkit.messageHandlers.ready.postMessage('ready');</script></body></html>)";

void on_ready(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
    std::printf("READY\n");
    std::fflush(stdout);
    g_timeout_add(300, [](gpointer) -> gboolean { gtk_main_quit(); return G_SOURCE_REMOVE; }, nullptr);
}

}  // namespace

int main() {
    gtk_init(nullptr, nullptr);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    g_signal_connect(content, "script-message-received::ready", G_CALLBACK(on_ready), nullptr);
    webkit_user_content_manager_register_script_message_handler(content, "ready");
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
    GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "https://floor.invalid/");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
