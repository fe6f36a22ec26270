// Connections that send their request slowly, or nothing at all, must not
// keep others out: the health check answers within a second while hundreds
// of them are open, and they are closed by their deadlines or the
// per-address cap.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/service_fixture.h"

namespace velmoria::testing {
namespace {

struct Socket {
  int fd = -1;
  explicit Socket(int port) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ~Socket() {
    if (fd >= 0) ::close(fd);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  bool send(const std::string& text) const {
    return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }
  // Whether the service closed the connection within `ms` (its reply, if
  // any, read and dropped on the way).
  bool closedWithin(int ms) const {
    char buffer[4096];
    for (int waited = 0; waited <= ms; waited += 50) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) {
        auto n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return true;
      }
    }
    return false;
  }
};

// The health check as a load balancer makes it: a fresh connection, one second for everything.
bool healthAnswersWithinASecond(int port) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(1, 0);
  client.set_read_timeout(1, 0);
  client.set_write_timeout(1, 0);
  auto res = client.Get("/api/health");
  return res && res->status == 200;
}

struct Flood {
  const char* name;
  int waitingPerAddress;  // the cap on connections of one address waiting for a head
};

void PrintTo(const Flood& flood, std::ostream* out) {
  *out << flood.name;
}

class SlowConnections : public ::testing::TestWithParam<Flood> {};

TEST_P(SlowConnections, NeitherSlowHeadsNorIdleConnectionsKeepTheHealthCheckOut) {
  service::ServiceConfig config;
  config.connections.waitingPerAddress = GetParam().waitingPerAddress;
  RunningService service(config);
  const int port = service.port();
  ASSERT_TRUE(healthAnswersWithinASecond(port));

  std::vector<std::unique_ptr<Socket>> slow;
  std::vector<std::unique_ptr<Socket>> idle;
  for (int i = 0; i < 200; ++i) {
    slow.push_back(std::make_unique<Socket>(port));
    idle.push_back(std::make_unique<Socket>(port));
    ASSERT_GE(slow.back()->fd, 0);
    ASSERT_GE(idle.back()->fd, 0);
    slow.back()->send("GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  }
  int missed = 0;
  for (int round = 0; round < 15; ++round) {
    // Each slow client sends one more header line, never the blank line that ends the head.
    for (std::size_t i = 0; i < slow.size(); ++i)
      slow[i]->send("X-Round-" + std::to_string(round) + ": " + std::to_string(i) + "\r\n");
    if (!healthAnswersWithinASecond(port)) ++missed;
  }
  EXPECT_EQ(missed, 0) << "health checks that missed a second out of 15";

  slow.clear();
  idle.clear();
  EXPECT_TRUE(healthAnswersWithinASecond(port)) << "the service does not serve again at once";
  auto account = service.signUp("after-flood@example.com");
  EXPECT_EQ(service.get("/api/auth/me", account.token).status, 200);
}

INSTANTIATE_TEST_SUITE_P(Floods, SlowConnections,
                         ::testing::Values(Flood{"WithTheDefaultCap", 64},
                                           Flood{"WithoutACapInTheWay", 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConnectionDeadlines, SlowHeadsAndIdleConnectionsAreClosed) {
  service::ServiceConfig config;
  config.connections.headDeadlineMs = 300;
  config.connections.idleTimeoutMs = 300;
  RunningService service(config);
  const int port = service.port();

  // A head that never ends, however steadily its lines come.
  Socket slow(port);
  slow.send("GET /api/health HTTP/1.1\r\n");
  bool closed = false;
  for (int line = 0; line < 200 && !closed; ++line) {
    closed = !slow.send("X-Line: " + std::to_string(line) + "\r\n") || slow.closedWithin(50);
  }
  EXPECT_TRUE(closed) << "a head sent line by line is never cut off";

  // A kept-alive connection after its reply, and one that never says anything.
  Socket kept(port);
  kept.send("GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_TRUE(kept.closedWithin(5000)) << "an idle kept-alive connection stays open";
  Socket silent(port);
  EXPECT_TRUE(silent.closedWithin(5000)) << "a silent connection stays open";
}

TEST(ConnectionDeadlines, AnAddressOverItsShareLosesItsLongestWaitingConnection) {
  service::ServiceConfig config;
  config.connections.waitingPerAddress = 4;  // the deadlines stay long
  RunningService service(config);
  const int port = service.port();
  std::vector<std::unique_ptr<Socket>> flood;
  for (int i = 0; i < 5; ++i)
    flood.push_back(std::make_unique<Socket>(port));
  EXPECT_TRUE(flood.front()->closedWithin(3000)) << "the cap does not push out the oldest";
  flood.back()->send("GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  char reply[16] = {};
  pollfd p{flood.back()->fd, POLLIN, 0};
  ASSERT_GT(::poll(&p, 1, 2000), 0);
  ASSERT_GT(::recv(flood.back()->fd, reply, sizeof reply - 1, 0), 0);
  EXPECT_EQ(std::string(reply).substr(0, 12), "HTTP/1.1 200") << "the newest was refused";
}

TEST(ConnectionDeadlines, PipelinedRequestsOnOneConnectionAreEachAnswered) {
  RunningService service;
  Socket s(service.port());
  s.send(
      "GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
      "GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  std::string all;
  char buffer[4096];
  for (;;) {
    pollfd p{s.fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) break;
    auto n = ::recv(s.fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    all.append(buffer, static_cast<std::size_t>(n));
  }
  std::size_t answers = 0;
  for (auto at = all.find("HTTP/1.1 200"); at != std::string::npos;
       at = all.find("HTTP/1.1 200", at + 1))
    ++answers;
  EXPECT_EQ(answers, 2u) << all;
}

// The next request of a kept-alive connection may begin at once and end much
// later: what came first is kept, and the whole request is answered.
TEST(ConnectionDeadlines, ANextHeadBegunRightAfterAReplyAndEndedLaterIsAnswered) {
  RunningService service;
  Socket s(service.port());
  // Reads until one whole reply (head and Content-Length bytes of body) is in `all`.
  auto readReply = [&s](std::string& all) {
    char buffer[4096];
    for (;;) {
      auto headEnd = all.find("\r\n\r\n");
      auto length = all.find("Content-Length: ");
      if (headEnd != std::string::npos && length != std::string::npos &&
          all.size() >= headEnd + 4 + std::stoul(all.substr(length + 16)))
        return true;
      pollfd p{s.fd, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) return false;
      auto n = ::recv(s.fd, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      all.append(buffer, static_cast<std::size_t>(n));
    }
  };
  std::string first;
  ASSERT_TRUE(s.send("GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  ASSERT_TRUE(readReply(first)) << first;
  ASSERT_TRUE(s.send("GET /api/health HTTP/1.1\r\n"));
  // Nothing answers half a head; meanwhile the connection has gone back to wait.
  pollfd p{s.fd, POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 100), 0);
  ASSERT_TRUE(s.send("Host: 127.0.0.1\r\nConnection: close\r\n\r\n"));
  std::string second;
  ASSERT_TRUE(readReply(second)) << second;
  EXPECT_EQ(second.substr(0, 12), "HTTP/1.1 200") << second;
}

}  // namespace
}  // namespace velmoria::testing
