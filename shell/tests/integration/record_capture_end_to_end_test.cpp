// Recording one line in the desktop app: a signed-in user types a sentence
// into the record page's capture box inside the shell, sees the preview,
// saves, and finds the record on the day canvas, in the day summary and in
// the embedded service. A picture of the page is kept for a look.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "page_driver.h"
#include "signed_in_desktop.h"

namespace velmoria::shell::gtk {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::Clock;
using testing_support::SignedInDesktop;

constexpr auto kStepDeadline = std::chrono::seconds(30);
constexpr char kLine[] = "09:00-10:30 读书 #学习";

// Script answering whether the element with `testId` shows every one of `texts`.
std::string shows(const std::string& testId, std::initializer_list<std::string> texts) {
  std::string body = "const el = document.querySelector(" +
                     json("[data-testid=" + testId + "]").dump() + "); return !!el";
  for (const auto& text : texts)
    body += " && el.textContent.includes(" + json(text).dump() + ")";
  return body;
}

// What the page shows of the capture, the canvas and the summary, for failure messages.
std::string pageState(const SignedInDesktop& desktop) {
  return desktop
      .evaluate(
          "const text = (id) => [...document.querySelectorAll(`[data-testid=${id}]`)]"
          ".map((el) => el.value ?? el.textContent.trim()); return { path: location.pathname, "
          "input: text('capture-input'), preview: text('capture-preview'), "
          "blocks: text('canvas-block'), total: text('summary-total'), "
          "status: text('canvas-status'), toasts: "
          "text('toast-error').concat(text('toast-success')) }")
      .dump();
}

// Writes a picture of what the window shows to `name` in the artifact folder
// and says where; false when none could be written.
bool keepPicture(const SignedInDesktop& desktop, const std::string& name) {
  fs::path file = fs::path(VELMORIA_TEST_ARTIFACT_DIR) / name;
  // Let the last change paint before the picture is taken.
  testing_support::spinUntil([] { return false; }, std::chrono::milliseconds(800));
  if (!testing_support::saveSnapshot(desktop.view(), file, kStepDeadline)) return false;
  std::cout << "picture of the page: " << file.string() << std::endl;
  return true;
}

// Keeps a picture of the page by the end of the test, also when a step failed,
// so that what the user would have seen can be looked at.
class PictureAtEnd {
 public:
  PictureAtEnd(const SignedInDesktop& desktop, std::string name)
      : desktop_(desktop), name_(std::move(name)) {}
  ~PictureAtEnd() { take(); }
  void take() {
    if (taken_) return;
    taken_ = true;
    if (!keepPicture(desktop_, name_)) ADD_FAILURE() << "no picture of the page as " << name_;
  }

 private:
  const SignedInDesktop& desktop_;
  std::string name_;
  bool taken_ = false;
};

TEST(RecordCaptureEndToEnd, ALineTypedOnTheRecordPageIsSavedOnceAndDrawnOnTheDayCanvas) {
  SignedInDesktop desktop("record-capture", kStepDeadline);
  ASSERT_NO_THROW(desktop.start());
  // The page as the user sees it once the test is done.
  PictureAtEnd picture(desktop, "record-capture-shell.png");

  // A fresh load of the record page, as after starting the app signed in.
  // The mark tells the page being left from the new one: the load starts later.
  ASSERT_TRUE(
      desktop.evaluate("window.leftBehind = true; location.assign('/app')").value("ok", false));
  ASSERT_TRUE(desktop.waitFor(
      "if (window.leftBehind) return false; const status = "
      "document.querySelector('[data-testid=canvas-status]'); "
      "const field = document.querySelector('[data-testid=capture-input]'); "
      "return location.pathname === '/app' && !!status && !!field && !field.disabled && "
      "status.textContent.trim() !== '' && !status.textContent.includes('正在读取当天记录')"))
      << "the record page did not finish loading: " << pageState(desktop);

  json typed =
      desktop.evaluate(testing_support::typeInto("capture-input", kLine) +
                       "return document.querySelector('[data-testid=capture-input]').value");
  ASSERT_EQ(typed, (json{{"ok", true}, {"value", kLine}})) << pageState(desktop);
  ASSERT_TRUE(desktop.waitFor(shows("capture-preview", {"09:00-10:30", "读书", "#学习"})))
      << "no preview of the typed line: " << pageState(desktop);
  ASSERT_TRUE(
      desktop.waitFor("const save = document.querySelector('[data-testid=capture-save]'); return "
                      "!!save && !save.disabled"))
      << "the save button stays disabled: " << pageState(desktop);

  json saved = desktop.evaluate("document.querySelector('[data-testid=capture-save]').click()");
  ASSERT_TRUE(saved.value("ok", false)) << saved.dump();
  EXPECT_TRUE(
      desktop.waitFor("const blocks = document.querySelectorAll('[data-testid=canvas-block]'); "
                      "return blocks.length === 1 && blocks[0].textContent.includes('读书') && "
                      "blocks[0].textContent.includes('09:00 – 10:30')"))
      << "the saved record is not drawn once on the day canvas: " << pageState(desktop);
  EXPECT_TRUE(desktop.waitFor(
      "return document.querySelector('[data-testid=summary-total]')?.textContent.trim() === '1h "
      "30m'"))
      << "the day summary does not count the record: " << pageState(desktop);
  EXPECT_TRUE(
      desktop.waitFor("return document.querySelector('[data-testid=capture-input]').value === ''"))
      << "the capture box kept the saved line: " << pageState(desktop);

  // The service holds exactly the one record, at the typed hours of the account's day.
  std::string token;
  ASSERT_NO_THROW(token = desktop.sessionToken());
  httplib::Client service("127.0.0.1", kLocalServicePort);
  service.set_read_timeout(10);
  service.set_bearer_token_auth(token);
  json listed, me;
  ASSERT_NO_THROW(listed = testing_support::callService(service, "GET", "/api/records?limit=100"));
  ASSERT_NO_THROW(me = testing_support::callService(service, "GET", "/api/auth/me"));
  ASSERT_EQ(listed.at("records").size(), 1u) << listed.dump();
  EXPECT_EQ(listed.at("pagination").at("total"), 1) << listed.dump();
  const json& record = listed.at("records").at(0);
  EXPECT_EQ(record.at("content"), "读书");
  EXPECT_EQ(record.at("tags"), json::array({"学习"}));
  EXPECT_EQ(record.at("duration"), 90);
  // An account without a zone of its own works in the device's zone, as the page does.
  const json& user = me.contains("user") ? me.at("user") : me;
  json zone = desktop.evaluate("const user = " + user.dump() +
                               "; return user.settings?.timezone || user.timezone || "
                               "Intl.DateTimeFormat().resolvedOptions().timeZone");
  ASSERT_TRUE(zone.value("ok", false)) << zone.dump();
  json hours = desktop.evaluate(
      "const at = (iso) => new Intl.DateTimeFormat('en-GB', { timeZone: " +
      zone.at("value").dump() +
      ", hour: '2-digit', minute: '2-digit', hourCycle: 'h23' }).format(new Date(iso)); "
      "return at(" +
      record.at("startTime").dump() + ") + '-' + at(" + record.at("endTime").dump() + ")");
  EXPECT_EQ(hours, (json{{"ok", true}, {"value", "09:00-10:30"}}))
      << "stored " << record.at("startTime") << " – " << record.at("endTime") << " in "
      << zone.at("value");

  // The canvas scrolls on its own; a second picture shows the block itself.
  picture.take();
  ASSERT_TRUE(desktop
                  .evaluate("document.querySelector('[data-testid=canvas-block]')"
                            ".scrollIntoView({ block: 'center' })")
                  .value("ok", false));
  EXPECT_TRUE(keepPicture(desktop, "record-capture-shell-block.png"));
}

}  // namespace
}  // namespace velmoria::shell::gtk

int main(int argc, char** argv) {
  return velmoria::shell::gtk::testing_support::runWindowTests(argc, argv, 150);
}
