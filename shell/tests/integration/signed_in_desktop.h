// A returning user in the desktop app, for end-to-end tests: the embedded
// local service on its fixed port with a fresh data folder, an account
// registered through the service's API, and the shell's main window signed in
// on the real sign-in page. Steps throw std::runtime_error saying what failed.
#pragma once

#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>

#include "app_context.h"
#include "asset_table.h"
#include "embedded_service.h"
#include "page_driver.h"
#include "platform/gtk/gtk_shell.h"

namespace velmoria::shell::gtk::testing_support {

struct Account {
  std::string email;
  std::string password;
};

// One call to the local service; the data of a successful envelope.
inline nlohmann::json callService(httplib::Client& client, const std::string& method,
                                  const std::string& path, const nlohmann::json& body = nullptr) {
  auto response =
      method == "GET" ? client.Get(path) : client.Post(path, body.dump(), "application/json");
  if (!response) throw std::runtime_error(method + " " + path + ": no answer");
  auto envelope = nlohmann::json::parse(response->body, nullptr, false);
  if (response->status != 200 || !envelope.is_object() || !envelope.value("success", false))
    throw std::runtime_error(method + " " + path + " answered " + std::to_string(response->status) +
                             ": " + response->body);
  return envelope.value("data", nlohmann::json());
}

// The arithmetic question is spread over the <text> elements of the picture.
inline int solveCaptcha(const std::string& svg) {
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

inline std::string readMailFor(const std::filesystem::path& outbox, const std::string& email) {
  auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(outbox, ignored)) {
      if (entry.path().filename().string().find(email) == std::string::npos) continue;
      std::ifstream in(entry.path());
      return {std::istreambuf_iterator<char>(in), {}};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  throw std::runtime_error("no mail for " + email + " in " + outbox.string());
}

inline Account registerThroughTheService(const std::filesystem::path& dataDir) {
  httplib::Client client("127.0.0.1", kLocalServicePort);
  client.set_read_timeout(10);
  Account account{"returning-user@example.com", "velmoria-pass-1"};
  callService(client, "POST", "/api/auth/pre-register", {{"email", account.email}});
  std::string mail = readMailFor(dataDir / "outbox", account.email);
  std::smatch token;
  if (!std::regex_search(mail, token, std::regex(R"(verify-email\?token=([A-Za-z0-9_-]+))")))
    throw std::runtime_error("no verification link in: " + mail);
  callService(client, "GET", "/api/auth/verify-email?token=" + token[1].str());
  auto captcha = callService(client, "GET", "/api/captcha/generate");
  callService(client, "POST", "/api/auth/complete-registration",
              {{"email", account.email},
               {"nickname", "回家的舟"},
               {"password", account.password},
               {"captchaId", captcha.at("captchaId")},
               {"captchaAnswer", std::to_string(solveCaptcha(captcha.at("captchaSvg")))},
               // The opened link's token proves the mailbox, as in the browser that opened it.
               {"registrationTicket", token[1].str()}});
  return account;
}

class SignedInDesktop {
 public:
  // `name` tells this test's data folder apart from other runs'.
  SignedInDesktop(const std::string& name, Clock::duration stepDeadline)
      : dataDir_(std::filesystem::temp_directory_path() /
                 ("velmoria-" + name + "-" + std::to_string(::getpid()))),
        stepDeadline_(stepDeadline),
        service_(dataDir_) {
    std::filesystem::remove_all(dataDir_);
    std::filesystem::create_directories(dataDir_);
  }

  ~SignedInDesktop() {
    shell_.reset();
    service_.stop();
    std::error_code ignored;
    std::filesystem::remove_all(dataDir_, ignored);
  }

  SignedInDesktop(const SignedInDesktop&) = delete;
  SignedInDesktop& operator=(const SignedInDesktop&) = delete;

  // Service, account, main window and sign-in, in that order.
  void start() {
    startService();
    account_ = registerThroughTheService(dataDir_);
    openMainWindow();
    signIn();
  }

  WebKitWebView* view() const { return shell_->webView("main"); }
  GtkShell& shell() const { return *shell_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }

  nlohmann::json evaluate(const std::string& body) const {
    return evaluateInPage(view(), body, stepDeadline_);
  }
  bool waitFor(const std::string& body) const { return waitInPage(view(), body, stepDeadline_); }

  // Runs `body` in the page; a script that throws fails the step with `step` in the message.
  nlohmann::json run(const std::string& step, const std::string& body) const {
    auto outcome = evaluate(body);
    if (!outcome.value("ok", false)) throw std::runtime_error(step + ": " + outcome.dump());
    return outcome.value("value", nlohmann::json());
  }

  // The session token the page keeps after signing in.
  std::string sessionToken() const {
    auto token = run("read the session token", "return localStorage.getItem('auth_token')");
    if (!token.is_string()) throw std::runtime_error("the page keeps no session token");
    return token.get<std::string>();
  }

 private:
  // Another process may hold the port for a while (a copy of the app, a
  // benchmark); a service that is not ours would not see the fresh folder.
  void startService() {
    EmbeddedService::Outcome started;
    for (auto deadline = Clock::now() + std::chrono::seconds(45);;) {
      service_.startInBackground();
      started = service_.waitForStart();
      if (started.state == EmbeddedService::State::Running || Clock::now() > deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    if (started.state != EmbeddedService::State::Running)
      throw std::runtime_error("port " + std::to_string(kLocalServicePort) +
                               " is taken by another process" +
                               (started.state == EmbeddedService::State::SharedWithAnotherCopy
                                    ? " (another local service with its own data answers there)"
                                    : ": " + started.error));
  }

  void openMainWindow() {
    context_ = std::make_unique<AppContext>(buildAppContext(embeddedAssets()));
    ShellOptions options;
    options.localService = true;
    shell_ = std::make_unique<GtkShell>(*context_, std::move(options));
    std::string error;
    if (!shell_->start(error)) throw std::runtime_error("the shell did not start: " + error);
    if (!shell_->createMainWindow()) throw std::runtime_error("no main window");
    WebKitWebView* main = view();
    bool shown = spinUntil(
        [&] {
          const char* uri = webkit_web_view_get_uri(main);
          return uri && std::string(uri).rfind("http://velmoria.localhost/", 0) == 0 &&
                 !webkit_web_view_is_loading(main);
        },
        stepDeadline_);
    if (!shown) throw std::runtime_error("the main window showed no page of the asset origin");
  }

  void signIn() {
    // The app opens on sign-in by itself. Sending it there again would start a
    // second load that the checks below could race with the first page.
    if (!waitFor("return location.pathname === '/login' && "
                 "!!document.querySelector('[data-testid=method-password]')"))
      throw std::runtime_error("the sign-in page did not appear");
    run("choose password sign-in",
        "document.querySelector('[data-testid=method-password]').click()");
    if (!waitFor("return !!document.querySelector('[data-testid=sign-in-password]')"))
      throw std::runtime_error("no password field on the sign-in page");
    run("type e-mail and password", typeInto("sign-in-email", account_.email) +
                                        typeInto("sign-in-password", account_.password));

    // The page fetches its captcha on its own, or on request.
    evaluate("document.querySelector('[data-testid=captcha-get]')?.click()");
    if (!waitFor("return /^data:image\\/svg\\+xml/.test(document.querySelector("
                 "'[data-testid=captcha-image] img')?.getAttribute('src') ?? '')"))
      throw std::runtime_error("no captcha picture on the sign-in page");
    auto svg = run("read the captcha",
                   "const src = document.querySelector('[data-testid=captcha-image] img')"
                   ".getAttribute('src'); const data = src.slice(src.indexOf(',') + 1); "
                   "return /;base64,/.test(src) ? "
                   "new TextDecoder().decode(Uint8Array.from(atob(data), c => c.charCodeAt(0)))"
                   " : decodeURIComponent(data)");
    run("answer the captcha and submit",
        typeInto("captcha-answer", std::to_string(solveCaptcha(svg.get<std::string>()))) +
            "document.querySelector('[data-testid=sign-in-submit]').click()");

    bool landed = waitFor(
        "const frame = document.querySelector('[data-testid=app-frame]'); "
        "return location.pathname === '/app' && !!frame && "
        "frame.getBoundingClientRect().width > 0 && localStorage.getItem('auth_token') !== null");
    if (!landed)
      throw std::runtime_error(
          "sign-in did not reach the app frame; the page ended on " +
          evaluate("return location.pathname + ' ' + "
                   "(document.querySelector('[role=alert]')?.textContent ?? '')")
              .dump());
  }

  std::filesystem::path dataDir_;
  Clock::duration stepDeadline_;
  EmbeddedService service_;
  Account account_;
  std::unique_ptr<AppContext> context_;
  std::unique_ptr<GtkShell> shell_;
};

}  // namespace velmoria::shell::gtk::testing_support
