// The router without a network: matching, session checks and how faults
// turn into envelopes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "http/envelope.h"
#include "http/json.h"
#include "http/json_writer.h"
#include "http/router.h"

namespace velmoria::service::http {
namespace {

// Hands self-made requests straight to Router::dispatch and reads the replies, then tests the
// header parser and the JSON writer on their own. The fixture builds a new router before each
// test, with an authenticator that knows three tokens and small routes that each stand for a rule,
// such as a body limit or a handler that throws. Routes are registered without the /api prefix
// that the requests carry. dispatch writes the caller's credential into the request, so requests
// are kept in variables and can be looked at afterwards.
Request make(std::string method, std::string path, std::string token = "") {
  Request r;
  r.method = std::move(method);
  r.path = std::move(path);
  if (!token.empty()) r.headers.emplace_back("authorization", "Bearer " + token);
  return r;
}

// Throws on text that is not JSON, so a reply without a proper envelope fails the test at once.
nlohmann::json body(const Response& r) { return nlohmann::json::parse(r.body); }

class RouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // "good" leaves the access at its default, a full session, while the other two act for the
    // same user 42 through personal token 7. An empty result means that the token is unknown.
    router.addAuthenticator([](std::string_view token) -> std::optional<Credential> {
      if (token == "good") return Credential{.userId = 42};
      if (token == "reader") return Credential{42, Access::PersonalRead, 7};
      if (token == "writer") return Credential{42, Access::PersonalWrite, 7};
      return std::nullopt;
    });
    // Empty options mean that the caller must be signed in; the open routes below have to say
    // signedIn = false.
    router.get("/items/:id", {}, [](const Request& req) {
      JsonWriter w;
      w.beginObject().field("id", req.param("id")).field("user", req.userId).endObject();
      return okEnvelope(w.text());
    });
    router.post("/items", {}, [](const Request&) { return okEnvelope("1"); });
    router.del("/items/:id", {}, [](const Request&) { return okEnvelope("1"); });
    router.get("/account", {.sessionOnly = true}, [](const Request&) { return okEnvelope("1"); });
    router.get("/open", {.signedIn = false}, [](const Request&) { return okEnvelope("1"); });
    router.post("/small", {.signedIn = false, .maxBody = 10}, [](const Request&) { return okEnvelope("1"); });
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which is no Response.
    router.get("/boom", {.signedIn = false}, [](const Request&) -> Response { throw std::runtime_error("x"); });
    // Nothing is caught here: a missing n or one of the wrong type throws out of the handler. The
    // router has to turn that into 400, while the runtime_error of /boom becomes 500.
    router.post("/typed", {.signedIn = false}, [](const Request& req) {
      auto b = parseObject(req);
      return ok({{"n", b.at("n").get<int>()}});
    });
    // The star takes the rest of the path with its slashes, where :id takes a single segment.
    router.del("/files/*rest", {.signedIn = false}, [](const Request& req) {
      JsonWriter w;
      w.value(req.param("rest"));
      return okEnvelope(w.text());
    });
  }
  Router router;
};

TEST_F(RouterTest, SignedInRoutesSeeTheCallerAndRefuseOthersWith401) {
  auto req = make("GET", "/api/items/7", "good");
  auto ok = router.dispatch(req);
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(body(ok)["data"]["user"], 42);
  EXPECT_EQ(body(ok)["data"]["id"], "7");
  // A request without the header and one with an unknown token are refused alike.
  for (std::string token : {"", "bad"}) {
    auto denied = make("GET", "/api/items/7", token);
    EXPECT_EQ(router.dispatch(denied).status, 401) << token;
  }
}

TEST_F(RouterTest, PersonalTokensReadWithGetAndWriteOnlyWithWritePermission) {
  struct Case {
    std::string method, path, token;
    int status;
  };
  // A known caller without the permission gets 403, not 401. HEAD is served by the route
  // registered for GET and counts as reading. The session-only account route refuses even the
  // token that may write.
  std::vector<Case> cases = {
      {"GET", "/api/items/1", "reader", 200},      {"HEAD", "/api/items/1", "reader", 200},
      {"POST", "/api/items", "reader", 403},       {"DELETE", "/api/items/1", "reader", 403},
      {"POST", "/api/items", "writer", 200},       {"DELETE", "/api/items/1", "writer", 200},
      {"GET", "/api/account", "writer", 403},      {"GET", "/api/account", "good", 200},
      {"POST", "/api/items", "good", 200},
  };
  for (const auto& c : cases) {
    auto req = make(c.method, c.path, c.token);
    auto reply = router.dispatch(req);
    EXPECT_EQ(reply.status, c.status) << c.method << " " << c.path << " as " << c.token;
  }
  // Sent again outside the loop to look at the request itself: after dispatch it holds the access
  // and the id of the token that was used.
  auto req = make("GET", "/api/items/1", "reader");
  router.dispatch(req);
  EXPECT_EQ(req.credential.access, Access::PersonalRead);
  EXPECT_EQ(req.credential.personalTokenId, 7);
}

TEST_F(RouterTest, SegmentsAreDecodedAndATrailingSlashReachesTheSameRoute) {
  // The path has to be split before it is decoded: decoded first, a%2Fb would become two segments
  // and no longer match :id. The slash at the end adds no empty segment.
  auto req = make("GET", "/api/items/a%2Fb/", "good");
  auto r = router.dispatch(req);
  EXPECT_EQ(body(r)["data"]["id"], "a/b");
  auto rest = make("DELETE", "/api/files/x/y%20z");
  EXPECT_EQ(body(router.dispatch(rest))["data"], "x/y z");
}

TEST_F(RouterTest, FaultsBecomeEnvelopesWithACode) {
  // The code is what a page in another language finds its text by.
  struct Case {
    // Not const, since dispatch changes the request; the loop below therefore takes its cases by
    // plain reference.
    Request req;
    int status;
    std::string code;
  };
  // make() sets no body, so three kinds of case are built by lambdas called on the spot. The body
  // for /small has 11 bytes against a limit of 10, and those for /typed hold n as text or not at
  // all.
  std::vector<Case> cases = {
      {make("GET", "/api/nothing"), 404, "ROUTE_NOT_FOUND"},
      {make("POST", "/api/open"), 405, "METHOD_NOT_ALLOWED"},
      {make("GET", "/api/boom"), 500, "INTERNAL_ERROR"},
      {[] { auto r = make("POST", "/api/small"); r.body = std::string(11, 'x'); return r; }(), 413,
       "PAYLOAD_TOO_LARGE"},
      {[] { auto r = make("POST", "/api/typed"); r.body = R"({"n":"seven"})"; return r; }(), 400,
       "INVALID_BODY"},
      {[] { auto r = make("POST", "/api/typed"); r.body = R"({})"; return r; }(), 400, "INVALID_BODY"},
  };
  for (auto& c : cases) {
    auto r = router.dispatch(c.req);
    EXPECT_EQ(r.status, c.status) << c.req.method << " " << c.req.path;
    auto b = body(r);
    EXPECT_EQ(b["success"], false);
    EXPECT_EQ(b["message"], b["error"]);
    // value() gives an empty string when the code is missing, so that case fails as a mismatch
    // without an exception.
    EXPECT_EQ(b.value("code", ""), c.code) << c.req.method << " " << c.req.path;
  }
}

TEST(BearerTokenTest, ReadsOnlyBearerHeaders) {
  EXPECT_EQ(bearerToken("Bearer abc"), "abc");
  // The scheme is matched without regard to case, and blanks around the token are dropped. Another
  // scheme or a missing token gives an empty string, the same as no header.
  EXPECT_EQ(bearerToken("bearer   abc  "), "abc");
  EXPECT_EQ(bearerToken("Basic abc"), "");
  EXPECT_EQ(bearerToken("Bearer "), "");
  EXPECT_EQ(bearerToken(""), "");
}

// Text is scanned eight bytes at a time: a byte that needs escaping must be
// found at every offset within a word, in every word, beside multi-byte text.
TEST(JsonWriterTest, EscapesEveryOffsetOfLongText) {
  // Besides characters that must be escaped there are two that need not be, 0x7f and a three-byte
  // character, which have to pass through whole. The NUL is built with a length because a plain
  // literal would end before it.
  const std::string specials[] = {"\"", "\\", "\n", std::string(1, '\0'), "\x1f", "\x7f", "\xe5\xb7\xa5"};
  for (const auto& special : specials) {
    // Offsets 0 to 39 put the character at every place in five words of eight bytes. It stands
    // once more at the end of the text, where the last word may be incomplete.
    for (std::size_t at = 0; at < 40; ++at) {
      std::string text = std::string(at, 'a') + special + "读书笔记 and more text " + special;
      std::string out;
      appendJsonString(out, text);
      // The parser refuses raw control characters inside a string, so a missed escape fails here
      // and a wrong one in the comparison.
      auto parsed = nlohmann::json::parse(out);
      ASSERT_EQ(parsed.get<std::string>(), text) << "offset " << at;
    }
  }
}

TEST(JsonWriterTest, EnvelopeWriterHandsOverTheSameReply) {
  // The writer is moved into okEnvelope and must not be used after that. The replies are compared
  // as parsed values, so spacing and the order of keys do not matter.
  auto w = JsonWriter::forEnvelope();
  w.beginObject().field("records", "x").endObject();
  auto reply = okEnvelope(std::move(w), 201);
  EXPECT_EQ(reply.status, 201);
  EXPECT_EQ(nlohmann::json::parse(reply.body),
            nlohmann::json::parse(R"({"success":true,"data":{"records":"x"}})"));
}

TEST(JsonWriterTest, EscapesWhatJsonNeedsAndKeepsUnicode) {
  JsonWriter w;
  // The control text is given with its length of 6 bytes, the last being 0x01. Since 1.5 is exact
  // in binary, it can be compared for equality after the round trip.
  w.beginObject()
      .field("q", "say \"hi\"\\")
      .field("ctl", std::string("a\nb\tc\x01", 6))
      .field("zh", "工作/项目A")
      .field("n", static_cast<std::int64_t>(-12))
      .field("f", 1.5)
      .key("none").null()
      .key("list").beginArray().value(true).value(false).endArray()
      .endObject();
  auto parsed = nlohmann::json::parse(w.text());
  EXPECT_EQ(parsed["q"], "say \"hi\"\\");
  EXPECT_EQ(parsed["ctl"], std::string("a\nb\tc\x01", 6));
  EXPECT_EQ(parsed["zh"], "工作/项目A");
  EXPECT_EQ(parsed["n"], -12);
  EXPECT_EQ(parsed["f"], 1.5);
  EXPECT_TRUE(parsed["none"].is_null());
  EXPECT_EQ(parsed["list"], nlohmann::json::array({true, false}));
}

}  // namespace
}  // namespace velmoria::service::http
