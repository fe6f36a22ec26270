// The HTTP layer as a client meets it: strict JSON, envelopes for every
// failure, CORS with preflight, body limits.
#include <gtest/gtest.h>

#include "support/service_fixture.h"

namespace velmoria::testing {
namespace {

// Sends requests to a running service and checks the status, the JSON body and the headers that
// come back. One service and one signed-up account are made before the first test of the suite and
// shared by its tests, so a test must leave both usable for the next. The outage test stands
// outside this fixture and starts a service of its own, since it cuts the store off.
class HttpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    service = new RunningService();
    account = new Account(service->signUp("http@example.com"));
  }
  static void TearDownTestSuite() {
    delete account;
    delete service;
  }
  static RunningService* service;
  static Account* account;
};

// Null until SetUpTestSuite has run, so a test body can use them but a static initializer cannot.
RunningService* HttpTest::service = nullptr;
Account* HttpTest::account = nullptr;

// The body is kept as text, not as a Json value, so that a case can hold something that does not
// parse.
struct BadBody {
  std::string method;
  std::string path;
  std::string body;
  std::string namedField;  // the message names it; empty when the body is not JSON at all
};

TEST_F(HttpTest, MalformedOrMistypedBodiesAre400EnvelopesNamingTheField) {
  // The first three have no field to name: one breaks off, the other two are valid JSON but no
  // object. The rest hold one value of the wrong type, and nothing is converted: the number 123456
  // is no password and the text "30" is no latitude.
  const std::vector<BadBody> cases = {
      {"POST", "/api/auth/login", "{\"email\": ", ""},
      {"POST", "/api/auth/login", "[1, 2]", ""},
      {"POST", "/api/auth/login", "null", ""},
      {"POST", "/api/auth/login", "{\"email\": 5}", "email"},
      {"POST", "/api/auth/login", "{\"email\": \"a@b.co\", \"password\": 123456}", "password"},
      {"POST", "/api/auth/pre-register", "{\"email\": [\"a@b.co\"]}", "email"},
      {"PUT", "/api/auth/profile", "{\"nickname\": 7}", "nickname"},
      {"PUT", "/api/auth/profile", "{\"settings\": \"dark\"}", "settings"},
      {"PUT", "/api/users/tag-colors", "{\"工作\": 5}", "工作"},
      {"POST", "/api/users/tags", "{\"tagName\": {\"a\": 1}}", "tagName"},
      {"POST", "/api/location/reverse-geocode", "{\"latitude\": \"30\", \"longitude\": 120}", "latitude"},
      {"DELETE", "/api/upload/image", "{\"imagePath\": 1}", "imagePath"},
      {"POST", "/api/auth/login-with-code", "{\"email\": \"a@b.co\", \"code\": 123456}", "code"},
  };
  for (const auto& c : cases) {
    // Sent with every case, also to the login routes, so that a route that needs a session fails
    // on its body and not with 401.
    httplib::Headers headers{{"Authorization", "Bearer " + account->token}};
    auto r = service->request(c.method, c.path, c.body, headers);
    SCOPED_TRACE(c.method + " " + c.path + " " + c.body);
    EXPECT_EQ(r.status, 400) << r.raw;
    // Indexing an array or a string by a key throws in nlohmann::json, so the test stops here if
    // the reply is no object.
    ASSERT_TRUE(r.body.is_object());
    EXPECT_EQ(r.body["success"], false);
    EXPECT_EQ(r.body["message"], r.body["error"]);
    if (!c.namedField.empty()) {
      EXPECT_NE(r.message().find(c.namedField), std::string::npos) << r.message();
    }
  }
}

TEST_F(HttpTest, PreflightFromAnAllowedOriginListsAuthorization) {
  httplib::Headers h{{"Origin", "http://127.0.0.1:4173"},
                     {"Access-Control-Request-Method", "PUT"},
                     {"Access-Control-Request-Headers", "authorization,content-type"}};
  auto r = service->request("OPTIONS", "/api/auth/profile", "", h);
  EXPECT_EQ(r.status, 204);
  // A missing header reads as an empty string, so the checks below fail with a plain mismatch and
  // never dereference end().
  auto header = [&](const char* name) {
    auto it = r.headers.find(name);
    return it == r.headers.end() ? std::string() : it->second;
  };
  // The origin has to come back exactly as sent; a wildcard would fail here.
  EXPECT_EQ(header("Access-Control-Allow-Origin"), "http://127.0.0.1:4173");
  EXPECT_NE(header("Access-Control-Allow-Headers").find("Authorization"), std::string::npos);
  EXPECT_NE(header("Access-Control-Allow-Methods").find("PUT"), std::string::npos);
}

TEST_F(HttpTest, OtherOriginsGetNoCorsHeaders) {
  httplib::Headers h{{"Origin", "http://evil.example"}, {"Access-Control-Request-Method", "GET"}};
  auto pre = service->request("OPTIONS", "/api/auth/me", "", h);
  EXPECT_EQ(pre.status, 403);
  EXPECT_EQ(pre.headers.count("Access-Control-Allow-Origin"), 0u);
  // A plain GET is still answered, without the header. It is the browser that then keeps the reply
  // from the page's script, while the preflight above is refused by the service itself.
  auto get = service->request("GET", "/api/health", "", h);
  EXPECT_EQ(get.status, 200);
  EXPECT_EQ(get.headers.count("Access-Control-Allow-Origin"), 0u);
}

TEST_F(HttpTest, RepliesToAllowedOriginsCarryTheOriginAlsoOnRefusals) {
  httplib::Headers h{{"Origin", "http://velmoria.localhost"}};
  // No token is sent, hence the 401. Without the CORS header a browser would hide this reply, and
  // the page could not tell a missing session from a network failure.
  auto refused = service->request("GET", "/api/auth/me", "", h);
  EXPECT_EQ(refused.status, 401);
  auto it = refused.headers.find("Access-Control-Allow-Origin");
  ASSERT_NE(it, refused.headers.end());
  EXPECT_EQ(it->second, "http://velmoria.localhost");
}

TEST_F(HttpTest, OversizedBodiesAre413Envelopes) {
  // Well-formed JSON of 10 + 204800 + 2 bytes, so a refusal for bad syntax is ruled out and the
  // size has to be the reason.
  std::string big = "{\"email\":\"" + std::string(200 * 1024, 'a') + "\"}";
  auto r = service->postRaw("/api/auth/login", big);
  EXPECT_EQ(r.status, 413);
  ASSERT_TRUE(r.body.is_object()) << r.raw;
  EXPECT_EQ(r.body["success"], false);
  // The connection after a refused body still serves requests.
  EXPECT_EQ(service->get("/api/health").status, 200);
}

TEST_F(HttpTest, UnknownMethodOnAKnownPathIs405Envelope) {
  // GET on this path answers 401 without a token. This request has no token either and still gets
  // 405, so the method is judged before the session.
  auto r = service->request("PATCH", "/api/auth/me", "{}", {});
  EXPECT_EQ(r.status, 405);
  EXPECT_EQ(r.body["success"], false);
  EXPECT_EQ(r.body.value("code", ""), "METHOD_NOT_ALLOWED");
}

TEST_F(HttpTest, HealthNamesTheServiceAndIsProbedAsSuch) {
  auto r = service->get("/api/health");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.body["data"]["service"], "velmoria");
  // A literal, so a new version number has to be entered here too.
  EXPECT_EQ(r.body["data"]["version"], "3.0.6");
  EXPECT_TRUE(service::isOwnServiceAt("127.0.0.1", service->port(), service->dataDir()));
  EXPECT_FALSE(r.body["data"].contains("proof")) << "no challenge, no proof";
}

TEST(StoreOutage, WhileTheDatabaseIsUnreachableApiRoutesSay503) {
  RunningService service;
  if (!service.onPostgres()) GTEST_SKIP() << "the desktop's store is a file of its own process";
  // Has to come before the store is cut off, because signing up writes to it.
  auto account = service.signUp("outage@example.com");
  service.cutOffStore(true);
  // The health route is expected to fail as well: it reports the store's outage and not merely
  // that the process is alive.
  for (const auto& path : {"/api/auth/me", "/api/records?limit=5", "/api/todos", "/api/health"}) {
    auto reply = service.get(path, account.token);
    EXPECT_EQ(reply.status, 503) << path << " " << reply.raw;
    EXPECT_NE(reply.message().find("数据库暂时无法访问"), std::string::npos) << path << " " << reply.raw;
  }
  service.cutOffStore(false);
  // The same service and the same token work again, so neither a restart nor a new login is needed
  // once the store is back.
  EXPECT_EQ(service.get("/api/auth/me", account.token).status, 200);
}

}  // namespace
}  // namespace velmoria::testing
