// The baseline for the start-up benchmark: a bare WebKitGTK window that
// serves a folder over plain http from its own process and loads its entry
// page, reporting when that first load has finished.
//
//   velmoria-bare-launcher DIR
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

// Set once in main before the server starts listening; serveFile only reads it.
std::filesystem::path root;

void serveFile(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer) {
  // The request path starts with a slash, and joining an absolute path would replace root
  // altogether. relative_path() drops the slash, so "/app.js" becomes root/app.js.
  std::filesystem::path file = root / std::filesystem::path(path).relative_path();
  // Directories and unknown paths get the entry page. "/" takes this way too, as does a route that
  // exists only in the page's script.
  if (!std::filesystem::is_regular_file(file)) file = root / "index.html";
  gchar* content = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(file.c_str(), &content, &length, nullptr)) {
    soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
    return;
  }
  std::string name = file.filename().string();
  // Goes by the file really served: a path that fell back to index.html is sent as HTML whatever
  // its own ending.
  const char* type = name.ends_with(".html")  ? "text/html; charset=utf-8"
                     : name.ends_with(".js")  ? "text/javascript; charset=utf-8"
                     : name.ends_with(".css") ? "text/css; charset=utf-8"
                     : name.ends_with(".svg") ? "image/svg+xml"
                                              : "application/octet-stream";
  soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
  // SOUP_MEMORY_TAKE hands the buffer to libsoup, which frees it; freeing it here as well would be
  // a double free.
  soup_server_message_set_response(message, type, SOUP_MEMORY_TAKE, content, length);
}

bool hasGpuRenderNode() {
  std::error_code error;
  // With the error_code overload a missing /dev/dri yields an empty iteration instead of an
  // exception, and the answer is false.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
    if (entry.path().filename().string().starts_with("renderD")) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Runs before the argument check because it removes GTK's own options from argv.
  gtk_init(&argc, &argv);
  if (argc != 2) {
    std::fputs("usage: velmoria-bare-launcher DIR\n", stderr);
    return 2;
  }
  root = argv[1];

  SoupServer* server = soup_server_new(nullptr, nullptr);
  soup_server_add_handler(server, nullptr, serveFile, nullptr, nullptr);
  GError* error = nullptr;
  // Port 0 lets the system choose a free port, which is read back from the server's URI list
  // below.
  if (!soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    std::fprintf(stderr, "cannot listen: %s\n", error->message);
    return 1;
  }
  GSList* uris = soup_server_get_uris(server);
  std::string address =
      "http://127.0.0.1:" + std::to_string(g_uri_get_port(static_cast<GUri*>(uris->data))) + "/";
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));

  // Same painting mode as the application on this machine, so that only the
  // shell's own work differs.
  WebKitSettings* settings = webkit_settings_new();
  if (!hasGpuRenderNode())
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // The unary plus turns the captureless lambda into a plain function pointer, which G_CALLBACK
  // can cast.
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event) {
                     static bool reported = false;
                     // The signal fires for each stage of each load; only the first finished one
                     // is reported.
                     if (event != WEBKIT_LOAD_FINISHED || reported) return;
                     reported = true;
                     timespec now{};
                     // Wall-clock time, in nanoseconds, can be compared with a start time taken by
                     // another process.
                     clock_gettime(CLOCK_REALTIME, &now);
                     std::printf("first-load-finished %lld\n",
                                 now.tv_sec * 1000000000LL + now.tv_nsec);
                     // The process stays in its main loop, so a line buffered for a pipe would
                     // otherwise not reach the reader.
                     std::fflush(stdout);
                   }),
                   nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), address.c_str());
  // The server answers from this same main loop, so the page requested above is served only once
  // it runs.
  gtk_main();
  return 0;
}
