// The GTK/WebKitGTK backend: windows, the asset origin, the command bridge
// and the main window's navigation rule.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "../../app_context.h"
#include "../../command_registry.h"
#include "../../desktop.h"
#include "../../page_scripts.h"
#include "../../save_permits.h"
#include "../../todo_links.h"
#include "asset_server.h"

namespace velmoria::shell::gtk {

struct ShellOptions {
  // Where the webview keeps local storage, IndexedDB and cookies; empty keeps
  // them in memory only.
  std::filesystem::path webDataDir;
  // The embedded local service is available (started here, or a second
  // copy's that proved itself with service.key): pages default to it.
  bool localService = false;
  // Without one: why, for the pages to say (see page_scripts.h).
  LocalServiceProblem localServiceProblem = LocalServiceProblem::NotStarted;
  std::string localServiceDetail;
  // Runs when the last window has gone, or when the main window has been
  // closed and no other window shows any more (a hidden widget alone does not
  // keep the application).
  std::function<void()> onLastWindowClosed;
  // Menu events by item id; the default runs the widget toggle for
  // "desktop-widget" and ignores every other id.
  std::function<void(std::string_view)> onMenuEvent;
  // Opens external addresses; the default hands them to the system.
  std::function<CommandResult(std::string_view)> openExternal;
  // When set, print_document writes the page to this PDF file without a
  // dialog (tests); otherwise the platform's print dialog opens.
  std::filesystem::path printToFile;
  // Told when a print operation has ended: an empty text when it succeeded,
  // else why it failed.
  std::function<void(const std::string& error)> onPrintFinished;
};

struct WindowSpec {
  std::string label;
  std::string title;
  std::string page;  // path under the asset origin, or an absolute address
  int width = 800;
  int height = 600;
};

// What a window's page gets at document start beyond the bridge.
struct DocumentStart {
  // Main world, after the isolated preview script.
  std::string script;
  // Links with target _blank (or Ctrl/Shift) go to the system's handler.
  bool interceptLinks = true;
  // The local service's scripts come later, with settleLocalService().
  bool localServiceLater = false;
};

class GtkShell final : public Desktop {
 public:
  GtkShell(AppContext& context, ShellOptions options);
  ~GtkShell() override;
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  // Starts the asset origin and the webview context; false with `error` set.
  // `proxyAfterFirstView` (with createMainWindowBeforeService): the webview's
  // proxy, which sends the asset host to the asset origin, is set up once the
  // main window's web process has been asked for.
  bool start(std::string& error, bool proxyAfterFirstView = false);
  // The window `main` with its menu and navigation rule, on the entry page.
  GtkWindow* createMainWindow();
  // The same window before the local service is known: it shows, and its web
  // process starts on an empty page; settleLocalService() then loads the
  // entry page, told what the service's start gave.
  GtkWindow* createMainWindowBeforeService();
  void settleLocalService(bool available, LocalServiceProblem problem, std::string detail);
  // A plain page window (bridge, page scripts, no menu, no navigation rule).
  GtkWindow* createWindow(const WindowSpec& spec);

  GtkWindow* window(std::string_view label) const;
  WebKitWebView* webView(std::string_view label) const;
  TodoLinks& todoLinks() { return todoLinks_; }
  SavePermits& savePermits() { return savePermits_; }

  // Thread-safe: asks the UI thread to navigate `main`; ignored when it is gone.
  void navigateMainWindowLater(std::string address);

  CommandResult showMainWindow() override;
  CommandResult openExternal(std::string_view address) override;
  void toggleWidget(DesktopDone done) override;
  void resizeWidget(bool collapsed, DesktopDone done) override;
  void sendToMainWindow(std::string_view event, const nlohmann::json& payload) override;
  CommandResult openDocumentWindow(std::string_view html, bool autoPrint) override;
  CommandResult printDocument(std::string_view label) override;
  CommandResult closeDocument(std::string_view label) override;

 private:
  struct WebWindow;

  // `related`: a view whose web process the new one shares.
  WebWindow* buildWindow(const WindowSpec& spec, GtkWidget* above, WebKitWebView* related = nullptr,
                         const DocumentStart& start = {});
  struct WidgetDocking;

  void createWidgetWindow(DesktopDone done);
  // Asks for the widget's docked size and place; `first` also keeps it clear
  // of the main window's title bar.
  std::optional<GdkRectangle> requestWidgetPlace(bool collapsed, bool first);
  // resize_widget; `first` for the widget's first appearance.
  void dock(bool collapsed, bool first, DesktopDone done);
  // Runs while a resize waits for the window manager: answers once the window
  // has its place, asks again when the manager missed a request.
  bool checkWidgetDocking();
  void finishWidgetDocking(const CommandResult& result);
  void hideWindow(GtkWindow* window);
  // The application ends once none of its windows shows and the main window is gone.
  void endIfNothingShows();
  bool handleWidgetKey(const GdkEventKey& key);
  void centreOverMainWindow(GtkWindow* window);
  void handleBridgeMessage(WebWindow& window, JSCValue* message, WebKitScriptMessageReply* reply);
  bool decideMainNavigation(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  void forgetWindow(const std::string& label);
  void addLocalServiceScripts(WebKitUserContentManager* manager);
  void setUpProxy();
  WebWindow* buildMainWindow(const DocumentStart& start);
  std::string pageAddress(std::string_view page) const;

  AppContext& context_;
  ShellOptions options_;
  TodoLinks todoLinks_;
  SavePermits savePermits_;
  CommandRegistry registry_;
  AssetServer assetServer_;
  GObjectPtr<WebKitWebContext> webContext_;
  std::map<std::string, std::unique_ptr<WebWindow>, std::less<>> windows_;
  // Where the widget was when it was hidden; showing it again puts it back.
  std::optional<std::pair<int, int>> widgetPosition_;
  std::unique_ptr<WidgetDocking> docking_;
  bool dockingTick_ = false;
  // Lets callbacks queued from other threads find out the shell has gone.
  std::shared_ptr<GtkShell*> alive_;
};

// Shows a modal error message (start-up failures the user must see).
void showErrorDialog(GtkWindow* parent, std::string_view title, std::string_view text);

}  // namespace velmoria::shell::gtk
