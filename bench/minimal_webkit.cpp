// The smallest WebKitGTK program with the same window and page, as a baseline
// for whole-process measurements: `minimal_webkit URL` exits once URL has
// loaded.
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    gtk_init(nullptr, nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Quilmare");
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    GtkWidget* web_view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), web_view);
    g_signal_connect(web_view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                         if (event == WEBKIT_LOAD_FINISHED)
                             _exit(0);
                     }),
                     nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(web_view), argv[1]);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
