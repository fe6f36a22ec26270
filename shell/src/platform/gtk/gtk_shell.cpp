#include "gtk_shell.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <thread>
#include <vector>

#include "../../app_identity.h"
#include "../../asset_headers.h"
#include "../../commands/shell_commands.h"
#include "../../navigation_rule.h"
#include "../../page_languages.h"
#include "../../page_scripts.h"
#include "../../url.h"
#include "../../widget_geometry.h"
#include "../../window_label.h"
#include "dialogs.h"
#include "http_facility.h"
#include "main_window_layout.h"

namespace velmoria::shell::gtk {

using Clock = std::chrono::steady_clock;

// The raw address of this record is the user data of the window's signal handlers, so it must not
// move or die while they are connected; the unique_ptr in windows_ keeps it in place. The GTK and
// WebKit pointers are borrowed: the toplevel holds the view, and the view holds the manager.
struct GtkShell::WebWindow {
  GtkShell* shell;
  std::string label;
  GtkWidget* window;
  WebKitWebView* view;
  WebKitUserContentManager* manager;
};

// A resize of the widget that waits for the window manager to carry it out.
struct GtkShell::WidgetDocking {
  GdkRectangle target{};
  std::vector<DesktopDone> waiting;
  Clock::time_point started;
  Clock::time_point askedAt;
  int asked = 1;
  guint timer = 0;
};

namespace {

// A null `world` puts the script in the page's own world, and a null `allowList` lets it run on
// every address. Scripts run in the top frame only, in the order they were added, so the order of
// calls in buildWindow() matters.
void addScript(WebKitUserContentManager* manager, const std::string& source, const char* world,
               const char* const* allowList = nullptr) {
  WebKitUserScript* script =
      world
          ? webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                             allowList, nullptr)
          : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowList, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  // The manager keeps its own reference, so the one from the constructor is given back here.
  webkit_user_script_unref(script);
}

// How long the window manager gets to carry out one request for the widget's
// size and place, and how long in all before the resize counts as failed.
constexpr auto kDockingRetryAfter = std::chrono::milliseconds(200);
constexpr auto kDockingLimit = std::chrono::seconds(3);

GdkRectangle screenPlaceOf(GtkWindow* window) {
  GdkRectangle frame{};
  if (GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window)))
    gdk_window_get_frame_extents(surface, &frame);
  return frame;
}

// Right-click offers editing where there is something to edit or copy, and
// nothing else: no page navigation, reloading or inspection.
gboolean keepEditingItemsOnly(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                              WebKitHitTestResult* hit, gpointer) {
  if (!webkit_hit_test_result_context_is_editable(hit) &&
      !webkit_hit_test_result_context_is_selection(hit))
    return TRUE;
  static constexpr WebKitContextMenuAction kEditing[] = {
      WEBKIT_CONTEXT_MENU_ACTION_CUT,
      WEBKIT_CONTEXT_MENU_ACTION_COPY,
      WEBKIT_CONTEXT_MENU_ACTION_PASTE,
      WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT,
      WEBKIT_CONTEXT_MENU_ACTION_DELETE,
      WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
      WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS,
      WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND,
      WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING,
      WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING,
      WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI,
  };
  auto itemsNow = [menu] {
    std::vector<WebKitContextMenuItem*> now;
    for (GList* entry = webkit_context_menu_get_items(menu); entry; entry = entry->next)
      now.push_back(static_cast<WebKitContextMenuItem*>(entry->data));
    return now;
  };
  int kept = 0;
  for (WebKitContextMenuItem* item : itemsNow()) {
    if (webkit_context_menu_item_is_separator(item)) continue;
    const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
    if (std::find(std::begin(kEditing), std::end(kEditing), action) == std::end(kEditing))
      webkit_context_menu_remove(menu, item);
    else
      ++kept;
  }
  // Separators only between kept items, never two in a row.
  std::vector<WebKitContextMenuItem*> left = itemsNow();
  for (size_t i = 0; i < left.size(); ++i)
    if (webkit_context_menu_item_is_separator(left[i]) &&
        (i == 0 || i + 1 == left.size() || webkit_context_menu_item_is_separator(left[i + 1])))
      webkit_context_menu_remove(menu, left[i]);
  return kept == 0 ? TRUE : FALSE;
}

bool hasGpuRenderNode() {
  // Looked up once and kept for the life of the process; a device that appears later is not
  // noticed.
  static const bool present = [] {
    // With the error code, a missing directory gives an empty loop and the answer false instead of
    // an exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
      if (entry.path().filename().string().starts_with("renderD")) return true;
    return false;
  }();
  return present;
}

// Gives an empty string both for a null address and for one that does not parse, so a view that
// has loaded nothing yet counts as having no origin.
std::string originOf(const char* address) {
  if (!address) return {};
  auto url = parseUrl(address);
  return url ? url->origin() : std::string{};
}

// Hands a reply to the page later, whatever thread-free path the command took.
struct PendingReply {
  // A reference of its own, since the signal's reply would otherwise not outlive the handler.
  WebKitScriptMessageReply* reply;
  // Kept because the answer's JavaScript value has to be made in the context the message came
  // from.
  GObjectPtr<JSCContext> context;

  // Must run exactly once, as it gives the reply's reference back at the end. A result travels as
  // JSON text inside a JavaScript string, so a JSON null arrives as the text "null" and the page's
  // side has to parse it. A failure rejects the page's promise with the error text.
  void complete(const CommandResult& result) {
    if (result.ok) {
      std::string json = result.value.dump();
      GObjectPtr<JSCValue> value(jsc_value_new_string(context.get(), json.c_str()));
      webkit_script_message_reply_return_value(reply, value.get());
    } else {
      webkit_script_message_reply_return_error_message(reply, result.error.c_str());
    }
    webkit_script_message_reply_unref(reply);
  }
};

}  // namespace

GtkShell::GtkShell(AppContext& context, ShellOptions options)
    : context_(context),
      options_(std::move(options)),
      registry_(std::string(kAssetOrigin), context.access),
      assetServer_(context.assets),
      alive_(std::make_shared<GtkShell*>(this)) {
  registerShellCommands(registry_, todoLinks_, *this, savePermits_);
  registerDialogFacility(
      registry_, [this](std::string_view label) { return window(label); }, savePermits_);
  registerHttpFacility(registry_, std::make_shared<HttpFetcher>(), std::string(kServiceHost));
  // The platform's own hide, on the calling window (the widget's hide button).
  registry_.addFacility("window", "hide", {}, [this](const CommandCall& call, Completion done) {
    GtkWindow* target = window(call.caller.windowLabel);
    if (!target) return done(CommandResult::failure("window missing"));
    hideWindow(target);
    done(CommandResult::success());
  });
  // The window manager moves the calling window with the pointer while the
  // button that the page saw go down stays pressed (the widget's header).
  registry_.addFacility(
      "window", "start_dragging", {}, [this](const CommandCall& call, Completion done) {
        GtkWindow* target = window(call.caller.windowLabel);
        if (!target) return done(CommandResult::failure("window missing"));
        GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(target)));
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        if (!pointer) return done(CommandResult::failure("no pointer"));
        int x = 0, y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        gtk_window_begin_move_drag(target, GDK_BUTTON_PRIMARY, x, y, GDK_CURRENT_TIME);
        done(CommandResult::success());
      });
}

GtkShell::~GtkShell() {
  if (docking_ && docking_->timer) g_source_remove(docking_->timer);
  docking_.reset();
  auto windows = std::move(windows_);
  windows_.clear();
  for (auto& [label, window] : windows) {
    g_signal_handlers_disconnect_by_data(window->manager, window.get());
    g_signal_handlers_disconnect_by_data(window->view, window.get());
    g_signal_handlers_disconnect_by_data(window->window, window.get());
    gtk_widget_destroy(window->window);
  }
}

bool GtkShell::start(std::string& error, bool proxyAfterFirstView) {
  assetServer_.setHeaders(
      assetSecurityHeaders(options_.localService ? kLocalServiceOrigin : std::string_view{}));
  if (!assetServer_.start(error)) return false;
  // Printing without a dialog looks its printer up by name among the print
  // backends' printers. Only the file printer is ever wanted here, so only its
  // backend loads: no printer service is asked, whether it answers or not.
  if (!options_.printToFile.empty())
    if (GtkSettings* gtkSettings = gtk_settings_get_default())
      g_object_set(gtkSettings, "gtk-print-backends", "file", nullptr);

  WebKitWebsiteDataManager* dataManager;
  if (options_.webDataDir.empty()) {
    dataManager = webkit_website_data_manager_new_ephemeral();
  } else {
    std::string data = (options_.webDataDir / "data").string();
    std::string cache = (options_.webDataDir / "cache").string();
    dataManager = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                  "base-cache-directory", cache.c_str(), nullptr);
  }

  webContext_.reset(webkit_web_context_new_with_website_data_manager(dataManager));
  g_object_unref(dataManager);
  // The early main window starts its web process first: that page needs no network.
  if (!proxyAfterFirstView) setUpProxy();

  // Pages and the webview's own controls (date fields) speak the user's language.
  std::vector<std::string> localeNames;
  for (const gchar* const* name = g_get_language_names(); name && *name; ++name)
    localeNames.emplace_back(*name);
  std::vector<std::string> languages = pageLanguages(localeNames);
  std::vector<const gchar*> languageList;
  for (const auto& language : languages)
    languageList.push_back(language.c_str());
  languageList.push_back(nullptr);
  webkit_web_context_set_preferred_languages(webContext_.get(), languageList.data());
  return true;
}

void GtkShell::setUpProxy() {
  // Loopback addresses by IP only: "localhost" would also match the asset host.
  const char* const ignoreHosts[] = {"127.0.0.1", "::1", nullptr};
  WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(nullptr, ignoreHosts);
  webkit_network_proxy_settings_add_proxy_for_scheme(proxy, "http",
                                                     assetServer_.proxyUri().c_str());
  // Custom mode replaces the system's settings, so a system proxy for the
  // service is passed on by hand.
  std::string serviceAddress = "https://" + std::string(kServiceHost) + "/";
  GError* lookupError = nullptr;
  gchar** systemProxies = g_proxy_resolver_lookup(g_proxy_resolver_get_default(),
                                                  serviceAddress.c_str(), nullptr, &lookupError);
  if (systemProxies && systemProxies[0] && std::string_view(systemProxies[0]) != "direct://")
    webkit_network_proxy_settings_add_proxy_for_scheme(proxy, "https", systemProxies[0]);
  g_strfreev(systemProxies);
  GErrorPtr ignoredLookupError(lookupError);
  webkit_website_data_manager_set_network_proxy_settings(
      webkit_web_context_get_website_data_manager(webContext_.get()),
      WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
  webkit_network_proxy_settings_free(proxy);
}

// Text that parses as a full address is returned unchanged; anything else is taken as a path under
// the asset origin. The leading slash is optional: "desktop-print.html" and "/desktop-print.html"
// give the same address.
std::string GtkShell::pageAddress(std::string_view page) const {
  if (parseUrl(page)) return std::string(page);
  std::string address(kAssetOrigin);
  if (!page.starts_with('/')) address += '/';
  return address + std::string(page);
}

void GtkShell::addLocalServiceScripts(WebKitUserContentManager* manager) {
  std::string assetPages = std::string(kAssetOrigin) + "/*";
  const char* const allowList[] = {assetPages.c_str(), nullptr};
  addScript(manager,
            localServiceScript(
                kLocalServiceOrigin,
                options_.localService ? LocalServiceProblem::None : options_.localServiceProblem,
                options_.localServiceDetail),
            nullptr, allowList);
  if (options_.localService) addScript(manager, localApiEnvironmentScript(), nullptr, allowList);
}

GtkShell::WebWindow* GtkShell::buildWindow(const WindowSpec& spec, GtkWidget* above,
                                           WebKitWebView* related, const DocumentStart& start) {
  if (!webContext_ || windows_.contains(spec.label)) return nullptr;
  auto owned = std::make_unique<WebWindow>();
  WebWindow* win = owned.get();
  win->shell = this;
  win->label = spec.label;

  // One content manager per window, so the bridge knows which window called.
  win->manager = webkit_user_content_manager_new();
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(
          win->manager, std::string(kBridgeHandlerName).c_str(),
          std::string(kBridgeWorldName).c_str())) {
    g_object_unref(win->manager);
    return nullptr;
  }
  std::string signal = "script-message-with-reply-received::" + std::string(kBridgeHandlerName);
  g_signal_connect(win->manager, signal.c_str(),
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* message,
                                  WebKitScriptMessageReply* reply, gpointer data) -> gboolean {
                     auto* target = static_cast<WebWindow*>(data);
                     target->shell->handleBridgeMessage(*target, message, reply);
                     return TRUE;
                   }),
                   win);

  // The mode follows the environment at the moment each window is built.
  if (std::getenv(std::string(kIsolatedPreviewVariable).c_str()))
    addScript(win->manager, isolatedPreviewScript(kAssetHost, kBridgeHost), nullptr);
  if (!start.script.empty()) addScript(win->manager, start.script, nullptr);
  addScript(win->manager, pageBridgeScript(), nullptr);
  std::string world(kBridgeWorldName);
  addScript(win->manager, bridgeRelayScript(), world.c_str());
  if (start.interceptLinks) addScript(win->manager, linkInterceptionScript(), world.c_str());
  if (!start.localServiceLater) addLocalServiceScripts(win->manager);

  WebKitSettings* settings = webkit_settings_new();
  // Without a GPU render node, accelerated compositing runs on a software GL
  // that paints nothing under Xvfb and similar displays; plain software
  // painting shows the page and costs less memory.
  if (!hasGpuRenderNode())
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // A related view shares the web process of the view it names.
  win->view = related ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                                     "user-content-manager", win->manager,
                                                     "settings", settings, nullptr))
                      : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                                     webContext_.get(), "user-content-manager",
                                                     win->manager, "settings", settings, nullptr));
  g_object_unref(settings);
  g_object_unref(win->manager);  // the view holds it now
  // Starts the web process now, while the window is built and the service
  // starts; the empty page runs nothing of ours.
  if (start.localServiceLater) {
    webkit_web_view_load_uri(win->view, "about:blank");
    setUpProxy();
  }
  g_signal_connect(win->view, "context-menu", G_CALLBACK(keepEditingItemsOnly), nullptr);
  // For developers: the pages' console on standard output.
  if (std::getenv("VELMORIA_PAGE_CONSOLE"))
    webkit_settings_set_enable_write_console_messages_to_stdout(
        webkit_web_view_get_settings(win->view), TRUE);

  win->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(win->window), spec.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(win->window), spec.width, spec.height);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  if (above) gtk_box_pack_start(GTK_BOX(box), above, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(win->view), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(win->window), box);
  g_signal_connect(win->window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* target = static_cast<WebWindow*>(data);
                     target->shell->forgetWindow(target->label);
                   }),
                   win);

  windows_.emplace(spec.label, std::move(owned));
  return win;
}

GtkWindow* GtkShell::createWindow(const WindowSpec& spec) {
  WebWindow* win = buildWindow(spec, nullptr);
  if (!win) return nullptr;
  gtk_widget_show_all(win->window);
  webkit_web_view_load_uri(win->view, pageAddress(spec.page).c_str());
  return GTK_WINDOW(win->window);
}

GtkShell::WebWindow* GtkShell::buildMainWindow(const DocumentStart& start) {
  GtkAccelGroup* accelerators = gtk_accel_group_new();
  GtkWidget* menuBar = buildApplicationMenu(accelerators, [this](std::string_view id) {
    if (options_.onMenuEvent) return options_.onMenuEvent(id);
    // A failed toggle from the menu has no one to tell; it is dropped.
    if (id == kDesktopWidgetMenuId) toggleWidget([](CommandResult) {});
  });
  WindowSpec spec{std::string(kMainWindowLabel), std::string(kMainWindowTitle), "/",
                  kMainWindowWidth, kMainWindowHeight};
  WebWindow* win = buildWindow(spec, menuBar, nullptr, start);
  if (!win) {
    g_object_unref(accelerators);
    return nullptr;
  }
  gtk_window_add_accel_group(GTK_WINDOW(win->window), accelerators);
  g_object_unref(accelerators);
  placeMainWindow(GTK_WINDOW(win->window));

  g_signal_connect(win->view, "decide-policy",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type, gpointer data) -> gboolean {
                     return static_cast<WebWindow*>(data)->shell->decideMainNavigation(decision,
                                                                                       type);
                   }),
                   win);
  if (std::getenv("VELMORIA_BENCH_FIRST_LOAD")) {
    // Start-up measurement: one line once the entry page has finished loading
    // (not the empty page a window starts its web process on).
    g_signal_connect(win->view, "load-changed",
                     G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer) {
                       static bool reported = false;
                       if (event != WEBKIT_LOAD_FINISHED || reported) return;
                       const char* address = webkit_web_view_get_uri(view);
                       if (!address || !std::string_view(address).starts_with(kAssetOrigin)) return;
                       reported = true;
                       timespec now{};
                       clock_gettime(CLOCK_REALTIME, &now);
                       std::printf("first-load-finished %lld\n",
                                   now.tv_sec * 1000000000LL + now.tv_nsec);
                       std::fflush(stdout);
                     }),
                     nullptr);
  }

  gtk_widget_show_all(win->window);
  gtk_window_present(GTK_WINDOW(win->window));
  gtk_widget_grab_focus(GTK_WIDGET(win->view));
  return win;
}

GtkWindow* GtkShell::createMainWindow() {
  WebWindow* win = buildMainWindow({});
  if (!win) return nullptr;
  webkit_web_view_load_uri(win->view, pageAddress("/").c_str());
  return GTK_WINDOW(win->window);
}

GtkWindow* GtkShell::createMainWindowBeforeService() {
  WebWindow* win =
      buildMainWindow({.script = {}, .interceptLinks = true, .localServiceLater = true});
  if (!win) return nullptr;
  return GTK_WINDOW(win->window);
}

void GtkShell::settleLocalService(bool available, LocalServiceProblem problem, std::string detail) {
  options_.localService = available;
  options_.localServiceProblem = problem;
  options_.localServiceDetail = std::move(detail);
  // Replies from here on name the service among the addresses pages may call,
  // and only a verified one.
  assetServer_.setHeaders(
      assetSecurityHeaders(options_.localService ? kLocalServiceOrigin : std::string_view{}));
  auto found = windows_.find(kMainWindowLabel);
  if (found == windows_.end()) return;
  addLocalServiceScripts(found->second->manager);
  webkit_web_view_load_uri(found->second->view, pageAddress("/").c_str());
}

// True means the decision has been made here; false leaves it to WebKit's default. The response
// type must be let through before the cast below, because it is not a navigation decision and
// carries no action.
bool GtkShell::decideMainNavigation(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return false;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!address) return false;
  // The local service's origin is passed only when that service is enabled; otherwise the rule
  // gets an empty one.
  NavigationDecision verdict =
      decideMainWindowNavigation(address, kServiceHost, kAssetOrigin,
                                 options_.localService ? kLocalServiceOrigin : std::string_view{});
  if (!verdict.cancel) return false;
  // A cancelled navigation ends in one of three ways: the address opens outside, `main` is sent to
  // another address, or nothing more happens. A failed external open is only logged, since the
  // navigation stays cancelled either way.
  webkit_policy_decision_ignore(decision);
  if (!verdict.openExternally.empty()) {
    CommandResult opened = openExternal(verdict.openExternally);
    if (!opened.ok) std::cerr << "velmoria: " << opened.error << "\n";
    return true;
  }
  if (!verdict.redirectTo.empty()) {
    // The decision must not wait; the redirect is only a request to `main`.
    std::thread([shell = std::weak_ptr<GtkShell*>(alive_),
                 target = std::move(verdict.redirectTo)]() mutable {
      if (auto alive = shell.lock()) (*alive)->navigateMainWindowLater(std::move(target));
    }).detach();
  }
  return true;
}

void GtkShell::navigateMainWindowLater(std::string address) {
  // Owns all it needs, because the shell may be gone by the time the main loop gets to it.
  struct Request {
    std::weak_ptr<GtkShell*> shell;
    std::string address;
  };
  // GLib lets any thread queue an idle callback, and it runs on the main loop, where GTK may be
  // used. The shell and `main` are looked up there, not here, so a window closed in between just
  // drops the request. The last function frees the request whether the callback ran or its source
  // was removed first.
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer data) -> gboolean {
        auto* request = static_cast<Request*>(data);
        if (auto shell = request->shell.lock()) {
          if (WebKitWebView* view = (*shell)->webView(kMainWindowLabel))
            webkit_web_view_load_uri(view, request->address.c_str());
        }
        return G_SOURCE_REMOVE;
      },
      new Request{alive_, std::move(address)},
      +[](gpointer data) { delete static_cast<Request*>(data); });
}

void GtkShell::handleBridgeMessage(WebWindow& window, JSCValue* message,
                                   WebKitScriptMessageReply* reply) {
  // Lives on the heap because a command may finish long after this method has returned. It takes
  // its own references to the reply and the context, and `complete` frees it.
  auto* pending = new PendingReply{
      webkit_script_message_reply_ref(reply),
      GObjectPtr<JSCContext>(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))))};
  // Copies of this lambda share one pointer, so across all of them it may be called only once.
  // Each path below either calls it and returns or hands it to dispatch().
  auto complete = [pending](CommandResult result) {
    pending->complete(result);
    delete pending;
  };

  // Stays null when the message is not a string. Parsing with exceptions off turns bad JSON into a
  // value that is no object, so both cases end in the same "malformed" failure.
  nlohmann::json request;
  if (jsc_value_is_string(message)) {
    GCharPtr text(jsc_value_to_string(message));
    request = nlohmann::json::parse(text.get(), nullptr, false);
  }
  if (!request.is_object() || !request.contains("command") || !request["command"].is_string())
    return complete(CommandResult::failure("malformed command request"));

  // The origin comes from the webview; the relay's own report must agree, or
  // the page was replaced while the request was on its way.
  Caller caller;
  caller.windowLabel = window.label;
  caller.origin = originOf(webkit_web_view_get_uri(window.view));
  auto reported = request.find("origin");
  // A missing, non-text or different origin clears the caller's. If the view has moved to another
  // site since the page sent its request, the two differ and the command is dispatched with an
  // empty origin rather than the new page's.
  if (reported == request.end() || !reported->is_string() || *reported != caller.origin)
    caller.origin.clear();
  auto top = request.find("top");
  // Only a literal true counts; a missing field or another type means it is not the top frame.
  caller.topFrame = top != request.end() && top->is_boolean() && top->get<bool>();

  // Stands in when "args" is absent, so commands see an empty object. An explicit null is passed
  // on as null.
  static const nlohmann::json kNoArgs = nlohmann::json::object();
  auto args = request.find("args");
  registry_.dispatch(caller, request["command"].get<std::string>(),
                     args == request.end() ? kNoArgs : *args, complete);
}

void GtkShell::forgetWindow(const std::string& label) {
  auto it = windows_.find(label);
  if (it == windows_.end()) return;
  windows_.erase(it);
  if (label == kWidgetWindowLabel && docking_)
    finishWidgetDocking(CommandResult::failure("widget missing"));
  if (windows_.empty() && options_.onLastWindowClosed)
    options_.onLastWindowClosed();
  else
    endIfNothingShows();
}

void GtkShell::endIfNothingShows() {
  if (windows_.contains(kMainWindowLabel) || !options_.onLastWindowClosed) return;
  for (const auto& [label, win] : windows_)
    if (gtk_widget_get_visible(win->window)) return;
  options_.onLastWindowClosed();
}

GtkWindow* GtkShell::window(std::string_view label) const {
  // The map's transparent comparison finds a string_view without building a string.
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : GTK_WINDOW(it->second->window);
}

WebKitWebView* GtkShell::webView(std::string_view label) const {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second->view;
}

CommandResult GtkShell::showMainWindow() {
  GtkWindow* main = window(kMainWindowLabel);
  // Closed while the widget stayed open: the widget brings it back.
  if (!main && !createMainWindow()) return CommandResult::failure("failed to create main window");
  if (!main) return CommandResult::success();
  gtk_widget_show(GTK_WIDGET(main));
  gtk_window_present(main);
  return CommandResult::success();
}

void GtkShell::hideWindow(GtkWindow* target) {
  if (target == window(kWidgetWindowLabel)) {
    int x = 0, y = 0;
    gtk_window_get_position(target, &x, &y);
    widgetPosition_ = std::pair{x, y};
  }
  gtk_widget_hide(GTK_WIDGET(target));
  endIfNothingShows();
}

void GtkShell::toggleWidget(DesktopDone done) {
  GtkWindow* widget = window(kWidgetWindowLabel);
  if (!widget) return createWidgetWindow(std::move(done));
  if (gtk_widget_get_visible(GTK_WIDGET(widget))) {
    hideWindow(widget);
    // The keyboard goes back to the main window, where the shortcut lives.
    if (GtkWindow* main = window(kMainWindowLabel)) gtk_window_present(main);
    return done(CommandResult::success());
  }
  // Shown again where it was hidden, with its page and state as they were.
  if (widgetPosition_) gtk_window_move(widget, widgetPosition_->first, widgetPosition_->second);
  gtk_widget_show(GTK_WIDGET(widget));
  gtk_window_present(widget);
  done(CommandResult::success());
}

void GtkShell::createWidgetWindow(DesktopDone done) {
  WindowSpec spec{std::string(kWidgetWindowLabel), "栗舟 · 桌面小组件", "/desktop-widget.html",
                  kWidgetExpanded.width, kWidgetExpanded.height};
  // Sharing the main view's web process keeps the widget's memory small.
  WebWindow* win = buildWindow(spec, nullptr, webView(kMainWindowLabel));
  if (!win) return done(CommandResult::failure("the widget window could not be created"));
  GtkWindow* widget = GTK_WINDOW(win->window);
  gtk_window_set_decorated(widget, FALSE);
  gtk_window_set_resizable(widget, FALSE);
  gtk_window_set_keep_above(widget, TRUE);
  gtk_window_set_skip_taskbar_hint(widget, TRUE);
  gtk_window_set_skip_pager_hint(widget, TRUE);
  gtk_window_set_type_hint(widget, GDK_WINDOW_TYPE_HINT_UTILITY);
  // Transparent window and page, so the page's rounded glass card shows
  // through; where no compositor runs the corners are simply dark.
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(win->window)))
    gtk_widget_set_visual(win->window, rgba);
  gtk_widget_set_app_paintable(win->window, TRUE);
  const GdkRGBA clear{0, 0, 0, 0};
  webkit_web_view_set_background_color(win->view, &clear);
  // An app-paintable window keeps what the last frame left: every frame
  // starts from transparent, or the translucent page is drawn over its own
  // older pictures. The web view has a window of its own inside, which the
  // toplevel's drawing does not reach, so both are cleared.
  auto clearFrame = +[](GtkWidget*, cairo_t* cr, gpointer) -> gboolean {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    return FALSE;
  };
  g_signal_connect(win->window, "draw", G_CALLBACK(clearFrame), nullptr);
  g_signal_connect(win->view, "draw", G_CALLBACK(clearFrame), nullptr);
  // The menu's shortcut hides the widget from the widget too, before the page sees it.
  g_signal_connect(win->window, "key-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventKey* key, gpointer data) -> gboolean {
                     return static_cast<GtkShell*>(data)->handleWidgetKey(*key);
                   }),
                   this);

  // Placed before it is shown, so that it never flashes elsewhere.
  requestWidgetPlace(false, true);
  gtk_widget_show_all(win->window);
  webkit_web_view_load_uri(win->view, pageAddress(spec.page).c_str());

  // GTK offers no translucent backdrop material (mica, acrylic); the page
  // draws its own glass, so the request ends here.
  static bool toldNoBackdrop = false;
  if (!toldNoBackdrop) {
    toldNoBackdrop = true;
    std::fputs(
        "velmoria: no translucent window backdrop on this platform; the widget draws its own\n",
        stderr);
  }
  dock(false, true, std::move(done));
}

bool GtkShell::handleWidgetKey(const GdkEventKey& key) {
  const auto modifiers = key.state & gtk_accelerator_get_default_mod_mask();
  if (modifiers != (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) return false;
  if (gdk_keyval_to_lower(key.keyval) != GDK_KEY_w) return false;
  toggleWidget([](CommandResult) {});
  return true;
}

std::optional<GdkRectangle> GtkShell::requestWidgetPlace(bool collapsed, bool first) {
  GtkWindow* widget = window(kWidgetWindowLabel);
  if (!widget) return std::nullopt;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(widget));
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(widget));
  GdkMonitor* monitor = surface ? gdk_display_get_monitor_at_window(display, surface) : nullptr;
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return std::nullopt;

  // GTK speaks logical pixels at an integer scale; the docking rule speaks
  // physical ones.
  const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  WorkArea work{int64_t{area.x} * scale, int64_t{area.y} * scale, int64_t{area.width} * scale,
                int64_t{area.height} * scale};
  int currentX = 0, currentY = 0;
  gtk_window_get_position(widget, &currentX, &currentY);
  WidgetPlacement placed = dockWidget(work, scale, collapsed, int64_t{currentY} * scale);
  if (first) {
    // The main window's title bar, with its close button, stays in reach.
    GtkWindow* main = window(kMainWindowLabel);
    GdkWindow* mainSurface = main ? gtk_widget_get_window(GTK_WIDGET(main)) : nullptr;
    if (mainSurface && gtk_widget_get_mapped(GTK_WIDGET(main))) {
      GdkRectangle frame{};
      gdk_window_get_frame_extents(mainSurface, &frame);
      int originX = 0, originY = 0;
      gdk_window_get_origin(mainSurface, &originX, &originY);
      ScreenRect titleBar{int64_t{frame.x} * scale, int64_t{frame.y} * scale,
                          int64_t{frame.width} * scale, int64_t{originY - frame.y} * scale};
      placed.y = firstWidgetY(work, placed, titleBar);
    }
  }

  const GdkRectangle target{static_cast<int>(placed.x / scale), static_cast<int>(placed.y / scale),
                            static_cast<int>(placed.width / scale),
                            static_cast<int>(placed.height / scale)};
  // A window that the user cannot resize takes the size its content asks for.
  if (GtkWidget* content = gtk_bin_get_child(GTK_BIN(widget)))
    gtk_widget_set_size_request(content, target.width, target.height);
  gtk_window_set_default_size(widget, target.width, target.height);
  gtk_window_resize(widget, target.width, target.height);
  gtk_window_move(widget, target.x, target.y);
  return target;
}

void GtkShell::resizeWidget(bool collapsed, DesktopDone done) {
  dock(collapsed, false, std::move(done));
}

void GtkShell::dock(bool collapsed, bool first, DesktopDone done) {
  if (!window(kWidgetWindowLabel)) return done(CommandResult::failure("widget missing"));
  std::optional<GdkRectangle> target = requestWidgetPlace(collapsed, first);
  if (!target) return done(CommandResult::failure("monitor missing"));
  GtkWindow* widget = window(kWidgetWindowLabel);
  // A hidden widget takes its place when it is shown; nothing to wait for.
  if (!gtk_widget_get_visible(GTK_WIDGET(widget)) && !docking_)
    return done(CommandResult::success());

  // The window manager may carry out a request late, or miss one that raced
  // with the new size hints; the answer waits until the window is there.
  if (!docking_) docking_ = std::make_unique<WidgetDocking>();
  docking_->target = *target;
  docking_->started = docking_->askedAt = Clock::now();
  docking_->asked = 1;
  docking_->waiting.push_back(std::move(done));
  if (!docking_->timer)
    docking_->timer = g_timeout_add(
        25,
        +[](gpointer data) -> gboolean {
          auto* shell = static_cast<GtkShell*>(data);
          shell->dockingTick_ = true;
          const bool waiting = shell->checkWidgetDocking();
          shell->dockingTick_ = false;
          return waiting ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
        },
        this);
  checkWidgetDocking();
}

bool GtkShell::checkWidgetDocking() {
  if (!docking_) return false;
  GtkWindow* widget = window(kWidgetWindowLabel);
  if (!widget) {
    finishWidgetDocking(CommandResult::failure("widget missing"));
    return false;
  }
  const GdkRectangle want = docking_->target;
  const bool mapped = gtk_widget_get_mapped(GTK_WIDGET(widget));
  const GdkRectangle now = mapped ? screenPlaceOf(widget) : GdkRectangle{};
  if (mapped && now.x == want.x && now.y == want.y && now.width == want.width &&
      now.height == want.height) {
    finishWidgetDocking(CommandResult::success());
    return false;
  }
  auto place = [](const GdkRectangle& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) +
           "+" + std::to_string(r.y);
  };
  if (Clock::now() - docking_->started > kDockingLimit) {
    finishWidgetDocking(CommandResult::failure(mapped
                                                   ? "the window manager kept the widget at " +
                                                         place(now) + " instead of " + place(want)
                                                   : std::string("the widget was not shown")));
    return false;
  }
  if (mapped && Clock::now() - docking_->askedAt > kDockingRetryAfter) {
    // GTK does not repeat a request it believes it has made; ask the window
    // system directly, size hints first.
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(widget));
    GdkGeometry hints{};
    hints.min_width = hints.max_width = want.width;
    hints.min_height = hints.max_height = want.height;
    gdk_window_set_geometry_hints(
        surface, &hints, static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    gdk_window_move_resize(surface, want.x, want.y, want.width, want.height);
    docking_->askedAt = Clock::now();
    ++docking_->asked;
  }
  return true;
}

void GtkShell::finishWidgetDocking(const CommandResult& result) {
  if (!docking_) return;
  std::unique_ptr<WidgetDocking> finished = std::move(docking_);
  // From its own tick the timer ends by returning, not by removal.
  if (finished->timer && !dockingTick_) g_source_remove(finished->timer);
  if (finished->asked > 1)
    std::fprintf(stderr, "velmoria: the widget's place took %d requests\n", finished->asked);
  for (DesktopDone& done : finished->waiting)
    done(result);
}

void GtkShell::sendToMainWindow(std::string_view event, const nlohmann::json& payload) {
  // An event sent while `main` does not exist is dropped, not queued.
  WebKitWebView* view = webView(kMainWindowLabel);
  if (!view) return;
  // The page bridge's listeners take events as JSON text on this DOM event;
  // dispatched from the bridge's world, so the page's own scripts see only the event.
  nlohmann::json detail{{"event", std::string(event)}, {"payload", payload}};
  // Encoded twice on purpose. The first dump gives JSON text such as {"event":"a","payload":1};
  // the second wraps it in quotes and escapes it, so it becomes one JavaScript string literal and
  // quotes in the payload cannot end the script's string early.
  std::string script =
      "document.dispatchEvent(new CustomEvent(\"velmoria-bridge:event\", "
      "{ detail: " +
      nlohmann::json(detail.dump()).dump() + " }));";
  // A length of -1 means the script ends at its null character. With no callback, an error inside
  // the script is not reported here.
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1,
                                      std::string(kBridgeWorldName).c_str(), nullptr, nullptr,
                                      nullptr, nullptr);
}

CommandResult GtkShell::openExternal(std::string_view address) {
  if (options_.openExternal) return options_.openExternal(address);
  std::string uri(address);
  GError* raw = nullptr;
  // The main window only serves as the parent and may be null. If the call fails without giving an
  // error, the message falls back to the address.
  if (!gtk_show_uri_on_window(window(kMainWindowLabel), uri.c_str(), GDK_CURRENT_TIME, &raw)) {
    GErrorPtr failure(raw);
    return CommandResult::failure(failure ? failure->message : "cannot open " + uri);
  }
  return CommandResult::success();
}

CommandResult GtkShell::openDocumentWindow(std::string_view html, bool autoPrint) {
  // The number is taken first and stays used even when the window fails.
  WindowSpec spec{nextDocumentWindowLabel(), "栗舟 · 导出预览", "/desktop-print.html", 960, 760};
  // A link in a document must not leave it, not even for the system browser.
  DocumentStart start{documentRecordScript(html, autoPrint), false};
  WebWindow* win = buildWindow(spec, nullptr, webView(kMainWindowLabel), start);
  if (!win) return CommandResult::failure("the document window could not be created");
  g_signal_connect(win->view, "decide-policy",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type, gpointer) -> gboolean {
                     if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
                     WebKitNavigationAction* action =
                         webkit_navigation_policy_decision_get_navigation_action(
                             WEBKIT_NAVIGATION_POLICY_DECISION(decision));
                     const char* address =
                         webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                     // A new window is never opened in place of a refused link either.
                     if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && address &&
                         documentWindowMayLoad(address, kAssetHost))
                       return FALSE;
                     webkit_policy_decision_ignore(decision);
                     return TRUE;
                   }),
                   nullptr);
  centreOverMainWindow(GTK_WINDOW(win->window));
  gtk_widget_show_all(win->window);
  gtk_window_present(GTK_WINDOW(win->window));
  gtk_widget_grab_focus(GTK_WIDGET(win->view));
  webkit_web_view_load_uri(win->view, pageAddress(spec.page).c_str());
  return CommandResult::success(spec.label);
}

void GtkShell::centreOverMainWindow(GtkWindow* target) {
  GtkWindow* main = window(kMainWindowLabel);
  GdkWindow* mainSurface = main ? gtk_widget_get_window(GTK_WIDGET(main)) : nullptr;
  if (!mainSurface || !gtk_widget_get_visible(GTK_WIDGET(main))) {
    gtk_window_set_position(target, GTK_WIN_POS_CENTER);
    return;
  }
  GdkRectangle over{};
  gdk_window_get_frame_extents(mainSurface, &over);
  int width = 0, height = 0;
  gtk_window_get_default_size(target, &width, &height);
  // Kept on the main window's monitor, inside its work area.
  GdkRectangle area = over;
  if (GdkMonitor* monitor =
          gdk_display_get_monitor_at_window(gtk_widget_get_display(GTK_WIDGET(main)), mainSurface))
    gdk_monitor_get_workarea(monitor, &area);
  int x = over.x + (over.width - width) / 2;
  int y = over.y + (over.height - height) / 2;
  x = std::clamp(x, area.x, std::max(area.x, area.x + area.width - width));
  y = std::clamp(y, area.y, std::max(area.y, area.y + area.height - height));
  gtk_window_move(target, x, y);
  // A window manager may still place the window by its own rule when it maps it; the place asked
  // for is asked again once the window is on screen.
  struct Place {
    int x, y;
  };
  g_signal_connect_data(
      target, "map-event",
      G_CALLBACK(+[](GtkWidget* widget, GdkEvent*, gpointer data) -> gboolean {
        const auto* place = static_cast<Place*>(data);
        gtk_window_move(GTK_WINDOW(widget), place->x, place->y);
        g_signal_handlers_disconnect_matched(widget, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                             data);
        return FALSE;
      }),
      new Place{x, y}, +[](gpointer data, GClosure*) { delete static_cast<Place*>(data); },
      G_CONNECT_DEFAULT);
}

namespace {

// GTK names its file printer in the user's language; a lookup by the English
// name finds nothing under any other locale.
const char* filePrinterName() {
  // Looks the name up in GTK's own translations, whatever text domain the program uses. The text
  // belongs to the catalogue and must not be freed; without a translation the English name comes
  // back.
  return g_dgettext("gtk30", "Print to File");
}

}  // namespace

// Success means that printing was started or the dialog was closed, not that a page was printed.
// How it ended is told later through onPrintFinished.
CommandResult GtkShell::printDocument(std::string_view label) {
  WebKitWebView* view = webView(label);
  if (!view) return CommandResult::failure("Invalid print window");
  GObjectPtr<WebKitPrintOperation> operation(webkit_print_operation_new(view));

  // Printing goes on after this returns: the operation holds itself, with
  // what it has to tell, until it has finished.
  struct Progress {
    std::weak_ptr<GtkShell*> shell;
    std::string error;
  };
  auto* progress = new Progress{alive_, {}};
  // This second reference keeps the operation alive after the local pointer goes. "finished" gives
  // it back, and each path on which nothing prints must do so itself.
  g_object_ref(operation.get());
  // WebKit emits "failed" before "finished", so the text stored here is ready when the end is
  // reported; on success it stays empty.
  g_signal_connect(operation.get(), "failed",
                   G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer data) {
                     auto* state = static_cast<Progress*>(data);
                     state->error = error ? error->message : "unknown error";
                     std::cerr << "velmoria: printing failed: " << state->error << "\n";
                   }),
                   progress);
  // Only this connection frees `progress`, although both handlers use it. That happens when the
  // operation drops its handlers, so it also covers a cancelled dialog.
  g_signal_connect_data(
      operation.get(), "finished", G_CALLBACK(+[](WebKitPrintOperation* self, gpointer data) {
        auto* state = static_cast<Progress*>(data);
        if (auto shell = state->shell.lock(); shell && (*shell)->options_.onPrintFinished)
          (*shell)->options_.onPrintFinished(state->error);
        g_object_unref(self);
      }),
      progress, +[](gpointer data, GClosure*) { delete static_cast<Progress*>(data); },
      G_CONNECT_DEFAULT);

  if (!options_.printToFile.empty()) {
    GObjectPtr<GtkPrintSettings> settings(gtk_print_settings_new());
    gtk_print_settings_set_printer(settings.get(), filePrinterName());
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    // The conversion needs an absolute path and gives null for a relative one.
    GCharPtr uri(g_filename_to_uri(options_.printToFile.c_str(), nullptr, nullptr));
    if (!uri) {
      g_object_unref(operation.get());  // nothing prints, so nothing finishes
      return CommandResult::failure("the print file's path is not usable");
    }
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
    webkit_print_operation_set_print_settings(operation.get(), settings.get());
    // Returns at once and needs the main loop to go on; the handlers above hear how it ended.
    webkit_print_operation_print(operation.get());
    return CommandResult::success();
  }
  // The platform's dialog, which also offers printing to a PDF file.
  if (webkit_print_operation_run_dialog(operation.get(), window(label)) ==
      WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL)
    g_object_unref(operation.get());  // nothing prints, so nothing finishes
  return CommandResult::success();
}

CommandResult GtkShell::closeDocument(std::string_view label) {
  GtkWindow* target = window(label);
  if (!target) return CommandResult::failure("Invalid document window");
  // Asks the window to close as its title bar button would. The label stays in windows_ until
  // "destroy" arrives and forgetWindow() removes it.
  gtk_window_close(target);
  return CommandResult::success();
}

void showErrorDialog(GtkWindow* parent, std::string_view title, std::string_view text) {
  // The views need not end with a null character, which GTK's functions require, so both texts are
  // copied.
  std::string message(text);
  // The text is passed as an argument to "%s", so a percent sign in it is shown as it is.
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_CLOSE, "%s", message.c_str());
  std::string heading(title);
  gtk_window_set_title(GTK_WINDOW(dialog), heading.c_str());
  // Runs its own main loop until the user answers, so it also works before the program's loop has
  // started. The dialog is still there afterwards and has to be destroyed.
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace velmoria::shell::gtk
