// The whole desktop path of a returning user: the shell with its embedded
// local service on a fresh data folder shows the web client, the user signs in
// with e-mail and password on the real sign-in page and lands in the app.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "context_builder.h"
#include "embedded_service.h"
#include "page_driver.h"
#include "platform/gtk/glib_ptr.h"
#include "platform/gtk/gtk_shell.h"
#include "signed_in_desktop.h"

namespace velmoria::shell::gtk {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::Clock;

using testing_support::Account;
using testing_support::registerThroughTheService;
using testing_support::solveCaptcha;
using testing_support::typeInto;

constexpr auto kStepDeadline = std::chrono::seconds(30);

bool spinUntil(const std::function<bool()>& done, Clock::duration limit = kStepDeadline) {
  return testing_support::spinUntil(done, limit);
}

// Runs `body` (an async function body) in the page; answers {ok, value} or {ok:false, error}.
json evaluate(WebKitWebView* view, const std::string& body) {
  return testing_support::evaluateInPage(view, body, kStepDeadline);
}

bool waitInPage(WebKitWebView* view, const std::string& body) {
  return testing_support::waitInPage(view, body, kStepDeadline);
}

bool saveSnapshot(WebKitWebView* view, const fs::path& file) {
  return testing_support::saveSnapshot(view, file, kStepDeadline);
}

TEST(SignInEndToEnd, PasswordSignInOnTheSignInPageLandsOnTheAppFrame) {
  fs::path dataDir = fs::temp_directory_path() / ("velmoria-signin-" + std::to_string(::getpid()));
  fs::remove_all(dataDir);
  fs::create_directories(dataDir);

  // Another process may hold the port for a while (a copy of the app, a
  // benchmark); a service that is not ours would not see the fresh folder.
  EmbeddedService service(dataDir);
  EmbeddedService::Outcome started;
  for (auto deadline = Clock::now() + std::chrono::seconds(45);;) {
    service.startInBackground();
    started = service.waitForStart();
    if (started.state == EmbeddedService::State::Running || Clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  ASSERT_EQ(started.state, EmbeddedService::State::Running)
      << "port " << kLocalServicePort << " is taken by another process: " << started.error;

  Account account;
  ASSERT_NO_THROW(account = registerThroughTheService(dataDir));

  AppContext context = buildAppContext(embeddedAssets());
  ShellOptions options;
  options.localService = true;
  GtkShell shell(context, std::move(options));
  std::string error;
  ASSERT_TRUE(shell.start(error)) << error;
  ASSERT_NE(shell.createMainWindow(), nullptr);
  WebKitWebView* view = shell.webView("main");
  ASSERT_TRUE(spinUntil([&] {
    const char* uri = webkit_web_view_get_uri(view);
    return uri && std::string(uri).rfind("http://velmoria.localhost/", 0) == 0 &&
           !webkit_web_view_is_loading(view);
  }));
  EXPECT_EQ(evaluate(view, "return localStorage.getItem('api_environment')"),
            (json{{"ok", true}, {"value", "local"}}));

  // The desktop app opens on sign-in by itself, never on the public start page
  // (and a second load here would race the checks below with the first page).
  ASSERT_TRUE(waitInPage(view,
                         "return location.pathname === '/login' && "
                         "!!document.querySelector('[data-testid=method-password]')"))
      << "the sign-in page did not appear";
  ASSERT_TRUE(evaluate(view, "document.querySelector('[data-testid=method-password]').click()")
                  .value("ok", false));
  ASSERT_TRUE(
      waitInPage(view, "return !!document.querySelector('[data-testid=sign-in-password]')"));
  json filled = evaluate(view, typeInto("sign-in-email", account.email) +
                                   typeInto("sign-in-password", account.password));
  ASSERT_TRUE(filled.value("ok", false)) << filled.dump();

  // The page fetches its captcha on its own, or on request.
  evaluate(view, "document.querySelector('[data-testid=captcha-get]')?.click()");
  ASSERT_TRUE(waitInPage(view,
                         "return /^data:image\\/svg\\+xml/.test(document.querySelector("
                         "'[data-testid=captcha-image] img')?.getAttribute('src') ?? '')"))
      << "no captcha picture on the sign-in page";
  json source =
      evaluate(view,
               "const src = document.querySelector('[data-testid=captcha-image] img')"
               ".getAttribute('src'); const data = src.slice(src.indexOf(',') + 1); "
               "return /;base64,/.test(src) ? "
               "new TextDecoder().decode(Uint8Array.from(atob(data), c => c.charCodeAt(0)))"
               " : decodeURIComponent(data)");
  ASSERT_TRUE(source.value("ok", false)) << source.dump();
  int answer = 0;
  ASSERT_NO_THROW(answer = solveCaptcha(source.at("value").get<std::string>()));
  json submitted =
      evaluate(view, typeInto("captcha-answer", std::to_string(answer)) +
                         "document.querySelector('[data-testid=sign-in-submit]').click()");
  ASSERT_TRUE(submitted.value("ok", false)) << submitted.dump();

  bool landed = waitInPage(view,
                           "const frame = document.querySelector('[data-testid=app-frame]'); "
                           "return location.pathname === '/app' && !!frame && "
                           "frame.getBoundingClientRect().width > 0 && "
                           "localStorage.getItem('auth_token') !== null");
  // Let the frame paint before the picture is taken.
  spinUntil([] { return false; }, std::chrono::milliseconds(800));
  fs::path picture = fs::path(VELMORIA_TEST_OUTPUT_DIR) / "signin-end-to-end.png";
  EXPECT_TRUE(saveSnapshot(view, picture)) << picture;
  EXPECT_TRUE(landed) << "page ended on "
                      << evaluate(view,
                                  "return location.pathname + ' ' + "
                                  "(document.querySelector('[role=alert]')?.textContent ?? '')")
                             .dump();

  service.stop();
  fs::remove_all(dataDir);
}

}  // namespace
}  // namespace velmoria::shell::gtk

int main(int argc, char** argv) {
  return velmoria::shell::gtk::testing_support::runWindowTests(argc, argv, 150);
}
