/*
 * Tables of addresses pin down two rules: what happens to a navigation in the main window, and
 * which addresses a document window may load. A main-window navigation proceeds, is cancelled in
 * favour of a local page, or is cancelled and handed to the system browser, so the tests check the
 * cancel flag together with the target. Document windows get a plain yes or no.
 */
#include "navigation_rule.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace velmoria::shell {
namespace {

struct NavigationCase {
  const char* address;
  const char* redirectTo;  // nullptr: the navigation proceeds unchanged
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NavigationCase; without it a failing case would be shown as the raw bytes of two pointers.
void PrintTo(const NavigationCase& c, std::ostream* os) {
  *os << c.address;
}

// The plain TEST below can use the same suite name because the cases here are registered under the
// prefix EdgeCases/.
class MainWindowNavigation : public testing::TestWithParam<NavigationCase> {};

TEST_P(MainWindowNavigation, KeepsSignInReturnPagesInsideTheApplication) {
  const NavigationCase& c = GetParam();
  NavigationDecision decision =
      decideMainWindowNavigation(c.address, "velmoria.example", "http://velmoria.localhost");
  if (c.redirectTo) {
    EXPECT_TRUE(decision.cancel);
    EXPECT_EQ(decision.redirectTo, c.redirectTo);
  } else {
    EXPECT_FALSE(decision.cancel);
    EXPECT_EQ(decision.redirectTo, "");
  }
}

// Neighbouring rows mostly differ in one part, to show what it decides. /login?from=wechat&token=T
// moves to the local origin while /login?x=from stays, because a parameter's name counts and not
// its value; for temp_token the bare name is enough. Names are decoded for matching only: %66rom
// matches as from, yet the target still says %66rom. The host ignores case; the path does not and
// has to match whole, so /Login and /settings/ are left alone.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, MainWindowNavigation,
    testing::Values(
        NavigationCase{"https://velmoria.example/settings?bind_error=expired",
                       "http://velmoria.localhost/settings?bind_error=expired"},
        NavigationCase{"https://velmoria.example/settings?bind_success=1&x=2",
                       "http://velmoria.localhost/settings?bind_success=1&x=2"},
        NavigationCase{"http://velmoria.example/settings?bind_error=expired", nullptr},
        NavigationCase{"https://other.example/settings?bind_error=expired", nullptr},
        NavigationCase{"https://velmoria.example.attacker.test/login?from=x", nullptr},
        NavigationCase{"https://velmoria.example/wechat-bind", nullptr},
        NavigationCase{"https://velmoria.example/wechat-bind?temp=1", nullptr},
        NavigationCase{"https://velmoria.example/wechat-bind?temp_token=",
                       "http://velmoria.localhost/wechat-bind?temp_token="},
        NavigationCase{"https://velmoria.example/wechat-bind?temp_token",
                       "http://velmoria.localhost/wechat-bind?temp_token"},
        NavigationCase{"https://velmoria.example/login?from=wechat&token=T",
                       "http://velmoria.localhost/login?from=wechat&token=T"},
        NavigationCase{"https://velmoria.example/login?error=denied",
                       "http://velmoria.localhost/login?error=denied"},
        NavigationCase{"https://velmoria.example/login", nullptr},
        NavigationCase{"https://velmoria.example/login?", nullptr},
        NavigationCase{"https://velmoria.example/login?x=1", nullptr},
        NavigationCase{"https://velmoria.example/login?x=from", nullptr},
        // The port is not compared; the fragment is dropped; the query stays as written.
        NavigationCase{"https://velmoria.example:8443/login?from=a",
                       "http://velmoria.localhost/login?from=a"},
        NavigationCase{"https://velmoria.example/login?from=a#top",
                       "http://velmoria.localhost/login?from=a"},
        NavigationCase{"https://velmoria.example/login?%66rom=a&b=%20",
                       "http://velmoria.localhost/login?%66rom=a&b=%20"},
        NavigationCase{"https://velmoria.example/login?a=1&&from=",
                       "http://velmoria.localhost/login?a=1&&from="},
        NavigationCase{"https://velmoria.example/login?fro+m=a", nullptr},
        NavigationCase{"https://user:pw@velmoria.example/login?from=a",
                       "http://velmoria.localhost/login?from=a"},
        NavigationCase{"HTTPS://Velmoria.Example/login?from=a",
                       "http://velmoria.localhost/login?from=a"},
        NavigationCase{"https://velmoria.example/Login?from=a", nullptr},
        NavigationCase{"https://velmoria.example/settings/?bind_error=x", nullptr},
        NavigationCase{"https://velmoria.example/wechat-bind/x?temp_token=1", nullptr},
        NavigationCase{"about:blank", nullptr}, NavigationCase{"not an address", nullptr}));

// Mailed links lead to the pages the local service serves: the system browser
// opens them, while the app's own calls to the service's API and files proceed.
TEST(MainWindowNavigation, PagesOfTheLocalServiceOpenInTheSystemBrowser) {
  struct Case {
    const char* address;
    bool external;
  };
  for (const auto& c : {Case{"http://127.0.0.1:3000/verify-email?token=abc", true},
                        Case{"http://127.0.0.1:3000/reset-password?token=abc", true},
                        Case{"http://127.0.0.1:3000/", true},
                        Case{"http://127.0.0.1:3000/api/auth/me", false},
                        Case{"http://127.0.0.1:3000/uploads/images/a.png", false},
                        Case{"http://127.0.0.1:3001/verify-email?token=abc", false},
                        Case{"https://127.0.0.1:3000/verify-email?token=abc", false},
                        Case{"http://velmoria.localhost/verify-email?token=abc", false}}) {
    SCOPED_TRACE(c.address);
    // The fourth argument, left out in the table above, is the local service's origin. Scheme and
    // port both count: port 3001, or https on port 3000, proceeds, and so do the /api/ and
    // /uploads/ paths on the matching origin.
    auto decision = decideMainWindowNavigation(c.address, "velmoria.example",
                                               "http://velmoria.localhost", "http://127.0.0.1:3000");
    EXPECT_EQ(decision.cancel, c.external);
    EXPECT_EQ(decision.openExternally, c.external ? c.address : "");
    EXPECT_EQ(decision.redirectTo, "");
  }
}

TEST(DocumentWindowNavigation, LoadsOnlyLocalPages) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"http://velmoria.localhost/desktop-print.html", true},
      {"http://localhost:5173/desktop-print.html", true},
      {"https://localhost/x", true},
      {"https://velmoria.example/", false},
      {"http://velmoria.localhost.evil.example/", false},
      {"http://velmoria.localhost@evil.example/", false},
      {"file://localhost/etc/passwd", false},
      {"data:text/html,<p>x</p>", false},
      {"about:blank", false},
      {"javascript:alert(1)", false},
  };
  for (const auto& [address, allowed] : cases)
    EXPECT_EQ(documentWindowMayLoad(address, "velmoria.localhost"), allowed) << address;
}

}  // namespace
}  // namespace velmoria::shell
