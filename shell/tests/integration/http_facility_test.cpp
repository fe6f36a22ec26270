// The HTTP facility against a real server on loopback: what a page's fetch
// gets back, that redirects are handed back instead of followed, and that a
// request can be cancelled. (What the access table lets through is tested with
// the bridge in shell_window_test.cpp.)
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "page_driver.h"
#include "platform/gtk/http_facility.h"

namespace velmoria::shell::gtk {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Checks requests end to end: a real server runs on a thread of its own, and the fixture sends
// requests to it while the test's thread turns the main loop. Page arguments pass through
// readFetchRequest first, then through the fetcher, and the answer comes back in a callback. The
// table tests at the end need no server and check only how addresses and arguments are read.
class LoopbackServer {
 public:
  LoopbackServer() {
    // Echoes the Accept and Cookie headers it received, so a test can check in the reply what
    // really went over the wire.
    server_.Get("/catalogue.json", [](const httplib::Request& req, httplib::Response& res) {
      res.set_header("X-Seen-Accept", req.get_header_value("Accept"));
      res.set_header("X-Seen-Cookie", req.get_header_value("Cookie"));
      res.set_content(R"({"schemaVersion":1})", "application/json");
    });
    server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.status = 201;
      res.set_content(req.body, req.get_header_value("Content-Type"));
    });
    server_.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("https://elsewhere.test/catalogue.json");
    });
    // Sleeps longer than the 2s the cancel test allows, so a result within that limit cannot be
    // this route's answer.
    server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(3s);
      res.set_content("late", "text/plain");
    });
    // Binding happens before the thread starts, so port_ is settled before address() or the other
    // thread can read it.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The constructor returns only once the server reports running, so neither a test nor stop()
    // in the destructor meets one that has not started.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  // stop() makes listen_after_bind() return, which lets join() finish. Destroying a std::thread
  // that is still joinable would end the program.
  ~LoopbackServer() {
    server_.stop();
    thread_.join();
  }
  std::string address(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

std::string decoded(const json& value) {
  gsize size = 0;
  guchar* bytes = g_base64_decode(value.get<std::string>().c_str(), &size);
  // The explicit size keeps zero bytes inside the body; building from the pointer alone would cut
  // the text at the first one.
  std::string text(reinterpret_cast<const char*>(bytes), size);
  g_free(bytes);
  return text;
}

std::string header(const json& reply, const std::string& name) {
  for (const auto& pair : reply["headers"])
    if (g_ascii_strcasecmp(pair[0].get<std::string>().c_str(), name.c_str()) == 0)
      return pair[1].get<std::string>();
  // A header that is absent reads differently from one that is present but empty.
  return "(none)";
}

class HttpFacility : public testing::Test {
 protected:
  // Makes the asynchronous fetch look synchronous by turning the main loop until the callback has
  // filled the result. The checks are EXPECT because gtest's ASSERT macros cannot be used in a
  // function that returns a value.
  CommandResult fetch(std::uint64_t id, const json& args) {
    FetchRequest request;
    auto problem = readFetchRequest(args, request);
    EXPECT_EQ(problem, "");
    std::optional<CommandResult> result;
    fetcher_.fetch(id, request, [&](CommandResult r) { result = std::move(r); });
    EXPECT_TRUE(testing_support::spinUntil([&] { return result.has_value(); }, 15s));
    return result.value_or(CommandResult::failure("no answer"));
  }

  // Declared before the fetcher, so it is destroyed after it and the server outlives any request
  // still held there.
  LoopbackServer server_;
  HttpFetcher fetcher_;
};

TEST_F(HttpFacility, AGetAnswersStatusHeadersAndBodyWithoutCookies) {
  auto reply = fetch(1, {{"url", server_.address("/catalogue.json")},
                         {"headers", {{"Accept", "application/json"}}}});
  ASSERT_TRUE(reply.ok) << reply.error;
  EXPECT_EQ(reply.value["status"], 200);
  EXPECT_EQ(reply.value["statusText"], "OK");
  EXPECT_EQ(decoded(reply.value["body"]), R"({"schemaVersion":1})");
  EXPECT_EQ(header(reply.value, "content-type"), "application/json");
  EXPECT_EQ(header(reply.value, "x-seen-accept"), "application/json");
  EXPECT_EQ(header(reply.value, "x-seen-cookie"), "");
}

TEST_F(HttpFacility, APostCarriesItsBodyAndContentType) {
  auto reply = fetch(2, {{"url", server_.address("/echo")},
                         {"method", "post"},
                         {"headers", {{"Content-Type", "text/plain"}}},
                         {"body", {0xe6, 0xa0, 0x97, 0x0a, 0x00}}});
  ASSERT_TRUE(reply.ok) << reply.error;
  EXPECT_EQ(reply.value["status"], 201);
  // The length 5 counts the trailing zero byte; without it the literal would end after four bytes
  // and the comparison would miss a lost zero.
  EXPECT_EQ(decoded(reply.value["body"]), std::string("\xe6\xa0\x97\n\0", 5));
}

TEST_F(HttpFacility, ARedirectIsHandedBackNotFollowed) {
  auto reply = fetch(3, {{"url", server_.address("/moved")}});
  ASSERT_TRUE(reply.ok) << reply.error;
  EXPECT_EQ(reply.value["status"], 302);
  EXPECT_EQ(header(reply.value, "location"), "https://elsewhere.test/catalogue.json");
  // The reply still names the first address, so the redirect's target was not requested.
  EXPECT_EQ(reply.value["url"], server_.address("/moved"));
}

TEST_F(HttpFacility, ACancelledRequestFailsAtOnceAndItsIdIsFreeAgain) {
  FetchRequest request;
  ASSERT_EQ(readFetchRequest({{"url", server_.address("/slow")}}, request), "");
  std::optional<CommandResult> result;
  auto started = testing_support::Clock::now();
  fetcher_.fetch(7, request, [&](CommandResult r) { result = std::move(r); });
  std::optional<CommandResult> second;
  fetcher_.fetch(7, request, [&](CommandResult r) { second = std::move(r); });
  // No loop turn comes before this check: a duplicate id must be refused inside the fetch call
  // itself, leaving the first request running.
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->error, "request id in use");
  EXPECT_TRUE(fetcher_.cancel(7));
  ASSERT_TRUE(testing_support::spinUntil([&] { return result.has_value(); }, 15s));
  EXPECT_FALSE(result->ok);
  EXPECT_EQ(result->error, "request cancelled");
  EXPECT_LT(testing_support::Clock::now() - started, 2s);
  // Once the cancelled request has answered, its id is no longer known, so there is nothing left
  // to cancel.
  EXPECT_FALSE(fetcher_.cancel(7));
}

TEST(FetchRequestTest, OnlyTheServiceHostAsTheSenderReadsItPasses) {
  const std::vector<std::pair<std::string, bool>> addresses = {
      {"https://velmoria.example/download/r.json", true},
      {"HTTPS://VELMORIA.EXAMPLE/download/r.json", true},
      {"https://Velmoria.Example:443/a", true},
      {"https://user:pa@ss@velmoria.example/", false},
      {"https://velmoria.example@evil.example/", false},
      {"https://evil.example\\@velmoria.example/", false},
      {"https://user@velmoria.example/", false},
      {"https://evil.example\\.velmoria.example/", false},
      {"https:\\\\velmoria.example/a", false},
      {"https://velmoria.example.evil.example/", false},
      {"https://velmoria.example:8443/", false},
      {"http://velmoria.example/", false},
      {"HTTP://VELMORIA.EXAMPLE/", false},
      {"https://evil.example/velmoria.example", false},
  };
  for (const auto& [address, allowed] : addresses) {
    std::string problem;
    auto parsed = parseServiceAddress(address, "velmoria.example", problem);
    EXPECT_EQ(static_cast<bool>(parsed), allowed) << address << ": " << problem;
    if (parsed) {
      EXPECT_EQ(g_ascii_strcasecmp(g_uri_get_host(parsed.get()), "velmoria.example"), 0);
    }
  }
}

TEST(FetchRequestTest, RefusesWhatCouldNotBeSentSafely) {
  struct Case {
    json args;
    std::string problem;
  };
  // An empty problem means the request is accepted, as for the lower-case delete. A line break in
  // a header value would start a second header, and 256 does not fit in a byte. The body case
  // names no method and is still refused as a GET or HEAD.
  const std::vector<Case> cases = {
      {{{"url", "https://a/"}, {"method", "TRACE"}}, "method not supported: TRACE"},
      {{{"url", "https://a/"}, {"headers", {{"X-A", "1\r\nX-B: 2"}}}}, "invalid value for header X-A"},
      {{{"url", "https://a/"}, {"headers", {{"Bad Name", "1"}}}}, "invalid header name: Bad Name"},
      {{{"url", "https://a/"}, {"headers", json::array()}}, "headers must be an object of texts"},
      {{{"url", "https://a/"}, {"body", {1, 2}}}, "a GET or HEAD request has no body"},
      {{{"url", "https://a/"}, {"method", "PUT"}, {"body", {256}}}, "body must be an array of bytes"},
      {{{"url", "https://a/"}, {"method", "delete"}}, ""},
  };
  for (const auto& c : cases) {
    FetchRequest request;
    EXPECT_EQ(readFetchRequest(c.args, request), c.problem) << c.args.dump();
  }
}

}  // namespace
}  // namespace velmoria::shell::gtk

int main(int argc, char** argv) {
  // The 60 seconds cover the whole program, not one test, so they must stay above the 15s waits
  // used here.
  return velmoria::shell::gtk::testing_support::runWindowTests(argc, argv, 60);
}
