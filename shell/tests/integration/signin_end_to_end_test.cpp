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
#include "platform/gtk/glib_ptr.h"
#include "page_driver.h"
#include "platform/gtk/gtk_shell.h"

namespace velmoria::shell::gtk {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::Clock;

constexpr auto kStepDeadline = std::chrono::seconds(30);

bool spinUntil(const std::function<bool()>& done, Clock::duration limit = kStepDeadline) {
  return testing_support::spinUntil(done, limit);
}

// Runs `body` (an async function body) in the page; answers {ok, value} or {ok:false, error}.
json evaluate(WebKitWebView* view, const std::string& body) {
  return testing_support::evaluateInPage(view, body, kStepDeadline);
}

// Polls `body` in the page until it answers true.
bool waitInPage(WebKitWebView* view, const std::string& body, Clock::duration limit = kStepDeadline) {
  auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    if (evaluate(view, body) == json{{"ok", true}, {"value", true}}) return true;
    spinUntil([] { return false; }, std::chrono::milliseconds(150));
  }
  return false;
}

// One call to the local service; the data of a successful envelope.
json callService(httplib::Client& client, const std::string& method, const std::string& path,
                 const json& body = nullptr) {
  auto response = method == "GET"
                      ? client.Get(path)
                      : client.Post(path, body.dump(), "application/json");
  if (!response) throw std::runtime_error(method + " " + path + ": no answer");
  json envelope = json::parse(response->body, nullptr, false);
  if (response->status != 200 || !envelope.is_object() || !envelope.value("success", false))
    throw std::runtime_error(method + " " + path + " answered " + std::to_string(response->status) +
                             ": " + response->body);
  return envelope.value("data", json());
}

// The arithmetic question is spread over the <text> elements of the picture.
int solveCaptcha(const std::string& svg) {
  static const std::regex text(R"(<text[^>]*>([^<]*)</text>)");
  std::string question;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), text); it != std::sregex_iterator();
       ++it)
    question += (*it)[1].str();
  std::smatch found;
  static const std::regex shape(R"(^(\d+)(\+|-|×|x|\*)(\d+)=)");
  if (!std::regex_search(question, found, shape))
    throw std::runtime_error("unreadable captcha question: " + question);
  int a = std::stoi(found[1]), b = std::stoi(found[3]);
  std::string op = found[2];
  return op == "+" ? a + b : op == "-" ? a - b : a * b;
}

std::string readMailFor(const fs::path& outbox, const std::string& email) {
  auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(outbox, ignored)) {
      if (entry.path().filename().string().find(email) == std::string::npos) continue;
      std::ifstream in(entry.path());
      return {std::istreambuf_iterator<char>(in), {}};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  throw std::runtime_error("no mail for " + email + " in " + outbox.string());
}

struct Account {
  std::string email;
  std::string password;
};

Account registerThroughTheService(const fs::path& dataDir) {
  httplib::Client client("127.0.0.1", kLocalServicePort);
  client.set_read_timeout(10);
  Account account{"returning-user@example.com", "velmoria-pass-1"};
  callService(client, "POST", "/api/auth/pre-register", {{"email", account.email}});
  std::string mail = readMailFor(dataDir / "outbox", account.email);
  std::smatch token;
  if (!std::regex_search(mail, token, std::regex(R"(verify-email\?token=([A-Za-z0-9_-]+))")))
    throw std::runtime_error("no verification link in: " + mail);
  callService(client, "GET", "/api/auth/verify-email?token=" + token[1].str());
  json captcha = callService(client, "GET", "/api/captcha/generate");
  callService(client, "POST", "/api/auth/complete-registration",
              {{"email", account.email},
               {"nickname", "回家的舟"},
               {"password", account.password},
               {"captchaId", captcha.at("captchaId")},
               {"captchaAnswer", std::to_string(solveCaptcha(captcha.at("captchaSvg")))}});
  return account;
}

bool saveSnapshot(WebKitWebView* view, const fs::path& file) {
  struct Outcome {
    bool done = false;
    cairo_surface_t* surface = nullptr;
  } outcome;
  webkit_web_view_get_snapshot(
      view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<Outcome*>(data);
        out->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        out->done = true;
      },
      &outcome);
  if (!spinUntil([&] { return outcome.done; }) || !outcome.surface) return false;
  fs::create_directories(file.parent_path());
  bool written = cairo_surface_write_to_png(outcome.surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(outcome.surface);
  return written;
}

// Sets a field the way typing does, so the client's bindings see the value.
std::string typeInto(const std::string& testId, const std::string& text) {
  return "{ const field = document.querySelector('[data-testid=" + testId +
         "]'); if (!field) throw new Error('no field " + testId +
         "'); field.focus(); field.value = " + json(text).dump() +
         "; field.dispatchEvent(new Event('input', { bubbles: true })); }";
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

  ASSERT_TRUE(evaluate(view, "location.assign('/login')").value("ok", false));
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
  json source = evaluate(view,
                         "const src = document.querySelector('[data-testid=captcha-image] img')"
                         ".getAttribute('src'); const data = src.slice(src.indexOf(',') + 1); "
                         "return /;base64,/.test(src) ? "
                         "new TextDecoder().decode(Uint8Array.from(atob(data), c => c.charCodeAt(0)))"
                         " : decodeURIComponent(data)");
  ASSERT_TRUE(source.value("ok", false)) << source.dump();
  int answer = 0;
  ASSERT_NO_THROW(answer = solveCaptcha(source.at("value").get<std::string>()));
  json submitted = evaluate(view, typeInto("captcha-answer", std::to_string(answer)) +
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
                      << evaluate(view, "return location.pathname + ' ' + "
                                        "(document.querySelector('[role=alert]')?.textContent ?? '')")
                             .dump();

  service.stop();
  fs::remove_all(dataDir);
}

}  // namespace
}  // namespace velmoria::shell::gtk

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!testing::GTEST_FLAG(list_tests)) {
    if (!gtk_init_check(&argc, &argv)) {
      std::fputs("no display: run this test through scripts/with-display.sh\n", stderr);
      return 1;
    }
    // A hung webview or service must not hold the suite: end before CTest's limit.
    alarm(150);
  }
  return RUN_ALL_TESTS();
}
