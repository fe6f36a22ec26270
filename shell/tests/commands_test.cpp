#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "app_identity.h"
#include "commands/shell_commands.h"

namespace velmoria::shell {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Stands in for the window system: it notes each request in order and reports success at once. A
// failure seen in a test therefore comes from the commands or the registry, and an empty record
// shows that a call was stopped before it got here.
class RecordingDesktop : public Desktop {
 public:
  CommandResult showMainWindow() override {
    ++shows;
    return CommandResult::success();
  }
  CommandResult openExternal(std::string_view address) override {
    opened.emplace_back(address);
    return CommandResult::success();
  }
  // Completes before returning, which the fixture's call() relies on to have its result.
  void toggleWidget(DesktopDone done) override {
    ++toggles;
    done(CommandResult::success());
  }
  void resizeWidget(bool collapsed, DesktopDone done) override {
    resizes.push_back(collapsed);
    done(CommandResult::success());
  }
  void sendToMainWindow(std::string_view event, const nlohmann::json& payload) override {
    sent.emplace_back(std::string(event), payload);
  }
  CommandResult openDocumentWindow(std::string_view html, bool autoPrint) override {
    documents.emplace_back(std::string(html), autoPrint);
    // The size is read after the entry was added, so the first window is "desktop-document-1".
    return CommandResult::success("desktop-document-" + std::to_string(documents.size()));
  }
  CommandResult printDocument(std::string_view label) override {
    printed.emplace_back(label);
    return CommandResult::success();
  }
  CommandResult closeDocument(std::string_view label) override {
    closed.emplace_back(label);
    return CommandResult::success();
  }
  std::vector<std::pair<std::string, bool>> documents;
  std::vector<std::string> printed;
  std::vector<std::string> closed;
  int shows = 0;
  int toggles = 0;
  std::vector<bool> resizes;
  std::vector<std::string> opened;
  std::vector<std::pair<std::string, json>> sent;
};

// Gives each test fresh links, permits, recorder and registry, and an empty folder that is removed
// afterwards.
class ShellCommandsTest : public testing::Test {
 protected:
  ShellCommandsTest()
      : registry_(std::string(kAssetOrigin), AccessTable::standard(kAssetOrigin, kServiceHost)) {
    registerShellCommands(registry_, links_, desktop_, permits_);
    // The process id and the test's name keep tests that run in parallel processes out of each
    // other's folder.
    folder_ =
        fs::temp_directory_path() / ("velmoria-commands-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was cut short may have left a folder of this name, and some tests count the
    // entries in it.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  ~ShellCommandsTest() override { fs::remove_all(folder_); }

  // Calls as the top frame of the asset origin, so the window label is the only thing about the
  // caller that varies. Without `args` a JSON null is sent, which the registry treats as an empty
  // object.
  CommandResult call(std::string_view label, std::string_view name, const json& args = {}) {
    CommandResult result;
    registry_.dispatch(Caller{std::string(label), std::string(kAssetOrigin), true}, name, args,
                       [&](CommandResult r) { result = std::move(r); });
    return result;
  }

  // Reads raw bytes: binary mode and stream buffer iterators neither translate nor skip anything.
  // A file that cannot be opened gives empty text, the same as an empty file.
  static std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // The handlers in registry_ work on these three objects. Members are destroyed in reverse order,
  // so declaring them first keeps them alive until the registry is gone.
  TodoLinks links_;
  SavePermits permits_;
  RecordingDesktop desktop_;
  CommandRegistry registry_;
  fs::path folder_;
};

TEST_F(ShellCommandsTest, TodoRouteCommandsAnswerOnlyTheMainWindow) {
  // "mainx" and "Main" show that the label is compared exactly, neither by prefix nor without
  // regard to case.
  for (const char* label : {"widget", "desktop-document-1", "mainx", "Main"}) {
    EXPECT_EQ(call(label, "pending_todo_route").error, "main window required") << label;
    EXPECT_EQ(call(label, "acknowledge_todo_route", {{"requestId", 1}}).error,
              "main window required")
        << label;
  }
  CommandResult pending = call("main", "pending_todo_route");
  EXPECT_TRUE(pending.ok);
  EXPECT_TRUE(pending.value.is_null());
}

TEST_F(ShellCommandsTest, PendingTodoRouteAnswersTheLinkWithoutTakingIt) {
  // Writes the slot directly instead of through offer(), so the test picks the request number
  // itself.
  links_.update([](auto& slot) { slot = TodoLink{9, "/todo"}; });
  EXPECT_EQ(call("main", "pending_todo_route").value, json({{"requestId", 9}, {"path", "/todo"}}));
  // The second call finds the same link, so reading did not empty the slot; only an
  // acknowledgement does.
  EXPECT_EQ(call("main", "pending_todo_route").value["requestId"], 9);
}

TEST_F(ShellCommandsTest, AcknowledgingItsNumberEmptiesTheSlotAndSaysSo) {
  links_.update([](auto& slot) { slot = TodoLink{9, "/todo"}; });
  testing::internal::CaptureStderr();
  // A number that does not match is no error: the page may be confirming a link that has since
  // been replaced. The slot stays as it is and nothing is logged, which is why stderr is captured
  // separately for each call.
  EXPECT_TRUE(call("main", "acknowledge_todo_route", {{"requestId", 8}}).ok);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  CommandResult result = call("main", "acknowledge_todo_route", {{"requestId", 9}});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[desktop-todo-link] confirmed /todo\n");
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(result.value.is_null());
  EXPECT_TRUE(call("main", "pending_todo_route").value.is_null());
}

TEST_F(ShellCommandsTest, AcknowledgingWithAnEmptySlotAnswersNullAndWritesNothing) {
  testing::internal::CaptureStderr();
  CommandResult result = call("main", "acknowledge_todo_route", {{"requestId", 123456}});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(result.ok);
}

TEST_F(ShellCommandsTest, UnusableSlotIsReportedAsRouteUnavailable) {
  // The exception passes through update(), which marks the slot as unusable on its way out. From
  // then on both commands must answer with an error instead of a link that may be half changed.
  EXPECT_ANY_THROW(links_.update([](auto&) { throw std::runtime_error("x"); }));
  EXPECT_EQ(call("main", "pending_todo_route").error, "route unavailable");
  EXPECT_EQ(call("main", "acknowledge_todo_route", {{"requestId", 1}}).error, "route unavailable");
}

TEST_F(ShellCommandsTest, SaveFileWritesExactlyTheGivenBytes) {
  struct Case {
    const char* name;
    std::vector<int> bytes;
  };
  // The values are those that a text path would spoil: 0 ends a C string, 10 and 13 suffer from
  // newline translation, and 128 and above from re-encoding. An empty list must still create a
  // file, and the leading byte order mark of the CSV must survive.
  const std::vector<Case> cases = {
      {"all-values.bin", {0, 1, 10, 13, 127, 128, 200, 255}},
      {"empty.txt", {}},
      {"text.csv", {0xEF, 0xBB, 0xBF, 'a', ',', 'b', '\n'}},
  };
  for (const Case& c : cases) {
    fs::path target = folder_ / c.name;
    // Each write uses up its permit, so each target needs its own.
    permits_.grant(target.string());
    CommandResult result =
        call("main", "save_file", {{"path", target.string()}, {"bytes", c.bytes}});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.value.is_null());
    std::string expected(c.bytes.begin(), c.bytes.end());
    // Needed for the empty case, where contentOf would give the same text for a missing file.
    EXPECT_TRUE(fs::exists(target)) << c.name;
    EXPECT_EQ(contentOf(target), expected) << c.name;
  }
}

TEST_F(ShellCommandsTest, SaveFileReplacesTheWholeContentAndLeavesNoTemporaryFile) {
  fs::path target = folder_ / "report.md";
  // The temporary stream closes at the end of this statement, so the old content is on disk before
  // the save. It is longer than the new one, so a save that overwrote without truncating would
  // leave a tail behind.
  std::ofstream(target) << "a much longer previous content";
  ::chmod(target.c_str(), 0640);
  permits_.grant(target.string());
  ASSERT_TRUE(call("main", "save_file", {{"path", target.string()}, {"bytes", {104, 105}}}).ok);
  EXPECT_EQ(contentOf(target), "hi");
  // The replaced file keeps its mode 0640; a newly created file put in its place would otherwise
  // carry default permissions.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Only the report itself may remain in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(ShellCommandsTest, SaveFileIntoAMissingFolderFailsWithTheSystemText) {
  fs::path target = folder_ / "missing" / "file.txt";
  // With the permit granted, the failure comes from the file system and not from the permit check.
  permits_.grant(target.string());
  CommandResult result = call("main", "save_file", {{"path", target.string()}, {"bytes", {1}}});
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "No such file or directory");
  // Saving must not create missing parent folders.
  EXPECT_FALSE(fs::exists(folder_ / "missing"));
}

TEST_F(ShellCommandsTest, SaveFileOverAFolderFailsAndKeepsTheFolder) {
  fs::create_directories(folder_ / "dir");
  permits_.grant((folder_ / "dir").string());
  CommandResult result =
      call("main", "save_file", {{"path", (folder_ / "dir").string()}, {"bytes", {1}}});
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "Is a directory");
  EXPECT_TRUE(fs::is_directory(folder_ / "dir"));
  // The one entry is "dir" itself, so the failed save cleaned up after itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(ShellCommandsTest, SaveFileWritesOnlyToAPathChosenInTheSaveDialogAndOnlyOnce) {
  fs::path chosen = folder_ / "chosen.csv";
  fs::path other = folder_ / "other.csv";
  permits_.grant(chosen.string());
  // A refused path does not touch the permit for `chosen`, which the next save still uses. That
  // save consumes it, so the third call is refused although it names the same path, and the
  // content stays at the first byte.
  EXPECT_EQ(call("main", "save_file", {{"path", other.string()}, {"bytes", {1}}}).error,
            kPathNotChosen);
  EXPECT_FALSE(fs::exists(other));
  EXPECT_TRUE(call("main", "save_file", {{"path", chosen.string()}, {"bytes", {1}}}).ok);
  EXPECT_EQ(call("main", "save_file", {{"path", chosen.string()}, {"bytes", {2}}}).error,
            kPathNotChosen);
  EXPECT_EQ(contentOf(chosen), "\x01");
}

TEST_F(ShellCommandsTest, SaveFileIsOnlyForTheMainWindow) {
  fs::path target = folder_ / "x.txt";
  // The path is permitted, so the label alone causes the refusal.
  permits_.grant(target.string());
  for (const char* label : {"widget", "desktop-document-2"}) {
    CommandResult result = call(label, "save_file", {{"path", target.string()}, {"bytes", {1}}});
    EXPECT_EQ(result.error, "main window required") << label;
  }
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(ShellCommandsTest, DocumentCommandsAnswerOnlyTheirOwnWindows) {
  EXPECT_EQ(call("main", "open_document_window", {{"html", "<p>x</p>"}, {"autoPrint", true}}).value,
            "desktop-document-1");
  // A document window may not open further document windows either.
  for (const char* label : {"widget", "desktop-document-1"})
    EXPECT_EQ(call(label, "open_document_window", {{"html", ""}, {"autoPrint", false}}).error,
              "main window required")
        << label;
  EXPECT_EQ(call("main", "open_document_window", {{"html", "<p>x</p>"}}).error,
            "invalid args `autoPrint` for command `open_document_window`: missing required key");
  // Exactly one entry: neither the refused callers nor the call without `autoPrint` reached the
  // window system.
  EXPECT_EQ(desktop_.documents, (std::vector<std::pair<std::string, bool>>{{"<p>x</p>", true}}));

  struct Case {
    const char* label;
    bool document;
  };
  // "desktop-document" lacks the final hyphen and is refused, while the bare prefix with it counts
  // as a document window.
  for (const Case& c : std::vector<Case>{{"main", false},
                                         {"widget", false},
                                         {"desktop-document", false},
                                         {"desktop-document-", true},
                                         {"desktop-document-7", true}}) {
    CommandResult printed = call(c.label, "print_document");
    CommandResult closed = call(c.label, "close_document");
    EXPECT_EQ(printed.ok, c.document) << c.label;
    EXPECT_EQ(closed.ok, c.document) << c.label;
    if (!c.document) {
      EXPECT_EQ(printed.error, "Invalid print window") << c.label;
      EXPECT_EQ(closed.error, "Invalid document window") << c.label;
    }
  }
  EXPECT_EQ(desktop_.printed, (std::vector<std::string>{"desktop-document-", "desktop-document-7"}));
  // Neither command takes a label as argument; the window acted on is the caller's own, so a
  // document can print or close only itself.
  EXPECT_EQ(desktop_.closed, desktop_.printed);
}

TEST_F(ShellCommandsTest, ShowMainWindowGoesToTheWindowSystem) {
  EXPECT_TRUE(call("widget", "show_main_window").ok);
  EXPECT_EQ(desktop_.shows, 1);
}

TEST_F(ShellCommandsTest, ShowMainWindowWithATodoHandsItsRouteToTheMainWindow) {
  ASSERT_TRUE(call("widget", "show_main_window", {{"todoId", 42}, {"date", "2026-05-03"}}).ok);
  ASSERT_TRUE(call("widget", "show_main_window", {{"todoId", 7}}).ok);
  EXPECT_EQ(desktop_.shows, 2);
  // The date comes before the highlight in the query and is left out when none was given. The
  // request numbers count up from 1 with each link offered.
  const json first = {{"requestId", 1}, {"path", "/todo?date=2026-05-03&highlight=42"}};
  const json second = {{"requestId", 2}, {"path", "/todo?highlight=7"}};
  // Stops the test here if an event is absent, since the next lines index into the list.
  ASSERT_EQ(desktop_.sent.size(), 2u);
  EXPECT_EQ(desktop_.sent[0], std::pair(std::string("desktop-todo-route"), first));
  EXPECT_EQ(desktop_.sent[1], std::pair(std::string("desktop-todo-route"), second));
  // The newer link replaces the older one and waits for the main window.
  EXPECT_EQ(call("main", "pending_todo_route").value, second);
}

TEST_F(ShellCommandsTest, ShowMainWindowRefusesATodoItCannotRouteAndShowsNothing) {
  struct Case {
    const char* name;
    json args;
    const char* problem;
  };
  const std::vector<Case> cases = {
      {"date without todo", {{"date", "2026-05-03"}}, "`todoId` for command `show_main_window`"},
      {"text id", {{"todoId", "42"}}, "`todoId`"},
      {"zero id", {{"todoId", 0}}, "`todoId`"},
      {"id past 2^53", {{"todoId", 9007199254740992ULL}}, "`todoId`"},
      {"route in the date", {{"todoId", 1}, {"date", "2026-05-03&view=x"}}, "`date`"},
      {"not a day", {{"todoId", 1}, {"date", "2026-13-01"}}, "`date`"},
  };
  for (const Case& c : cases) {
    CommandResult result = call("widget", "show_main_window", c.args);
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_NE(result.error.find(c.problem), std::string::npos) << c.name << ": " << result.error;
  }
  // The arguments are checked before anything happens: no window is shown, no event is sent, and
  // the slot stays empty.
  EXPECT_EQ(desktop_.shows, 0);
  EXPECT_TRUE(desktop_.sent.empty());
  EXPECT_EQ(call("main", "pending_todo_route").value, nullptr);
}

TEST_F(ShellCommandsTest, WidgetCommandsReachTheWindowSystemOnlyWithTheirArguments) {
  EXPECT_TRUE(call("main", "toggle_widget").ok);
  EXPECT_TRUE(call("widget", "resize_widget", {{"collapsed", true}}).ok);
  EXPECT_TRUE(call("widget", "resize_widget", {{"collapsed", false}}).ok);
  CommandResult missing = call("widget", "resize_widget");
  EXPECT_EQ(missing.error,
            "invalid args `collapsed` for command `resize_widget`: missing required key");
  // A number is not taken for a boolean, not even 1.
  EXPECT_FALSE(call("widget", "resize_widget", {{"collapsed", 1}}).ok);
  EXPECT_EQ(desktop_.toggles, 1);
  // Only the two valid calls are recorded, in their order.
  EXPECT_EQ(desktop_.resizes, (std::vector<bool>{true, false}));
}

TEST_F(ShellCommandsTest, OpenerOpensOnlyLinkSchemes) {
  EXPECT_TRUE(call("main", "opener:open_url", {{"url", "https://velmoria.example/"}}).ok);
  EXPECT_FALSE(call("main", "opener:open_url", {{"url", "file:///etc/passwd"}}).ok);
  // The refused address never reached the window system, which would have recorded it.
  EXPECT_EQ(desktop_.opened, std::vector<std::string>{"https://velmoria.example/"});
}

// A path goes to the page inside JSON, which must be valid UTF-8. pathForPage gives the path back
// unchanged or nothing at all; replacing bad bytes would name a different file from the one the
// user chose.
TEST(PathForPage, NamesThatCannotTravelAsTextAreRefusedNotPassedOn) {
  struct Case {
    std::string name;
    std::string path;
    bool usable;
  };
  // Valid multi-byte text passes. The refused names each break UTF-8 in another way: a lone lead
  // byte, a sequence cut short, a longer encoding than needed, a surrogate, and a code point
  // beyond the Unicode range.
  for (const auto& c : std::vector<Case>{
           {"plain", "/home/u/export.csv", true},
           {"Chinese and emoji", "/home/u/\xE6\xA0\x97\xE8\x88\x9F \xF0\x9F\x93\x85.pdf", true},
           {"Latin-1 byte", "/home/u/caf\xE9.csv", false},
           {"cut-off sequence", "/home/u/\xE6\xA0", false},
           {"overlong slash", "/home/u/\xC0\xAF.csv", false},
           {"surrogate", "/home/u/\xED\xA0\x80.csv", false},
           {"past U+10FFFF", "/home/u/\xF4\x90\x80\x80.csv", false},
       }) {
    auto out = pathForPage(c.path);
    EXPECT_EQ(out.has_value(), c.usable) << c.name;
    if (out) {
      EXPECT_EQ(*out, c.path) << c.name;
      // By default dump() throws on text that is not valid UTF-8, so this confirms that an
      // accepted path can really be sent.
      EXPECT_NO_THROW(json(*out).dump()) << c.name;
    }
  }
}

}  // namespace
}  // namespace velmoria::shell
