// The GTK backend with real webviews: the command bridge, the navigation rule,
// the isolated preview mode and link interception, as pages see them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "app_identity.h"
#include "page_driver.h"
#include "page_scripts.h"
#include "platform/gtk/gtk_shell.h"
#include "platform/gtk/main_window_layout.h"

namespace velmoria::shell::gtk {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::Clock;

// Upper bound for one wait or one page script, so a test with several steps can take several times
// this long before it fails.
constexpr auto kStepDeadline = std::chrono::seconds(15);

// Answers whether `done` came true within `limit`. With a condition that is never true it serves
// as a fixed-length wait, which some tests use to give an unwanted or late event time to happen.
bool spinUntil(const std::function<bool()>& done, Clock::duration limit = kStepDeadline) {
  return testing_support::spinUntil(done, limit);
}

// Gives each test its own shell, started but without windows; the tests open those through
// openMain() and openWindow(). Menu events and external addresses are recorded in vectors instead
// of acted on.
class ShellWindows : public testing::Test {
 protected:
  // Reads localService_, so a derived fixture has to set it before this runs.
  void SetUp() override {
    context_ = std::make_unique<AppContext>(buildAppContext(embeddedAssets()));
    ShellOptions options;
    options.localService = localService_;
    options.onMenuEvent = [this](std::string_view id) { menuEvents_.emplace_back(id); };
    // Answers success without launching anything, so tests can click real-looking links and then
    // compare opened_.
    options.openExternal = [this](std::string_view address) {
      opened_.emplace_back(address);
      return CommandResult::success();
    };
    shell_ = std::make_unique<GtkShell>(*context_, std::move(options));
    std::string error;
    ASSERT_TRUE(shell_->start(error)) << error;
    // The process id keeps parallel runs apart. Tests within one process share the path, so each
    // depends on TearDown() having emptied it.
    folder_ = fs::temp_directory_path() / ("velmoria-windows-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }

  // The shell goes first, while the folder and the recording vectors its handlers write to still
  // exist. The variable is cleared after every test, even one that stopped at a failed ASSERT, so
  // preview mode cannot leak into the next.
  void TearDown() override {
    shell_.reset();
    fs::remove_all(folder_);
    unsetenv(std::string(kIsolatedPreviewVariable).c_str());
  }

  // Uses EXPECT because gtest's ASSERT macros only work in functions returning void; a failure is
  // recorded and the test carries on with the view.
  WebKitWebView* openMain() {
    EXPECT_NE(shell_->createMainWindow(), nullptr);
    WebKitWebView* view = shell_->webView("main");
    EXPECT_TRUE(waitForPage(view, "http://velmoria.localhost/"));
    return view;
  }

  // `page` is appended to kAssetOrigin as it stands, so it needs its leading slash, as in
  // "/desktop-widget.html".
  WebKitWebView* openWindow(const std::string& label, const std::string& page) {
    EXPECT_NE(shell_->createWindow({label, label, page, 640, 480}), nullptr);
    WebKitWebView* view = shell_->webView(label);
    EXPECT_TRUE(waitForPage(view, std::string(kAssetOrigin) + page));
    return view;
  }

  // Needs the exact address, query included, and a finished load: the address can change while the
  // page is still loading. A view already resting on `address` passes at once, so this alone
  // cannot detect a reload.
  static bool waitForPage(WebKitWebView* view, const std::string& address) {
    return spinUntil([&] {
      const char* uri = webkit_web_view_get_uri(view);
      return uri && address == uri && !webkit_web_view_is_loading(view);
    });
  }

  // Runs `expression` in the page and answers {ok, value} or {ok:false, error}.
  static json evaluate(WebKitWebView* view, const std::string& expression) {
    // The text is placed inside `return await (...)`, so it must be a single expression;
    // statements need a function called in place, and side effects a comma form ending in a value.
    // A promise is awaited, and its rejection becomes the error.
    json outcome =
        testing_support::evaluateInPage(view, "return await (" + expression + ");", kStepDeadline);
    // Names the script that hung, so a timeout is not mistaken for a refusal by the shell.
    EXPECT_NE(outcome, json({{"ok", false}, {"error", "timed out"}})) << expression;
    return outcome;
  }

  // Dumped JSON doubles as JavaScript literals, which takes care of quoting: the command save_file
  // becomes `invoke("save_file", {...})`.
  static json invoke(WebKitWebView* view, const std::string& command, const json& args) {
    return evaluate(
        view, "window.__velmoriaDesktop.invoke(" + json(command).dump() + ", " + args.dump() + ")");
  }

  // Builds the whole outcome, so comparisons cover the exact error text and tell a null value from
  // any other.
  static json failure(const std::string& text) { return {{"ok", false}, {"error", text}}; }
  static json success(const json& value) { return {{"ok", true}, {"value", value}}; }

  bool localService_ = false;
  // Declared before shell_, which is built from it, so that it is destroyed after it.
  std::unique_ptr<AppContext> context_;
  std::unique_ptr<GtkShell> shell_;
  std::vector<std::string> menuEvents_;
  std::vector<std::string> opened_;
  fs::path folder_;
};

TEST_F(ShellWindows, MainWindowOpensTitledAndSizedOnTheEntryPage) {
  WebKitWebView* view = openMain();
  GtkWindow* main = shell_->window("main");
  EXPECT_STREQ(gtk_window_get_title(main), "栗舟Velmoria");
  // Before the window is mapped, GTK reports the size it would ask for, not the one the window
  // really got.
  ASSERT_TRUE(spinUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(main)); }));
  int width = 0, height = 0;
  gtk_window_get_size(main, &width, &height);
  EXPECT_EQ(width, kMainWindowWidth);
  EXPECT_EQ(height, kMainWindowHeight);
  EXPECT_EQ(evaluate(view, "document.title"), success("shell fixture"));
  EXPECT_EQ(evaluate(view, "document.documentElement.dataset.loaded"), success("yes"));
}

TEST_F(ShellWindows, CtrlShiftWReachesTheMenuEventHandler) {
  openMain();
  GtkWindow* main = shell_->window("main");
  ASSERT_TRUE(spinUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(main)); }));
  // Activates the accelerator directly, so the test needs neither keyboard focus nor a synthetic
  // key event. The events are compared without waiting, so the handler must have run by the time
  // this returns.
  EXPECT_TRUE(gtk_accel_groups_activate(
      G_OBJECT(main), GDK_KEY_w, static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK)));
  EXPECT_EQ(menuEvents_, std::vector<std::string>{"desktop-widget"});
}

TEST_F(ShellWindows, TodoRouteCommandsAnswerTheMainWindowAndRefuseOthers) {
  WebKitWebView* main = openMain();
  WebKitWebView* widget = openWindow("widget", "/desktop-widget.html");
  struct Case {
    WebKitWebView* view;
    const char* command;
    json args;
    json expected;
  };
  // The widget sends valid arguments for acknowledge_todo_route, so only the calling window can
  // explain that refusal. Its successful show_main_window shows that the restriction belongs to
  // the command, not to the widget as a whole.
  const std::vector<Case> cases = {
      {main, "pending_todo_route", json::object(), success(nullptr)},
      {widget, "pending_todo_route", json::object(), failure("main window required")},
      {main, "acknowledge_todo_route", {{"requestId", 3}}, success(nullptr)},
      {widget, "acknowledge_todo_route", {{"requestId", 3}}, failure("main window required")},
      {main, "acknowledge_todo_route", json::object(),
       failure("invalid args `requestId` for command `acknowledge_todo_route`: missing required "
               "key")},
      {widget, "show_main_window", json::object(), success(nullptr)},
      {widget, "resize_widget", json::object(),
       failure("invalid args `collapsed` for command `resize_widget`: missing required key")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(invoke(c.view, c.command, c.args), c.expected) << c.command;
}

TEST_F(ShellWindows, PagesMayFetchOnlyHttpsAddressesOnTheServiceHost) {
  WebKitWebView* main = openMain();
  const std::string host(kServiceHost);
  // The message names the calling page's origin, not the requested address, so one text fits all
  // four cases.
  const json refused = failure("http:fetch not allowed for window main on http://velmoria.localhost");
  // Near misses: the right host over plain http, another host over https, the right host as a mere
  // prefix of a longer name, and a scheme that is not web at all. A prefix comparison would let
  // the third through.
  for (const std::string& url : {"http://" + host + "/download/catalogue.json",
                                 std::string("https://elsewhere.test/download/catalogue.json"),
                                 "https://" + host + ".elsewhere.test/x",
                                 std::string("file:///etc/passwd")}) {
    EXPECT_EQ(invoke(main, "http:fetch", {{"url", url}, {"rid", 1}}), refused) << url;
  }
  // An allowed address gets as far as the argument checks.
  EXPECT_EQ(invoke(main, "http:fetch",
                   {{"url", "https://" + host + "/download/catalogue.json"}, {"rid", 1}, {"method", "TRACE"}}),
            failure("invalid args `args` for command `http:fetch`: method not supported: TRACE"));
}

TEST_F(ShellWindows, SaveFileWritesTheGivenBytesOrTheSystemError) {
  WebKitWebView* main = openMain();
  fs::path bytesFile = folder_ / "bytes.bin";
  fs::path emptyFile = folder_ / "empty.txt";
  // As if chosen in the save dialog, which alone lets a page write a file.
  for (const fs::path& chosen : {bytesFile, emptyFile, folder_ / "missing" / "a.txt"})
    shell_->savePermits().grant(chosen.string());
  // The values cover a zero byte and both sides of the ASCII limit. Written as UTF-8 text, 128
  // would turn into two bytes and the comparison below would fail.
  EXPECT_EQ(invoke(main, "save_file", {{"path", bytesFile}, {"bytes", {0, 1, 127, 128, 255}}}),
            success(nullptr));
  EXPECT_EQ(invoke(main, "save_file", {{"path", emptyFile}, {"bytes", json::array()}}),
            success(nullptr));
  // This path was granted too, so the error comes from the file system and not from a lacking
  // permit.
  EXPECT_EQ(invoke(main, "save_file", {{"path", folder_ / "missing" / "a.txt"}, {"bytes", {1}}}),
            failure("No such file or directory"));

  std::ifstream in(bytesFile, std::ios::binary);
  std::string content{std::istreambuf_iterator<char>(in), {}};
  // The explicit length is needed because the literal starts with a zero byte, which would
  // otherwise end the string at once.
  EXPECT_EQ(content, std::string("\x00\x01\x7f\x80\xff", 5));
  EXPECT_TRUE(fs::exists(emptyFile));
  EXPECT_EQ(fs::file_size(emptyFile), 0u);
}

TEST_F(ShellWindows, IsolatedPreviewBlocksTheServiceButNotEmbeddedAssets) {
  // Has to be set before the main window is created.
  setenv(std::string(kIsolatedPreviewVariable).c_str(), "", 1);
  WebKitWebView* view = openMain();
  // fetch accepts a string, a URL or a Request, and the block has to recognise the address in each
  // form.
  EXPECT_EQ(evaluate(view, "fetch('http://127.0.0.1:3000/api/health')"),
            failure("Isolated preview: network disabled"));
  EXPECT_EQ(evaluate(view, "fetch(new URL('https://velmoria.example/api/records'))"),
            failure("Isolated preview: network disabled"));
  EXPECT_EQ(evaluate(view, "fetch(new Request('https://velmoria.example/x'))"),
            failure("Isolated preview: network disabled"));
  // The block must already throw in open(): if it returned, the script would answer 'opened'.
  EXPECT_EQ(evaluate(view,
                     "(() => { const x = new XMLHttpRequest(); "
                     "x.open('GET', 'https://velmoria.example/api'); return 'opened'; })()"),
            failure("Isolated preview: network disabled"));
  // sendBeacon reports refusal through its return value, so the outcome is a successful false, not
  // an error.
  EXPECT_EQ(evaluate(view, "navigator.sendBeacon('https://velmoria.example/e', 'x')"),
            success(false));
  // A relative address resolves to the asset origin, which stays reachable.
  EXPECT_EQ(evaluate(view, "fetch('probe.txt').then((r) => r.text())"), success("probe content\n"));
  EXPECT_EQ(evaluate(view, "fetch('/assets/page.js').then((r) => r.headers.get('content-type'))"),
            success("text/javascript; charset=utf-8"));
}

TEST_F(ShellWindows, WithoutIsolatedPreviewRequestsAreNotIntercepted) {
  WebKitWebView* view = openMain();
  json result = evaluate(view, "fetch('http://127.0.0.1:9/')");
  EXPECT_FALSE(result["ok"].get<bool>());
  // The request fails either way; what matters is that the error is not the preview's own.
  EXPECT_NE(result["error"], "Isolated preview: network disabled");
}

TEST_F(ShellWindows, SignInReturnPageOfTheServiceLoadsTheLocalRoute) {
  WebKitWebView* view = openMain();
  // The outcome is ignored, since the navigation may replace the page before the script answers.
  evaluate(view, "(location.href = 'https://velmoria.example/settings?bind_error=expired', 1)");
  // Only the origin is exchanged; path and query survive.
  EXPECT_TRUE(waitForPage(view, "http://velmoria.localhost/settings?bind_error=expired"))
      << webkit_web_view_get_uri(view);
  EXPECT_EQ(evaluate(view, "location.pathname + location.search"),
            success("/settings?bind_error=expired"));
  // The route is answered with the entry page, whose own code can then read the address.
  EXPECT_EQ(evaluate(view, "document.getElementById('route').textContent"),
            success("fixture entry page"));
}

TEST_F(ShellWindows, PagesOfAnotherOriginCannotCallCommands) {
  WebKitWebView* view = openMain();
  // The base address gives the page a foreign origin without any server behind it.
  webkit_web_view_load_html(view, "<!doctype html><title>elsewhere</title>",
                            "http://elsewhere.localhost/");
  ASSERT_TRUE(waitForPage(view, "http://elsewhere.localhost/"));
  // The bridge object is still present on this page, so the refusal comes from the command
  // handling.
  json result = invoke(view, "pending_todo_route", json::object());
  EXPECT_EQ(result, failure("command pending_todo_route refused: pages of "
                            "http://elsewhere.localhost may not call native commands"));
  result = invoke(view, "save_file", {{"path", folder_ / "x"}, {"bytes", {1}}});
  EXPECT_FALSE(result["ok"].get<bool>());
  EXPECT_FALSE(fs::exists(folder_ / "x"));
}

TEST_F(ShellWindows, LinksForANewWindowOpenWithTheSystemHandler) {
  WebKitWebView* view = openMain();
  // Each click: target, href, modifier, whether the page handles it itself.
  std::string script = R"JS((() => {
    const click = (target, href, init = {}, handled = false) => {
      const a = document.createElement("a");
      a.href = href;
      if (target) a.target = target;
      if (handled) a.addEventListener("click", (e) => e.preventDefault());
      document.body.append(a);
      a.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, button: 0, ...init }));
      a.remove();
    };
    click("_blank", "https://example.com/blank");
    click("_blank", "ftp://example.com/never");
    click("_blank", "https://example.com/alt", { altKey: true });
    click("_blank", "https://example.com/handled", {}, true);
    click("", "https://example.com/ctrl", { ctrlKey: true });
    click("", "mailto:someone@example.com", { shiftKey: true });
    return location.href;
  })())JS";
  // The unchanged address shows that none of the clicks navigated the main window itself.
  EXPECT_EQ(evaluate(view, script), success("http://velmoria.localhost/"));
  EXPECT_TRUE(spinUntil([&] { return opened_.size() >= 3; }));
  // Leaves time for a wrongly opened fourth address to arrive; the exact comparison below would
  // then fail.
  spinUntil([] { return false; }, std::chrono::milliseconds(300));
  // Left out are the ftp link, the click with Alt and the one the page cancelled.
  EXPECT_EQ(opened_,
            (std::vector<std::string>{"https://example.com/blank", "https://example.com/ctrl",
                                      "mailto:someone@example.com"}));
}

TEST_F(ShellWindows, MessageDialogAnswersOnceTheUserClosesIt) {
  WebKitWebView* view = openMain();
  // The promise is stored, not awaited; awaiting it would block the test before it could close the
  // dialog.
  evaluate(view,
           "(window.__velmoriaDesktop.invoke('dialog:message', { message: '操作未完成：x', "
           "title: '栗舟', kind: 'error' }).then((v) => { window.closedWith = v; }), 1)");
  GtkWidget* dialog = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item; item = item->next)
      if (GTK_IS_MESSAGE_DIALOG(item->data)) dialog = GTK_WIDGET(item->data);
    // Frees only the list; the windows in it belong to GTK.
    g_list_free(toplevels);
    return dialog != nullptr;
  }));
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "栗舟");
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), shell_->window("main"));
  // closedWith stays undefined until the promise settles, and settles to null, so the two checks
  // tell waiting from answered.
  EXPECT_EQ(evaluate(view, "window.closedWith === undefined"), success(true));
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  EXPECT_TRUE(
      spinUntil([&] { return evaluate(view, "window.closedWith === null") == success(true); }));
}

class ShellWindowsWithLocalService : public ShellWindows {
 protected:
  // gtest constructs the fixture before calling SetUp(), which makes this early enough.
  ShellWindowsWithLocalService() { localService_ = true; }
};

TEST_F(ShellWindowsWithLocalService, PagesDefaultToTheLocalServiceUnlessChosenOtherwise) {
  WebKitWebView* view = openMain();
  EXPECT_EQ(evaluate(view, "localStorage.getItem('api_environment')"), success("local"));
  evaluate(view, "(localStorage.setItem('api_environment', 'auto'), location.reload(), 1)");
  // The address is the same before and after the reload, so without this pause waitForPage() could
  // accept the old page.
  spinUntil([] { return false; }, std::chrono::milliseconds(200));
  ASSERT_TRUE(waitForPage(view, "http://velmoria.localhost/"));
  // 'local' is only a default: a choice already stored survives the next load.
  EXPECT_EQ(evaluate(view, "localStorage.getItem('api_environment')"), success("auto"));
}

}  // namespace
}  // namespace velmoria::shell::gtk

int main(int argc, char** argv) {
  return velmoria::shell::gtk::testing_support::runWindowTests(argc, argv, 40);
}
