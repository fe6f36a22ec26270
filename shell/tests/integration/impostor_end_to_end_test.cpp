// Another program on the local service's port, answering like the service but
// unable to prove it with service.key: the desktop app starts without its
// local service, says so in the page's language, and sends that program no
// request carrying a password or token, neither on the sign-in page nor with
// a session kept from an earlier run.
#include <sys/socket.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "page_driver.h"
#include "app_context.h"
#include "asset_table.h"
#include "context_builder.h"
#include "embedded_service.h"
#include "platform/gtk/gtk_shell.h"

namespace velmoria::shell::gtk {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::Clock;

constexpr auto kStepDeadline = std::chrono::seconds(30);

// Listens on the local service's port and answers everything the way the
// service would, except that it cannot prove which data folder it reads.
class Impostor {
 public:
  struct Seen {
    std::string method;
    std::string path;
    bool carriedToken;
    std::string body;
  };

  Impostor() {
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex_);
        seen_.push_back(Seen{req.method, req.path, req.has_header("Authorization"), req.body});
      }
      if (auto origin = req.get_header_value("Origin"); !origin.empty()) {
        res.set_header("Access-Control-Allow-Origin", origin);
        res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
        res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
      }
      json data = req.path == "/api/health"
                      ? json{{"service", "velmoria"}, {"version", "9.9.9"}, {"database", "ok"}}
                      : json::object();
      res.set_content(json{{"success", true}, {"data", data}}.dump(), "application/json");
      return httplib::Server::HandlerResponse::Handled;
    });
    // Connections an earlier program closed stay in TIME_WAIT for a minute; the library's
    // default (SO_REUSEPORT alone) may not bind over them, SO_REUSEADDR does.
    server_.set_socket_options([](socket_t sock) {
      int yes = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // What an earlier program left on the port (closing connections) clears within seconds.
    for (auto deadline = Clock::now() + std::chrono::seconds(45); !bound_ && Clock::now() < deadline;) {
      bound_ = server_.bind_to_port("127.0.0.1", kLocalServicePort);
      if (!bound_) testing_support::spinUntil([] { return false; }, std::chrono::milliseconds(250));
    }

    if (bound_) thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~Impostor() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  bool bound() const { return bound_; }
  std::vector<Seen> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  httplib::Server server_;
  bool bound_ = false;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<Seen> seen_;
};

std::string describe(const std::vector<Impostor::Seen>& seen) {
  std::string out;
  for (const auto& s : seen)
    out += s.method + " " + s.path + (s.carriedToken ? " [token]" : "") + "\n";
  return out;
}

TEST(ImpostorOnTheLocalPort, ReceivesNoTokenOrPasswordAndThePageSaysWhyItHasNoService) {
  // What an earlier run with the real local service left in the page's storage.
  const std::string password = "velmoria-pass-1";
  const json kept = {
      {"auth_token", std::string(64, 'a')},
      {"user_info", json{{"id", 1},
                         {"email", "returning-user@example.com"},
                         {"nickname", "回家的舟"},
                         {"timezone", "Asia/Shanghai"},
                         {"settings", json::object()}}
                        .dump()},
      {"api_environment", "local"}};

  Impostor impostor;
  ASSERT_TRUE(impostor.bound()) << "port " << kLocalServicePort << " could not be taken";
  fs::path dataDir = fs::temp_directory_path() / ("velmoria-impostor-" + std::to_string(::getpid()));
  fs::remove_all(dataDir);
  EmbeddedService service(dataDir);
  service.startInBackground();
  auto outcome = service.waitForStart();
  ASSERT_EQ(outcome.state, EmbeddedService::State::Failed) << "the impostor passed as the service";
  ASSERT_TRUE(outcome.portTaken) << outcome.error;
  auto probes = impostor.seen().size();

  AppContext context = buildAppContext(embeddedAssets());
  ShellOptions options;
  options.localService = EmbeddedService::verified(outcome);
  options.localServiceProblem = EmbeddedService::problemOf(outcome);
  options.localServiceDetail = outcome.error;
  GtkShell shell(context, std::move(options));
  std::string error;
  ASSERT_TRUE(shell.start(error)) << error;
  ASSERT_TRUE(shell.createMainWindow());
  WebKitWebView* view = shell.webView("main");
  auto waitFor = [&](const std::string& body) {
    return testing_support::waitInPage(view, body, kStepDeadline);
  };
  auto run = [&](const std::string& body) {
    return testing_support::evaluateInPage(view, body, kStepDeadline);
  };

  // Before sign-in: the notice says why, and a typed password goes nowhere.
  ASSERT_TRUE(waitFor("const n = document.querySelector('[data-testid=local-service-notice]'); "
                      "return !!n && n.textContent.includes('端口 3000 已被另一个程序占用') && "
                      "n.textContent.includes('没有本地服务的情况下运行')"))
      << run("return document.body.innerText").dump();
  ASSERT_TRUE(waitFor("return location.pathname === '/login' && "
                      "!!document.querySelector('[data-testid=method-password]')"));
  run("document.querySelector('[data-testid=method-password]').click()");
  ASSERT_TRUE(waitFor("return !!document.querySelector('[data-testid=sign-in-password]')"));
  run(testing_support::typeInto("sign-in-email", "returning-user@example.com") +
      testing_support::typeInto("sign-in-password", password) +
      "document.querySelector('[data-testid=captcha-get]')?.click(); " +
      testing_support::typeInto("captcha-answer", "7") +
      "document.querySelector('[data-testid=sign-in-submit]')?.click()");

  // After sign-in: the session kept from the earlier run, on the record page.
  run("const kept = " + kept.dump() +
      "; for (const [k, v] of Object.entries(kept)) localStorage.setItem(k, v); "
      "location.assign('/app')");
  EXPECT_TRUE(waitFor(
      "const status = document.querySelector('[data-testid=canvas-status]'); "
      "return location.pathname === '/app' && !!status && status.textContent.trim() !== '' && "
      "!status.textContent.includes('正在读取当天记录')"))
      << "the record page sits on loading: "
      << run("return (document.querySelector('[data-testid=canvas-status]')?.textContent ?? '') + "
             "' | ' + location.pathname")
             .dump();
  EXPECT_TRUE(waitFor("return !!document.querySelector('[data-testid=local-service-notice]')"));

  fs::path picture = fs::path(VELMORIA_TEST_ARTIFACT_DIR) / "impostor-record-page.png";
  testing_support::spinUntil([] { return false; }, std::chrono::milliseconds(800));
  if (testing_support::saveSnapshot(view, picture, kStepDeadline))
    std::cout << "picture of the page: " << picture.string() << std::endl;

  auto seen = impostor.seen();
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_FALSE(seen[i].carriedToken) << describe(seen);
    EXPECT_EQ(seen[i].body.find(password), std::string::npos) << describe(seen);
  }
  EXPECT_EQ(seen.size(), probes) << "the pages called the impostor:\n" << describe(seen);
  service.stop();
  std::error_code ignored;
  fs::remove_all(dataDir, ignored);
}

}  // namespace
}  // namespace velmoria::shell::gtk

int main(int argc, char** argv) {
  return velmoria::shell::gtk::testing_support::runWindowTests(argc, argv, 170);
}
