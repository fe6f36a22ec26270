// service_bench [requests per client] [clients]
//
// One run, three targets on loopback, each over keep-alive connections:
//   constant   a bare handler of the HTTP library returning a fixed body
//              (the /auth/me reply, so bodies are the same size)
//   auth/me    the service: bearer lookup in SQLite, user read, envelope
//   const-list the bare handler returning a fixed 200-record body
//   records    the service's own GET /records: bearer lookup, account zone,
//              200 stored records of one day, ~94 KB, read again and again as a
//              page switching back to a day does
//   records*   the same read after a change to another of the user's records
//              each time, so the records are read from SQLite and written out
// Prints requests per second and p50/p99 latency, and each target with its
// verdict: auth/me within 1.3x of the bare handler's p50, records within 1.5x
// and records* within 2x of the bare handler's with a body of the same size.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "http/envelope.h"
#include "http/json_writer.h"
#include "http/router.h"
#include "velmoria/service.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace svc = velmoria::service;

struct Figures {
  double rps = 0;
  double p50us = 0;
  double p99us = 0;
  std::size_t bytes = 0;
  int failures = 0;
};

// `between`, when given, runs before each request outside the timed part.
Figures measure(int port, const std::string& path, const std::string& token, int perClient,
                int clients, const std::function<void()>& between = {}) {
  std::vector<std::vector<double>> samples(clients);
  std::atomic<int> failures{0};
  std::atomic<std::size_t> bytes{0};
  auto run = [&](int c, int count, bool record) {
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    for (int i = 0; i < count; ++i) {
      if (between) between();
      auto start = Clock::now();
      auto res = client.Get(path.c_str(), headers);
      auto us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
      if (!res || res->status != 200) {
        ++failures;
        continue;
      }
      if (record) {
        samples[c].push_back(us);
        bytes = res->body.size();
      }
    }
  };
  // Warm-up: caches, prepared statements, connections.
  run(0, std::min(200, perClient), false);

  auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) threads.emplace_back(run, c, perClient, true);
  for (auto& t : threads) t.join();
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  std::vector<double> all;
  for (auto& s : samples) all.insert(all.end(), s.begin(), s.end());
  std::sort(all.begin(), all.end());
  Figures f;
  f.failures = failures;
  f.bytes = bytes;
  if (all.empty()) return f;
  f.rps = static_cast<double>(all.size()) / seconds;
  f.p50us = all[all.size() / 2];
  f.p99us = all[std::min(all.size() - 1, all.size() * 99 / 100)];
  return f;
}

// 200 records of one day in the shape people store them: Chinese text, a
// tag path and a place, stored through the batch endpoint.
bool seedRecords(httplib::Client& client, const httplib::Headers& auth) {
  nlohmann::json batch = nlohmann::json::array();
  for (int i = 0; i < 200; ++i) {
    char start[40], end[40];
    std::snprintf(start, sizeof start, "2026-12-01T%02d:%02d:00.000+08:00", 1 + i / 10, (i % 10) * 6);
    std::snprintf(end, sizeof end, "2026-12-01T%02d:%02d:00.000+08:00", 1 + i / 10, (i % 10) * 6 + 5);
    batch.push_back({{"content", "读书 第" + std::to_string(i) + "章 笔记整理与复盘"},
                     {"startTime", start},
                     {"endTime", end},
                     {"tags", {"学习"}},
                     {"hierarchicalTags", {"学习/阅读/小说"}},
                     {"location",
                      {{"latitude", 31.23}, {"longitude", 121.47}, {"accuracy", 35.0}, {"city", "上海"},
                       {"source", "browser"}, {"capturedAt", "2026-12-01T02:30:00.000Z"}}}});
  }
  auto res = client.Post("/api/records/batch", auth, batch.dump(), "application/json");
  if (!res || res->status >= 300) {
    if (res) std::fprintf(stderr, "%d %s\n", res->status, res->body.c_str());
    return false;
  }
  return true;
}

std::string signIn(int port, const std::filesystem::path& outbox) {
  httplib::Client client("127.0.0.1", port);
  const std::string email = "bench@example.com";
  client.Post("/api/auth/send-login-code", nlohmann::json{{"email", email}}.dump(), "application/json");
  std::string code;
  for (const auto& entry : std::filesystem::directory_iterator(outbox)) {
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    std::smatch m;
    auto s = text.str();
    if (std::regex_search(s, m, std::regex("([0-9]{6})"))) code = m[1];
  }
  auto res = client.Post("/api/auth/login-with-code",
                         nlohmann::json{{"email", email}, {"code", code}}.dump(), "application/json");
  if (!res || res->status != 200) return "";
  return nlohmann::json::parse(res->body)["data"]["token"].get<std::string>();
}

void print(const char* name, const Figures& f, double baseP50) {
  std::printf("%-10s %9.0f %9.1f %9.1f %9zu %8.2fx%s\n", name, f.rps, f.p50us, f.p99us, f.bytes,
              baseP50 > 0 ? f.p50us / baseP50 : 1.0, f.failures ? "  (failures!)" : "");
}

}  // namespace

int main(int argc, char** argv) {
  int perClient = argc > 1 ? std::max(100, std::atoi(argv[1])) : 3000;
  int clients = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;

  char pattern[] = "/tmp/velmoria-bench-XXXXXX";
  std::filesystem::path dataDir = mkdtemp(pattern);

  svc::ServiceConfig config;
  config.port = 0;
  config.dataDir = dataDir;
  config.logToStderr = false;
  svc::Service service(config);
  auto started = service.start();
  if (!started.ok) {
    std::fprintf(stderr, "service did not start: %s\n", started.error.c_str());
    return 1;
  }
  auto token = signIn(started.port, dataDir / "outbox");
  if (token.empty()) {
    std::fprintf(stderr, "could not sign in\n");
    return 1;
  }
  httplib::Client probe("127.0.0.1", started.port);
  httplib::Headers auth{{"Authorization", "Bearer " + token}};
  auto meBody = probe.Get("/api/auth/me", auth)->body;
  if (!seedRecords(probe, auth)) {
    std::fprintf(stderr, "could not store the benchmark's records\n");
    return 1;
  }
  const std::string listPath = "/api/records?limit=200&startDate=2026-12-01&endDate=2026-12-01";
  // The bare handler answers exactly what the service answers, so both write the same bytes.
  const std::string listBody = probe.Get(listPath.c_str(), auth)->body;
  httplib::Server bare;
  bare.Get("/const", [&meBody](const httplib::Request&, httplib::Response& res) {
    res.set_content(meBody, "application/json; charset=utf-8");
  });
  bare.Get("/const-list", [&listBody](const httplib::Request&, httplib::Response& res) {
    res.set_content(listBody, "application/json; charset=utf-8");
  });
  // Same socket and keep-alive settings as the service: without TCP_NODELAY a
  // small reply waits on delayed acknowledgements (~40 ms) and the comparison
  // would measure that instead of the handlers.
  bare.set_tcp_nodelay(true);
  bare.set_keep_alive_max_count(1000);
  int barePort = bare.bind_to_any_port("127.0.0.1");
  std::thread bareThread([&] { bare.listen_after_bind(); });
  while (!bare.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  std::printf("loopback, %d clients x %d keep-alive requests each, %u hardware threads\n", clients,
              perClient, std::thread::hardware_concurrency());
  std::printf("%-10s %9s %9s %9s %9s %9s\n", "target", "req/s", "p50 us", "p99 us", "bytes",
              "p50/const");
  auto constant = measure(barePort, "/const", "", perClient, clients);
  print("constant", constant, constant.p50us);
  auto me = measure(started.port, "/api/auth/me", token, perClient, clients);
  print("auth/me", me, constant.p50us);
  auto constantList = measure(barePort, "/const-list", "", perClient / 3 + 1, clients);
  print("const-list", constantList, constantList.p50us);
  auto list = measure(started.port, listPath, token, perClient / 3 + 1, clients);
  print("records", list, constantList.p50us);
  // The same list with one of the user's records on another day changed before
  // each read: the service cannot answer from a reply it kept and reads again.
  auto other = probe.Post("/api/records", auth,
                          nlohmann::json{{"startTime", "2026-11-01T09:00:00+08:00"},
                                         {"endTime", "2026-11-01T10:00:00+08:00"},
                                         {"content", "改动"}}
                              .dump(),
                          "application/json");
  auto otherPath = "/api/records/" + std::to_string(
      nlohmann::json::parse(other->body)["data"]["record"]["id"].get<std::int64_t>());
  int edits = 0;
  auto changeAnother = [&] {
    auto body = nlohmann::json{{"startTime", "2026-11-01T09:00:00+08:00"},
                               {"endTime", "2026-11-01T10:00:00+08:00"},
                               {"content", "改动 " + std::to_string(++edits)}};
    probe.Put(otherPath.c_str(), auth, body.dump(), "application/json");
  };
  auto fresh = measure(started.port, listPath, token, perClient / 6 + 1, 1, changeAnother);
  print("records*", fresh, constantList.p50us);
  std::printf("records*: every read after a change to the user's records (nothing kept to answer from)\n");
  auto verdict = [](double value, double limit) { return value <= limit ? "within target" : "over target"; };
  std::printf("target: auth/me p50 <= 1.3x the constant body -> %s\n",
              verdict(me.p50us, 1.3 * constant.p50us));
  std::printf("target: records p50 <= 1.5x the constant body of the same size -> %s\n",
              verdict(list.p50us, 1.5 * constantList.p50us));
  std::printf("target: records* p50 <= 2x the constant body of the same size -> %s\n",
              verdict(fresh.p50us, 2.0 * constantList.p50us));

  bare.stop();
  bareThread.join();
  service.stop();
  std::filesystem::remove_all(dataDir);
  return 0;
}
