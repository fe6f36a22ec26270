// Document windows and the desktop adapter with the real web client: an
// export written into window.open() opens, cleaned, in a document window with
// its two buttons, prints to a PDF file, and outlives the main window; a
// download link goes through the save dialog, answered here, into the chosen
// file; an outside link goes to the system handler.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "app_context.h"
#include "app_identity.h"
#include "asset_table.h"
#include "page_driver.h"
#include "platform/gtk/gtk_shell.h"

namespace velmoria::shell::gtk {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::Clock;

// Upper limit for a single wait, not for a whole test: a test with several waits can take several
// times as long before it fails.
constexpr auto kStepDeadline = std::chrono::seconds(20);

// Supplies this file's default limit. The result tells whether the condition came true in time;
// with a condition that is constantly false, the call becomes a pause of the given length.
bool spinUntil(const std::function<bool()>& done, Clock::duration limit = kStepDeadline) {
  return testing_support::spinUntil(done, limit);
}

// The "-" argument makes pdftotext write to its standard output, which is read here through a
// pipe. Its messages are dropped and its exit status is not looked at, so a file it cannot read
// gives empty text rather than an error.
std::string textOfPdf(const fs::path& pdf) {
  std::string command = "pdftotext -q '" + pdf.string() + "' - 2>/dev/null";
  // The deleter closes the pipe on every way out of the function; unique_ptr does not call it for
  // a null pointer, so a failed popen needs no special care.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {};
  std::string text;
  std::array<char, 4096> buffer{};
  // Only the n bytes just read are appended, because the last block is usually shorter: 5000 bytes
  // arrive as at most 4096 and then the rest. A count of zero ends the loop.
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe.get()))
    text.append(buffer.data(), n);
  return text;
}

// Gives each test its own shell, main window and temporary folder. The callbacks set in SetUp
// record what the shell reports, printed_ for finished print operations and opened_ for outside
// addresses, and the tests wait on these lists instead of on real printers or browsers.
class DocumentWindows : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart. Tests in one process
    // share the name, so the folder is emptied before use.
    folder_ = fs::temp_directory_path() / ("velmoria-documents-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    context_ = std::make_unique<AppContext>(buildAppContext(embeddedAssets()));
    ShellOptions options;
    options.webDataDir = folder_ / "web";
    options.printToFile = folder_ / "printed.pdf";
    // This callback and the next capture the fixture, so the shell must be gone before the
    // fixture's lists are; TearDown sees to that.
    options.onPrintFinished = [this](const std::string& error) { printed_.push_back(error); };
    // Reports success without opening anything, so no browser starts during the test. The address
    // is copied into a string because a string_view does not own its characters.
    options.openExternal = [this](std::string_view address) {
      opened_.emplace_back(address);
      return CommandResult::success();
    };
    // The context is built first and its member is declared before shell_, so it exists for as
    // long as the shell does.
    shell_ = std::make_unique<GtkShell>(*context_, std::move(options));
    std::string error;
    // A fatal failure in SetUp makes GoogleTest skip the test body but still run TearDown, which
    // therefore has to cope with a shell that did not start.
    ASSERT_TRUE(shell_->start(error)) << error;
    ASSERT_NE(shell_->createMainWindow(), nullptr);
    // The client opens on its sign-in page; the adapter is installed by then.
    ASSERT_TRUE(testing_support::waitInPage(
        main(), "return location.pathname === '/login' && !!document.querySelector('#app *')",
        kStepDeadline));
  }

  void TearDown() override {
    // The shell goes first, since its web data directory lies inside the folder that is deleted
    // next. The error_code overload keeps a failed deletion from throwing and failing the test.
    shell_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // Looks the view up on every call instead of keeping a pointer, as the main window can be closed
  // in the middle of a test.
  WebKitWebView* main() const { return shell_->webView("main"); }

  // The answer is an object: "ok" true with the script's return value under "value", or "ok" false
  // with a text under "error". The tests compare it whole.
  static json run(WebKitWebView* view, const std::string& body) {
    return testing_support::evaluateInPage(view, body, kStepDeadline);
  }
  static bool waitIn(WebKitWebView* view, const std::string& body) {
    return testing_support::waitInPage(view, body, kStepDeadline);
  }

  // Opens the next document window from the main page as an export would.
  std::string writeExport(const std::string& html, bool print) {
    // Dumping the HTML as JSON yields a quoted and escaped string literal that JavaScript accepts,
    // so quotes and line breaks in the export cannot end the script's string early.
    std::string script = "const w = window.open(); w.document.write(" + json(html).dump() +
                         "); w.document.close();" + (print ? " w.print();" : "");
    EXPECT_TRUE(run(main(), script).value("ok", false));
    std::string label;
    // The result is not checked here: on a timeout the label stays empty, and callers that need
    // the window assert on the label.
    spinUntil([&] {
      // Takes the lowest number from 1 to 99 whose window exists and was not returned before. With
      // desktop-document-1 already in seen_, the next call skips it and settles on
      // desktop-document-2.
      for (int n = 1; n < 100 && label.empty(); ++n)
        if (shell_->window("desktop-document-" + std::to_string(n)) &&
            !seen_.contains("desktop-document-" + std::to_string(n)))
          label = "desktop-document-" + std::to_string(n);
      return !label.empty();
    });
    // Labels stay in the set after their windows close, so a window is handed out once. An empty
    // label from a timeout does no harm, as it matches no window name.
    seen_.insert(label);
    return label;
  }

  // Pauses 400 milliseconds so the page can finish painting, then saves the picture outside the
  // fixture's folder, where TearDown does not delete it.
  void keepPicture(WebKitWebView* view, const std::string& name) {
    spinUntil([] { return false; }, std::chrono::milliseconds(400));
    fs::path file = fs::path(VELMORIA_TEST_ARTIFACT_DIR) / name;
    EXPECT_TRUE(testing_support::saveSnapshot(view, file, kStepDeadline)) << name;
    std::cout << "picture: " << file.string() << std::endl;
  }

  fs::path folder_;
  std::unique_ptr<AppContext> context_;
  std::unique_ptr<GtkShell> shell_;
  // Addresses in the order they were handed over, repeats included, so a test can also check how
  // often a link was opened.
  std::vector<std::string> opened_;
  // One entry per print operation that has ended: empty, or why it failed.
  std::vector<std::string> printed_;
  std::set<std::string> seen_;
};

TEST_F(DocumentWindows, AnExportOpensCleanedWithItsButtonsAndOutlivesTheMainWindow) {
  // The sample mixes what must survive (style, table, link) with what must go (two scripts, an
  // error handler on an image that cannot load, a frame). Each piece of script would set its own
  // flag on window if it ran.
  const std::string exported =
      "<html><head><title>本月待办清单</title><style>h1 { color: rgb(200, 30, 30); }</style>"
      "<script>window.headScriptRan = true</script></head><body>"
      "<h1>本月待办清单</h1><table><tr><th>任务</th></tr><tr><td>写周报</td></tr>"
      "<tr><td>取快递</td></tr></table>"
      "<img src=\"missing.png\" onerror=\"window.handlerRan = true\">"
      "<script>window.bodyScriptRan = true</script><iframe srcdoc=\"<p>inner</p>\"></iframe>"
      "<p>来自 <a id=\"site\" href=\"https://velmoria.example/\">栗舟 https://velmoria.example</a>"
      "</p></body></html>";
  const std::string label = writeExport(exported, false);
  ASSERT_FALSE(label.empty()) << "no document window opened";
  GtkWindow* window = shell_->window(label);
  WebKitWebView* page = shell_->webView(label);
  EXPECT_STREQ(gtk_window_get_title(window), "栗舟 · 导出预览");
  // A window is shown asynchronously, so its size is read only once it is mapped.
  ASSERT_TRUE(spinUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(window)); }));
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  EXPECT_EQ(width, 960);
  EXPECT_EQ(height, 760);
  EXPECT_TRUE(gtk_window_get_resizable(window));
  EXPECT_TRUE(gtk_window_get_decorated(window));

  // The tool strip is the sign that the document page has been set up; the checks below would
  // otherwise race with it. On failure the whole page is printed.
  ASSERT_TRUE(waitIn(page, "return !!document.getElementById('desktop-print-tools')"))
      << run(page, "return document.documentElement.outerHTML").dump();
  EXPECT_EQ(run(page,
                "return [...document.querySelectorAll('#desktop-print-tools button')]"
                ".map((b) => b.textContent)"),
            json({{"ok", true}, {"value", {"打印 / 存为 PDF", "关闭"}}}));
  // The heading's computed colour proves that the style was kept and applied. Only td cells are
  // counted, so the th heading leaves 2. Module scripts in the head are left out of the script
  // count, and "ran" turns true if even one of the three flags was set.
  EXPECT_EQ(run(page,
                "return { h1: getComputedStyle(document.querySelector('h1')).color, rows: "
                "document.querySelectorAll('td').length, scripts: document.querySelectorAll("
                "'body script, head script:not([type=module])').length, frames: "
                "document.querySelectorAll('iframe').length, ran: !!(window.headScriptRan || "
                "window.bodyScriptRan || window.handlerRan), path: location.pathname }"),
            json({{"ok", true},
                  {"value",
                   {{"h1", "rgb(200, 30, 30)"},
                    {"rows", 2},
                    {"scripts", 0},
                    {"frames", 0},
                    {"ran", false},
                    {"path", "/desktop-print.html"}}}}));
  keepPicture(page, "document-window-preview.png");

  // A link to another host leaves the document where it is, and opens nothing.
  run(page, "document.getElementById('site').click()");
  // That something does not happen cannot be waited for, so the page gets a fixed half second in
  // which a navigation or an outside opening would show.
  spinUntil([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_STREQ(webkit_web_view_get_uri(page), "http://velmoria.localhost/desktop-print.html");
  EXPECT_TRUE(opened_.empty());

  // Commands of documents refuse the main window.
  EXPECT_EQ(run(main(), "return await window.__velmoriaDesktop.invoke('print_document')"),
            json({{"ok", false}, {"error", "Invalid print window"}}));
  EXPECT_EQ(run(main(), "return await window.__velmoriaDesktop.invoke('close_document')"),
            json({{"ok", false}, {"error", "Invalid document window"}}));

  // Any number open at once, numbered one after the other; closing the main
  // window leaves them open.
  const std::string second = writeExport("<p>第二份</p>", false);
  // The prefix "desktop-document-" is 17 characters long, so substr(17) leaves the number:
  // "desktop-document-1" gives 1, and the second window must be number 2.
  EXPECT_EQ(second, "desktop-document-" + std::to_string(std::stoi(label.substr(17)) + 1));
  gtk_window_close(shell_->window("main"));
  // Closing takes effect through the main loop, so the test waits until the shell no longer knows
  // the window. From here on main() must not be used.
  ASSERT_TRUE(spinUntil([&] { return shell_->window("main") == nullptr; }));
  // Leaves time for the document windows to disappear along with the main one, if they were tied
  // to it.
  spinUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_NE(shell_->window(label), nullptr);
  EXPECT_NE(shell_->window(second), nullptr);
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(shell_->window(label))));

  // Its own close button closes it.
  run(page, "document.querySelectorAll('#desktop-print-tools button')[1].click()");
  // Index 1 is the second button, whose label was checked above. The window is looked up again
  // because the earlier pointers to it are no longer valid once it closes, and the other document
  // must stay.
  EXPECT_TRUE(spinUntil([&] { return shell_->window(label) == nullptr; }));
  EXPECT_NE(shell_->window(second), nullptr);
}

TEST_F(DocumentWindows, PrintingWritesTheDocumentIntoAPdfFile) {
  const std::string label =
      writeExport("<table><tr><td>写周报</td></tr><tr><td>取快递</td></tr></table>", false);
  ASSERT_FALSE(label.empty());
  WebKitWebView* page = shell_->webView(label);
  ASSERT_TRUE(waitIn(page, "return !!document.getElementById('desktop-print-tools')"));
  // The print button prints the page; here, without a dialog, into a PDF.
  EXPECT_EQ(run(page, "return await window.__velmoriaDesktop.invoke('print_document')"),
            json({{"ok", true}, {"value", nullptr}}));
  // The command's answer does not show that printing has ended; the callback does. The file is
  // read only after it, so that it is complete.
  ASSERT_TRUE(spinUntil([&] { return !printed_.empty(); })) << "the print operation never ended";
  // Exactly one entry, and an empty one: a single print operation that ended without an error.
  ASSERT_EQ(printed_, std::vector<std::string>{""}) << "the print operation failed";
  const std::string text = textOfPdf(folder_ / "printed.pdf");
  EXPECT_NE(text.find("写周报"), std::string::npos) << text;
  EXPECT_NE(text.find("取快递"), std::string::npos) << text;
  // The strip is on the page at this moment, as waited for above, so its absence from the text
  // shows that printing leaves it out.
  EXPECT_EQ(text.find("打印 / 存为 PDF"), std::string::npos) << "the tool strip was printed";
}

TEST_F(DocumentWindows, ADownloadGoesThroughTheSaveDialogAndAnOutsideLinkToTheSystem) {
  // A view's download: a blob address, released right after the click.
  json started = run(main(),
                     "const blob = new Blob(['\\ufeff任务,状态\\n\"写周报\",待开始\\n']); "
                     "const a = document.createElement('a'); a.href = URL.createObjectURL(blob); "
                     "a.download = 'a:b?.csv'; document.body.append(a); a.click(); "
                     "URL.revokeObjectURL(a.href); a.remove();");
  // This only says that the script ran without an error. The save starts from the click and goes
  // on by itself, so the dialog has to be waited for.
  ASSERT_TRUE(started.value("ok", false)) << started.dump();
  GtkWidget* dialog = nullptr;
  // GTK offers no direct way to ask for the dialog, so the top-level windows are searched on each
  // turn for a visible file chooser. Only the list is freed; the windows belong to GTK.
  ASSERT_TRUE(spinUntil([&] {
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item; item = item->next)
      if (GTK_IS_FILE_CHOOSER_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data)))
        dialog = GTK_WIDGET(item->data);
    g_list_free(toplevels);
    return dialog != nullptr;
  })) << "no save dialog";
  EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(dialog)), GTK_FILE_CHOOSER_ACTION_SAVE);
  // The page proposed "a:b?.csv"; the colon and the question mark each become an underscore.
  EXPECT_STREQ(gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(dialog)), "a_b_.csv");
  GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(dialog));
  // A missing filter is compared as an empty name, so the test fails normally instead of asking a
  // null filter for its name.
  EXPECT_STREQ(filter ? gtk_file_filter_get_name(filter) : "", "CSV");

  const fs::path chosen = folder_ / "待办.csv";
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), folder_.c_str());
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), chosen.filename().c_str());
  // The chooser takes the new folder asynchronously, so the answer must not follow at once, or it
  // could still refer to the old folder.
  spinUntil([] { return false; }, std::chrono::milliseconds(300));
  // Stands for the user pressing the save button.
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(spinUntil([&] { return fs::exists(chosen); })) << "nothing saved";
  std::ifstream in(chosen, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "\xEF\xBB\xBF任务,状态\n\"写周报\",待开始\n");

  // A path the user did not choose is refused, whatever the page sends.
  EXPECT_EQ(run(main(), "return await window.__velmoriaDesktop.invoke('save_file', { path: " +
                            json((folder_ / "other.csv").string()).dump() + ", bytes: [1] })"),
            json({{"ok", false}, {"error", std::string(kPathNotChosen)}}));
  EXPECT_FALSE(fs::exists(folder_ / "other.csv"));

  // An outside link goes to the system handler, the main window stays.
  run(main(),
      "const a = document.createElement('a'); a.href = 'https://example.com/guide'; "
      "a.target = '_blank'; a.textContent = 'guide'; document.body.append(a); a.click(); "
      "a.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true })); a.remove();");
  // The script activates the link twice, by click() and by a dispatched mouse event, so two
  // entries are due. Waiting for at least two and then a little longer lets a surplus third one
  // show up in the exact comparison.
  EXPECT_TRUE(spinUntil([&] { return opened_.size() >= 2; }));
  spinUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(opened_,
            (std::vector<std::string>{"https://example.com/guide", "https://example.com/guide"}));
  EXPECT_EQ(run(main(), "return location.pathname"), json({{"ok", true}, {"value", "/login"}}));
}

TEST_F(DocumentWindows, TheStartPageNeverShowsInTheDesktopApp) {
  // The way back to "/" (as the sign-in page's way home and signing out take
  // it): the address says "/" at once, the router then decides.
  ASSERT_TRUE(run(main(), "history.pushState({}, '', '/'); "
                          "dispatchEvent(new PopStateEvent('popstate', { state: {} }))")
                  .value("ok", false));
  // pushState changes the address without firing popstate, which is why the script dispatches the
  // event itself. The address is "/" by then, so seeing "/login" again means that the router moved
  // on, and the password field means that the page was drawn too.
  EXPECT_TRUE(waitIn(main(), "return location.pathname === '/login' && "
                             "!!document.querySelector('[data-testid=method-password]')"))
      << run(main(), "return location.pathname").dump();
}

}  // namespace
}  // namespace velmoria::shell::gtk

// The final 0 given to setenv keeps a LANGUAGE that is already set, so the environment can still
// choose another one.
int main(int argc, char** argv) {
  // GTK as a Chinese desktop shows it, before any thread starts: the names of
  // its printers are translated too.
  setenv("LANGUAGE", "zh_CN", 0);
  return velmoria::shell::gtk::testing_support::runWindowTests(argc, argv, 120);
}
