// The velmoria-service program: the "listening on" line with an ephemeral
// port, a clean stop on SIGTERM with nothing lost, and a clear exit when
// the port is taken.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "support/service_fixture.h"

namespace velmoria::testing {
namespace {

struct Program {
  pid_t pid = -1;
  FILE* out = nullptr;
  FILE* err = nullptr;
};

Program launch(const std::vector<std::string>& args) {
  int outPipe[2];
  int errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    std::vector<char*> argv;
    std::string bin = VELMORIA_SERVICE_BIN;
    argv.push_back(bin.data());
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(bin.c_str(), argv.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  return Program{pid, fdopen(outPipe[0], "r"), fdopen(errPipe[0], "r")};
}

std::string readLine(FILE* f) {
  char buf[512];
  if (!fgets(buf, sizeof buf, f)) return "";
  std::string line(buf);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

// Exit status, or -1 when the program is still running after the deadline.
int waitFor(pid_t pid, std::chrono::milliseconds deadline) {
  auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmoria-cli-XXXXXX";
    dataDir = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(dataDir); }
  std::filesystem::path dataDir;
};

TEST_F(CommandLineTest, PrintsItsPortServesAndStopsCleanlyOnSigterm) {
  auto program = launch({"--port", "0", "--data-dir", dataDir.string(), "--quiet"});
  auto line = readLine(program.out);
  ASSERT_EQ(line.rfind("listening on 127.0.0.1:", 0), 0u) << line;
  int port = std::stoi(line.substr(std::string("listening on 127.0.0.1:").size()));
  ASSERT_GT(port, 0);

  httplib::Client client("127.0.0.1", port);
  auto health = client.Get("/api/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  auto sent = client.Post("/api/auth/send-login-code", R"({"email":"cli@example.com"})", "application/json");
  ASSERT_TRUE(sent);
  ASSERT_EQ(sent->status, 200);

  kill(program.pid, SIGTERM);
  EXPECT_EQ(waitFor(program.pid, std::chrono::seconds(10)), 0);
  fclose(program.out);
  fclose(program.err);
  EXPECT_FALSE(std::filesystem::exists(dataDir / "velmoria.db-wal") &&
               std::filesystem::file_size(dataDir / "velmoria.db-wal") > 0)
      << "the database was closed, its log folded in";

  // The code issued before the stop is still there after a new start.
  auto again = launch({"--port", "0", "--data-dir", dataDir.string(), "--quiet"});
  auto line2 = readLine(again.out);
  int port2 = std::stoi(line2.substr(std::string("listening on 127.0.0.1:").size()));
  httplib::Client client2("127.0.0.1", port2);
  auto tooSoon = client2.Post("/api/auth/send-login-code", R"({"email":"cli@example.com"})", "application/json");
  ASSERT_TRUE(tooSoon);
  EXPECT_EQ(tooSoon->status, 429);
  kill(again.pid, SIGTERM);
  EXPECT_EQ(waitFor(again.pid, std::chrono::seconds(10)), 0);
  fclose(again.out);
  fclose(again.err);
}

TEST_F(CommandLineTest, ATakenPortEndsWithAClearMessage) {
  RunningService first;
  auto program = launch({"--port", std::to_string(first.port()), "--data-dir", dataDir.string()});
  EXPECT_EQ(waitFor(program.pid, std::chrono::seconds(10)), 3);
  auto message = readLine(program.err);
  EXPECT_NE(message.find(std::to_string(first.port())), std::string::npos) << message;
  EXPECT_TRUE(service::isOwnServiceAt("127.0.0.1", first.port(), first.dataDir()));
  fclose(program.out);
  fclose(program.err);
}

TEST_F(CommandLineTest, StartReportsATakenPortToTheEmbeddingApp) {
  RunningService first;
  service::ServiceConfig config;
  config.port = first.port();
  config.dataDir = dataDir;
  config.logToStderr = false;
  service::Service second(config);
  auto result = second.start();
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.addressInUse);
  EXPECT_FALSE(result.error.empty());
}

// Another account on the same machine can listen on the port first and answer
// like the service; only the one that reads this account's data folder counts.
TEST_F(CommandLineTest, AServiceOfAnotherAccountOrAnImpostorIsNotAdopted) {
  httplib::Server impostor;
  impostor.Get("/api/health", [](const httplib::Request& req, httplib::Response& res) {
    // Echoes a made-up proof: it cannot read the key file.
    std::string proof(64, 'a');
    res.set_content(R"({"success":true,"data":{"service":"velmoria","version":"3.0.6","proof":")" +
                        proof + R"("}})",
                    "application/json");
    (void)req;
  });
  int port = impostor.bind_to_any_port("127.0.0.1");
  std::thread t([&] { impostor.listen_after_bind(); });
  while (!impostor.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  RunningService mine;
  EXPECT_FALSE(service::isOwnServiceAt("127.0.0.1", port, mine.dataDir()));
  impostor.stop();
  t.join();

  // A real service over another data folder (another account's) proves nothing here.
  RunningService theirs;
  EXPECT_FALSE(service::isOwnServiceAt("127.0.0.1", theirs.port(), mine.dataDir()));
  EXPECT_FALSE(service::isOwnServiceAt("127.0.0.1", theirs.port(), dataDir))
      << "a data folder without a key adopts nothing";
  EXPECT_TRUE(service::isOwnServiceAt("127.0.0.1", theirs.port(), theirs.dataDir()));
}

TEST_F(CommandLineTest, TheDatabaseFlagPicksTheStoreAndRefusesOthersPlainly) {
  auto file = dataDir / "elsewhere" / "team.db";
  std::filesystem::create_directories(file.parent_path());
  auto program = launch({"--port", "0", "--data-dir", dataDir.string(), "--database", "sqlite:" + file.string(), "--quiet"});
  auto line = readLine(program.out);
  EXPECT_EQ(line.rfind("listening on 127.0.0.1:", 0), 0u) << line;
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(dataDir / "velmoria.db"));
  kill(program.pid, SIGTERM);
  EXPECT_EQ(waitFor(program.pid, std::chrono::seconds(10)), 0);
  fclose(program.out);
  fclose(program.err);

  auto unknown = launch({"--port", "0", "--data-dir", dataDir.string(), "--database", "mysql://root:hunter2@db/x"});
  EXPECT_EQ(waitFor(unknown.pid, std::chrono::seconds(10)), 1);
  auto message = readLine(unknown.err);
  EXPECT_NE(message.find("postgresql://"), std::string::npos) << message;
  EXPECT_EQ(message.find("hunter2"), std::string::npos) << "an address may hold a password: " << message;
  fclose(unknown.out);
  fclose(unknown.err);

  // Nobody listens here: the refusal names neither the address nor its password.
  auto unreachable = launch({"--port", "0", "--data-dir", dataDir.string(), "--database",
                             "postgresql://velmoria:hunter2@127.0.0.1:1/velmoria?connect_timeout=2"});
  EXPECT_EQ(waitFor(unreachable.pid, std::chrono::seconds(20)), 1);
  message = readLine(unreachable.err);
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(message.find("hunter2"), std::string::npos) << message;
  fclose(unreachable.out);
  fclose(unreachable.err);
}

TEST_F(CommandLineTest, BadArgumentsAreRefusedWithUsage) {
  auto program = launch({"--port", "http"});
  EXPECT_EQ(waitFor(program.pid, std::chrono::seconds(5)), 2);
  EXPECT_NE(readLine(program.err).find("--port"), std::string::npos);
  fclose(program.out);
  fclose(program.err);
}

TEST_F(CommandLineTest, MailAndClientSettingsAreCheckedBeforeStarting) {
  auto looseFile = dataDir / "smtp-loose.conf";
  std::ofstream(looseFile) << "host = mail.example.org\npassword = hunter2\n";
  std::filesystem::permissions(looseFile, std::filesystem::perms(0644));
  auto badKeyFile = dataDir / "smtp-bad.conf";
  std::ofstream(badKeyFile) << "host = mail.example.org\npasswd = hunter2\n";
  std::filesystem::permissions(badKeyFile, std::filesystem::perms(0600));
  struct Case {
    std::vector<std::string> args;
    std::string expected;  // part of the message on standard error
  };
  for (const auto& c : std::vector<Case>{
           {{"--smtp-host", "mail.example.org", "--smtp-password", "hunter2"},
            "VELMORIA_SMTP_PASSWORD"},
           {{"--smtp-password=hunter2"}, "never taken from the command line"},
           {{"--smtp-config", looseFile.string()}, "mode 0600"},
           {{"--smtp-config", badKeyFile.string()}, "unknown key passwd"},
           {{"--smtp-host", "mail.example.org", "--smtp-security", "ssl3"}, "starttls, tls or none"},
           {{"--smtp-host", "mail.example.org", "--smtp-user", "team"}, "needs a password"},
           {{"--smtp-user", "team"}, "an SMTP host is needed"},
           {{"--client-dir", (dataDir / "no-build").string()}, "index.html missing"},
       }) {
    std::vector<std::string> args = {"--port", "0", "--data-dir", dataDir.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto program = launch(args);
    EXPECT_EQ(waitFor(program.pid, std::chrono::seconds(5)), 2) << c.expected;
    auto message = readLine(program.err);
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    EXPECT_EQ(message.find("hunter2"), std::string::npos) << message;
    fclose(program.out);
    fclose(program.err);
  }
}

TEST_F(CommandLineTest, TheProgramServesTheClientItWasBuiltWith) {
  auto program = launch({"--port", "0", "--data-dir", dataDir.string(), "--quiet"});
  auto line = readLine(program.out);
  ASSERT_EQ(line.rfind("listening on 127.0.0.1:", 0), 0u) << line;
  int port = std::stoi(line.substr(std::string("listening on 127.0.0.1:").size()));
  httplib::Client client("127.0.0.1", port);
  auto page = client.Get("/verify-email?token=abc");
  kill(program.pid, SIGTERM);
  EXPECT_EQ(waitFor(program.pid, std::chrono::seconds(10)), 0);
  fclose(program.out);
  fclose(program.err);
  ASSERT_TRUE(page);
  if (page->status == 404) GTEST_SKIP() << "built without client/dist";
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("<meta name=\"velmoria-api\" content=\"same-origin\">"),
            std::string::npos);
  EXPECT_EQ(page->get_header_value("Cache-Control"), "no-cache");
}

}  // namespace
}  // namespace velmoria::testing
