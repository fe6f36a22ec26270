// An export in the desktop app: a signed-in user exports the record list as a
// PDF; the file goes through the native save dialog (answered here) into the
// chosen path, whole, and poppler reads the record back from it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "page_driver.h"
#include "signed_in_desktop.h"

namespace velmoria::shell::gtk {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::SignedInDesktop;

constexpr auto kStepDeadline = std::chrono::seconds(30);

// Returns empty or incomplete text for a file that is not yet a whole PDF, without failing, so it
// can be called again and again while the file is being written.
std::string textOfPdf(const fs::path& pdf) {
  std::string command = "pdftotext -q '" + pdf.string() + "' - 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {};
  std::string text;
  std::array<char, 4096> buffer{};
  // Stops at a count of zero, which fread gives at the end of the output; a short block adds just
  // the bytes it holds.
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe.get()))
    text.append(buffer.data(), n);
  return text;
}

// Builds script text and does not click by itself. The braces give each piece its own scope, so
// two can be joined in one script without declaring "el" twice. A missing element throws with its
// selector, which makes the step fail with a telling message.
std::string click(const std::string& selector) {
  return "{ const el = document.querySelector(" + json(selector).dump() +
         "); if (!el) throw new Error('missing ' + " + json(selector).dump() + "); el.click(); }";
}

// Looks once and returns null if no file chooser is visible, so the caller has to poll. It does
// not check that the chooser is for saving; the test does.
GtkWidget* visibleSaveDialog() {
  GtkWidget* dialog = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item; item = item->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data)))
      dialog = GTK_WIDGET(item->data);
  g_list_free(toplevels);
  return dialog;
}

// Creates the record over HTTP, exports it by clicking through the page, then answers the native
// dialog and reads the file back. Each step waits for the state that the next one needs, as page,
// dialog and file all change asynchronously.
TEST(ExportSaveEndToEnd, ARecordListPdfGoesThroughTheSaveDialogIntoTheChosenFile) {
  SignedInDesktop desktop("export-save", kStepDeadline);
  ASSERT_NO_THROW(desktop.start());

  // One record on 5 May in every zone from UTC-10 to UTC+13 (the page works in the device's).
  std::string token;
  ASSERT_NO_THROW(token = desktop.sessionToken());
  httplib::Client service("127.0.0.1", kLocalServicePort);
  service.set_read_timeout(10);
  service.set_bearer_token_auth(token);
  // 10:00 to 11:30 gives the 90 minutes looked for in the PDF. The tags in the content are there
  // to show that they come out as plain characters and not as bold type.
  const json records = json::array({{{"startTime", "2026-05-05T10:00:00Z"},
                                     {"endTime", "2026-05-05T11:30:00Z"},
                                     {"content", "桌面导出 <b>原样</b>"},
                                     {"tags", {"工作"}}}});
  auto created = service.Post("/api/records/batch", records.dump(), "application/json");
  // The result is empty when no answer came, so it is tested before its status or body is touched.
  ASSERT_TRUE(created && created->status == 201) << (created ? created->body : "no answer");

  // The flag lives on the old page's window object and vanishes with it. Its absence in the next
  // wait proves that the new page has loaded, not that the old one is still answering.
  ASSERT_TRUE(
      desktop.evaluate("window.leftBehind = true; location.assign('/app')").value("ok", false));
  ASSERT_TRUE(desktop.waitFor(
      "return !window.leftBehind && !!document.querySelector('[data-testid=view-list]')"));
  ASSERT_NO_THROW(desktop.run("open the list", click("[data-testid=view-list]")));
  ASSERT_TRUE(desktop.waitFor("return !!document.querySelector('[data-testid=list-period-all]')"));
  // The record has a fixed date, so a list limited to a period around today might not contain it.
  ASSERT_NO_THROW(desktop.run("show all days", click("[data-testid=list-period-all]")));
  ASSERT_TRUE(desktop.waitFor(
      "return document.querySelectorAll('[data-testid=record-list] [data-testid=list-card]')"
      ".length === 1"))
      << desktop.evaluate("return document.body.innerText").dump();
  ASSERT_NO_THROW(desktop.run("open the export dialog",
                              click("[data-testid=record-list] [data-testid=export-open]")));
  ASSERT_TRUE(desktop.waitFor("return !!document.querySelector('[data-testid=export-start]')"));
  // Both clicks run in one script, the format first, since the second one starts the export.
  ASSERT_NO_THROW(desktop.run("choose PDF and export", click("[data-testid=export-format-pdf]") +
                                                           click("[data-testid=export-start]")));

  GtkWidget* dialog = nullptr;
  ASSERT_TRUE(testing_support::spinUntil([&] { return (dialog = visibleSaveDialog()) != nullptr; },
                                         kStepDeadline))
      << "no save dialog: " << desktop.evaluate("return document.body.innerText").dump();
  EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(dialog)), GTK_FILE_CHOOSER_ACTION_SAVE);
  EXPECT_STREQ(gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(dialog)),
               "时间记录与复盘-2026-05-05.pdf");
  GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(dialog));
  EXPECT_STREQ(filter ? gtk_file_filter_get_name(filter) : "", "PDF");

  // The folder is created before the chooser is sent there, so that it is a real place to change
  // to.
  const fs::path folder = desktop.dataDir() / "chosen";
  fs::create_directories(folder);
  const fs::path chosen = folder / "一天的记录.pdf";
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), folder.c_str());
  // The chooser changes folder asynchronously; the name goes in once it is there.
  ASSERT_TRUE(testing_support::spinUntil(
      [&] {
        // The chooser returns a newly allocated string or null: it is checked before the
        // comparison and freed afterwards, and g_free accepts null.
        gchar* current = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog));
        const bool there = current && fs::path(current) == folder;
        g_free(current);
        return there;
      },
      kStepDeadline));
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), chosen.filename().c_str());
  // The full path equals the chosen one only when the chooser has taken both folder and name;
  // answering earlier could save elsewhere.
  ASSERT_TRUE(testing_support::spinUntil(
      [&] {
        gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        const bool named = file && fs::path(file) == chosen;
        g_free(file);
        return named;
      },
      kStepDeadline));
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);

  std::string text;
  ASSERT_TRUE(testing_support::spinUntil(
      [&] {
        // Existence comes first, so pdftotext is not started for a missing file. A half-written
        // PDF lacks the words and is tried again; the last text is kept for the message and the
        // checks below.
        return fs::exists(chosen) &&
               (text = textOfPdf(chosen)).find("桌面导出") != std::string::npos;
      },
      kStepDeadline))
      << "no readable PDF at " << chosen << ": " << text;
  EXPECT_NE(text.find("<b>原样</b>"), std::string::npos) << text;
  // The duration is worked out from the two times: 11:30 minus 10:00 is 90 minutes.
  EXPECT_NE(text.find("(90分钟)"), std::string::npos) << text;
  EXPECT_NE(text.find("2026/5/5 时间记录与复盘"), std::string::npos) << text;
  // The file can be complete before the page has heard of it, so the success message and the
  // closed export dialog are waited for together.
  EXPECT_TRUE(
      desktop.waitFor("return document.body.innerText.includes('PDF文件导出成功！') && "
                      "!document.querySelector('[data-testid=export-dialog]')"));
}

}  // namespace
}  // namespace velmoria::shell::gtk

int main(int argc, char** argv) {
  return velmoria::shell::gtk::testing_support::runWindowTests(argc, argv, 150);
}
