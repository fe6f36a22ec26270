// What the asset origin's replies allow: scripts of its own only, never a
// frame, and connections to a local service only when the shell verified it.
#include "asset_headers.h"

#include <gtest/gtest.h>

#include <map>

#include "page_scripts.h"

namespace velmoria::shell {
namespace {

// Returns the directive with its name and sources, up to the next semicolon, or empty text when
// the name is not found. The space added to the name keeps "script-src" from matching
// "script-src-elem". For a last directive without a semicolon the count is npos - at, still more
// than what is left, so substr runs to the end.
std::string directive(const std::string& policy, const std::string& name) {
  auto at = policy.find(name + " ");
  if (at == std::string::npos) return {};
  return policy.substr(at, policy.find(';', at) - at);
}

TEST(AssetHeaders, PagesReachOnlyAVerifiedLocalServiceAndRunOnlyTheirOwnScripts) {
  const std::vector<std::pair<std::string, bool>> cases = {{"http://127.0.0.1:3000", true},
                                                           {"", false}};
  for (const auto& [origin, reachable] : cases) {
    std::map<std::string, std::string> headers;
    for (const auto& [name, value] : assetSecurityHeaders(origin))
      headers[name] = value;
    const auto& policy = headers["Content-Security-Policy"];
    EXPECT_EQ(directive(policy, "script-src"), "script-src 'self'");
    EXPECT_EQ(directive(policy, "frame-ancestors"), "frame-ancestors 'none'");
    EXPECT_EQ(directive(policy, "object-src"), "object-src 'none'");
    EXPECT_EQ(directive(policy, "base-uri"), "base-uri 'none'");
    // An empty origin means no verified service, and then connect-src must not mention the
    // loopback address.
    EXPECT_EQ(directive(policy, "connect-src").find("127.0.0.1") != std::string::npos, reachable)
        << policy;
    EXPECT_EQ(headers["X-Frame-Options"], "DENY");
    EXPECT_EQ(headers["Referrer-Policy"], "no-referrer");
    EXPECT_EQ(headers["X-Content-Type-Options"], "nosniff");
  }
}

TEST(LocalServiceScript, NamesTheVerifiedOriginOrNoneWithTheReason) {
  struct Case {
    LocalServiceProblem problem;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {LocalServiceProblem::None, R"({"detail":"","origin":"http://127.0.0.1:3000","problem":""})"},
      {LocalServiceProblem::PortTaken,
       R"({"detail":"端口 3000 已被占用","origin":null,"problem":"port-taken"})"},
      {LocalServiceProblem::Failed, R"({"detail":"端口 3000 已被占用","origin":null,"problem":"failed"})"},
      {LocalServiceProblem::NotStarted,
       R"({"detail":"端口 3000 已被占用","origin":null,"problem":"not-started"})"},
  };
  for (const auto& c : cases) {
    // The origin is passed in each case, so a null origin in the expected text shows that the
    // problem alone withholds it.
    auto script = localServiceScript("http://127.0.0.1:3000", c.problem,
                                     c.problem == LocalServiceProblem::None ? "" : "端口 3000 已被占用");
    // Compared as text, so the key order and the unescaped Chinese are part of the expectation.
    EXPECT_NE(script.find("Object.freeze(" + c.expected + ")"), std::string::npos) << script;
    // Freezing protects only the object's contents; these flags keep the property itself from
    // being reassigned or redefined.
    EXPECT_NE(script.find("writable: false, configurable: false"), std::string::npos);
  }
}

}  // namespace
}  // namespace velmoria::shell
