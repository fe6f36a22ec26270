/*
 * Checks how a CommandRegistry answers a page's call: which callers it accepts, which arguments
 * pass, and what the failure text says. The fixture registers two commands and one facility
 * operation whose handlers count their runs, so a test can tell a refusal before the handler from
 * a failure inside it. Calls go through call(), which needs the completion to arrive before
 * dispatch returns. The AccessTable tests at the end ask the table directly, without a registry,
 * which operations and addresses a window may use.
 */
#include "command_registry.h"

#include <gtest/gtest.h>

#include "app_identity.h"

namespace velmoria::shell {
namespace {

using nlohmann::json;

class CommandRegistryTest : public testing::Test {
 protected:
  CommandRegistryTest()
      : registry_(std::string(kAssetOrigin),
                  AccessTable::standard(kAssetOrigin, "velmoria.example")) {
    registry_.add("echo", {{"text", ArgKind::Text}, {"flag", ArgKind::Boolean}},
                  [this](const CommandCall& call) {
                    ++handlerRuns_;
                    return CommandResult::success(call.args.at("text"));
                  });
    // Together with "echo" this covers the four argument kinds used here: text, boolean, unsigned
    // integer and bytes.
    registry_.add("take", {{"requestId", ArgKind::UnsignedInteger}, {"bytes", ArgKind::Bytes}},
                  [this](const CommandCall&) {
                    ++handlerRuns_;
                    return CommandResult::success();
                  });
    // A facility operation is called as "opener:open_url". The last parameter names the argument
    // whose address is judged by the access table before the handler runs.
    registry_.addFacility(
        "opener", "open_url", {{"url", ArgKind::Text}},
        [this](const CommandCall&, Completion done) {
          ++handlerRuns_;
          done(CommandResult::success());
        },
        "url");
  }

  // Dispatches and returns the answer. The completion writes to locals of this function, so it
  // must run before dispatch returns; a handler that completes later would write to variables that
  // are gone. Counting the completions catches both a call left unanswered and one answered twice.
  CommandResult call(const Caller& caller, std::string_view name, const json& args) {
    CommandResult result;
    int completions = 0;
    registry_.dispatch(caller, name, args, [&](CommandResult r) {
      result = std::move(r);
      ++completions;
    });
    EXPECT_EQ(completions, 1);
    return result;
  }

  // The caller that is accepted: main window, asset origin, top frame. Tests of refusals change
  // one of these at a time.
  const Caller main_{"main", "http://velmoria.localhost", true};
  CommandRegistry registry_;
  int handlerRuns_ = 0;
};

TEST_F(CommandRegistryTest, RunsACommandWithValidArguments) {
  CommandResult result = call(main_, "echo", {{"text", "hi"}, {"flag", false}});
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.value, "hi");
}

TEST_F(CommandRegistryTest, ArgumentErrorsNameCommandAndKeyAndStopBeforeTheHandler) {
  struct Case {
    const char* command;
    json args;
    const char* error;
  };
  // The JSON library reads a braced list as an object only when each element is a pair starting
  // with text, so {1, 256} stays an array while the outer braces become an object. A null `flag`
  // is present but of the wrong type, hence "expected a boolean" and not "missing required key".
  // 256 and -1 lie just outside the byte range.
  const std::vector<Case> cases = {
      {"echo", {{"flag", true}}, "invalid args `text` for command `echo`: missing required key"},
      {"echo",
       {{"text", 5}, {"flag", true}},
       "invalid args `text` for command `echo`: expected a string"},
      {"echo",
       {{"text", "x"}, {"flag", "true"}},
       "invalid args `flag` for command `echo`: expected a boolean"},
      {"echo",
       {{"text", "x"}, {"flag", nullptr}},
       "invalid args `flag` for command `echo`: expected a boolean"},
      {"take",
       {{"requestId", -1}, {"bytes", json::array()}},
       "invalid args `requestId` for command `take`: expected an unsigned integer"},
      {"take",
       {{"requestId", 1.5}, {"bytes", json::array()}},
       "invalid args `requestId` for command `take`: expected an unsigned integer"},
      {"take",
       {{"requestId", "5"}, {"bytes", json::array()}},
       "invalid args `requestId` for command `take`: expected an unsigned integer"},
      {"take",
       {{"requestId", 1}, {"bytes", {1, 256}}},
       "invalid args `bytes` for command `take`: expected an array of integers from 0 to 255"},
      {"take",
       {{"requestId", 1}, {"bytes", {-1}}},
       "invalid args `bytes` for command `take`: expected an array of integers from 0 to 255"},
      {"take",
       {{"requestId", 1}, {"bytes", {1, "2"}}},
       "invalid args `bytes` for command `take`: expected an array of integers from 0 to 255"},
      {"take",
       {{"requestId", 1}, {"bytes", "AAEC"}},
       "invalid args `bytes` for command `take`: expected an array of integers from 0 to 255"},
      {"take", json::array({1, 2}),
       "invalid args for command `take`: expected an object of named arguments"},
  };
  for (const Case& c : cases) {
    CommandResult result = call(main_, c.command, c.args);
    EXPECT_FALSE(result.ok) << c.args.dump();
    EXPECT_EQ(result.error, c.error) << c.args.dump();
  }
  // One count for the whole table: had a single bad call reached its handler, this would not be
  // zero.
  EXPECT_EQ(handlerRuns_, 0);
}

// A null gets past the check for an object of named arguments and fails only at the first missing
// key, so a command without required arguments can be called with none.
TEST_F(CommandRegistryTest, NullArgumentsCountAsAnEmptyObject) {
  CommandResult result = call(main_, "echo", nullptr);
  EXPECT_EQ(result.error, "invalid args `text` for command `echo`: missing required key");
}

// The registry knows only what the fixture added, so a name that registerShellCommands provides is
// still unknown here.
TEST_F(CommandRegistryTest, UnknownCommandIsNamedInTheError) {
  CommandResult result = call(main_, "toggle_widget", json::object());
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "unknown command: toggle_widget");
}

TEST_F(CommandRegistryTest, RefusesPagesOutsideTheAssetOriginAndIframes) {
  // The origin has to match as a whole: the same host with a port is refused, as are the service's
  // own site, an empty origin and the text "null". The last caller has the right origin but is not
  // the top frame.
  const std::vector<Caller> callers = {
      {"main", "https://velmoria.example", true},
      {"main", "http://velmoria.localhost:8080", true},
      {"main", "http://127.0.0.1:3000", true},
      {"main", "", true},
      {"main", "null", true},
      {"main", "http://velmoria.localhost", false},
  };
  for (const Caller& caller : callers) {
    // The arguments are valid, so the refusal can come only from the caller.
    CommandResult result = call(caller, "echo", {{"text", "x"}, {"flag", true}});
    EXPECT_FALSE(result.ok) << caller.origin;
    EXPECT_NE(result.error.find("command echo refused"), std::string::npos) << result.error;
  }
  EXPECT_EQ(handlerRuns_, 0);
}

TEST_F(CommandRegistryTest, FacilityOperationsFollowTheAccessTable) {
  struct Case {
    Caller caller;
    const char* url;
    bool allowed;
  };
  // The opener is judged by scheme, in any letter case, and not by host, so example.com is allowed
  // over http. Document windows are granted by their label prefix, whereas "popup" matches no
  // grant and is refused even for an address that other windows may open.
  const std::vector<Case> cases = {
      {main_, "https://velmoria.example/help", true},
      {main_, "mailto:someone@example.com", true},
      {main_, "TEL:+123", true},
      {main_, "http://example.com/", true},
      {main_, "ftp://example.com/file", false},
      {main_, "file:///etc/passwd", false},
      {main_, "javascript:alert(1)", false},
      {{"widget", "http://velmoria.localhost", true}, "https://a.test/", true},
      {{"desktop-document-3", "http://velmoria.localhost", true}, "https://a.test/", true},
      {{"popup", "http://velmoria.localhost", true}, "https://a.test/", false},
  };
  for (const Case& c : cases) {
    CommandResult result = call(c.caller, "opener:open_url", {{"url", c.url}});
    EXPECT_EQ(result.ok, c.allowed) << c.caller.windowLabel << " " << c.url << " " << result.error;
  }
}

TEST(AccessTable, AFetchReachesOnlyTheServiceHostHoweverItsAddressIsWritten) {
  AccessTable table = AccessTable::standard("http://velmoria.localhost", "velmoria.example");
  const Caller main{"main", "http://velmoria.localhost", true};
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
  for (const auto& [address, allowed] : addresses)
    EXPECT_EQ(table.allows(main, "http", "fetch", address), allowed) << address;
}

TEST(AccessTable, GrantsOnlyListedOperationsToListedWindowsOfTheAssetOrigin) {
  AccessTable table = AccessTable::standard("http://velmoria.localhost", "velmoria.example");
  const Caller main{"main", "http://velmoria.localhost", true};
  EXPECT_TRUE(table.allows(main, "dialog", "save"));
  EXPECT_TRUE(table.allows(main, "window", "set_title"));
  // Grants are per operation: set_title is allowed, but that opens nothing else of the window
  // facility.
  EXPECT_FALSE(table.allows(main, "window", "set_size"));
  EXPECT_FALSE(table.allows(main, "shell", "execute"));
  EXPECT_TRUE(table.allows(main, "http", "fetch", "https://velmoria.example/download/r.json"));
  EXPECT_FALSE(table.allows(main, "http", "fetch", "http://velmoria.example/download/r.json"));
  EXPECT_FALSE(table.allows(main, "http", "fetch", "https://evil.test/"));
  // The label alone grants nothing; the same window showing the service's site has lost its
  // access.
  EXPECT_FALSE(table.allows({"main", "https://velmoria.example", true}, "dialog", "save"));
  // The prefix without a number is granted like a numbered document window.
  EXPECT_TRUE(
      table.allows({"desktop-document-", "http://velmoria.localhost", true}, "dialog", "message"));
}

}  // namespace
}  // namespace velmoria::shell
