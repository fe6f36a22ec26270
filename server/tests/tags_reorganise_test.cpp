// Moving, renaming, merging and deleting tags against a real running service:
// every record and todo that carries the tag is rewritten in one transaction,
// a dry run counts the same rows and changes nothing, and other users' data
// is never touched.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/service_fixture.h"
#include "tags/carriers.h"

namespace velmoria::testing {
namespace {

// What one record carries: its hierarchical full paths and plain tags.
struct Carried {
  // Order counts here, because the vectors are compared element by element: 工作/周报 before 工作/总结 is
  // not equal to the reverse. A change must therefore keep the order of the tags it leaves in
  // place.
  std::vector<std::string> fulls;
  std::vector<std::string> tags;
  bool operator==(const Carried&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it when a comparison of records
// fails, so the message shows paths and tags instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Carried& c) {
  out << "{fulls:";
  for (const auto& f : c.fulls) out << " " << f;
  out << "; tags:";
  for (const auto& t : c.tags) out << " " << t;
  return out << "}";
}

struct World {
  // Contents must be unique within an account, since a second record with the same content would
  // silently replace the first in this map.
  std::map<std::string, Carried> records;  // by content
  std::vector<std::string> todoTags;
  std::vector<std::string> library;
  bool operator==(const World&) const = default;
};

// Gives each test two new accounts with known tags on a service shared by the suite. Tests send a
// request through change(), then compare world() and recordsOf() with what they saw before. The
// parameterised suites below derive from it and reuse the same setup.
class TagReorganisation : public ::testing::Test {
 protected:
  // Starting a service is slow, so a suite starts one and deletes it at its end. The derived
  // suites run these functions too, each replacing the pointer that the previous suite reset to
  // null.
  static void SetUpTestSuite() { service_ = new RunningService(); }
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }

  void SetUp() override {
    // The number lives as long as the process, so no email is signed up twice on the shared
    // service. It is raised for the owner and reused for the other user, which gives both accounts
    // of a test the same number.
    static int counter = 0;
    owner_ = service_->signUp("tags-owner-" + std::to_string(++counter) + "@example.com");
    other_ = service_->signUp("tags-other-" + std::to_string(counter) + "@example.com");
    // Four paths are posted but the library ends up with five entries, because adding 工作/项目A also
    // puts its parent 工作 in front. The expected libraries below rely on this.
    for (const auto& path : {"工作/项目A", "工作/周报", "工作/总结", "学习"}) {
      ASSERT_EQ(service_->post("/api/users/tags", {{"tagName", path}}, owner_.token).status, 200);
    }
    // A record holds full paths and, beside them, the plain root tag. r2 has two paths under one
    // root, which lets the merge case produce a duplicate. The hours 1, 2 and 3 keep the time
    // spans apart.
    Json batch = Json::array({record("r1", 1, {"工作/项目A"}, {"工作"}),
                              record("r2", 2, {"工作/周报", "工作/总结"}, {"工作"}),
                              record("r3", 3, {"学习"}, {"学习"})});
    ASSERT_EQ(service_->post("/api/records/batch", batch, owner_.token).status, 201);
    // The other user carries the very path that the cases move, so a rewrite not limited to the
    // owner would show up in their records.
    ASSERT_EQ(service_->post("/api/records/batch", Json::array({record("theirs", 1, {"工作/项目A"}, {"工作"})}),
                             other_.token)
                  .status,
              201);
    auto todo = service_->post("/api/todos", {{"title", "t1"}, {"tags", Json::array({"工作/项目A", "学习"})}}, owner_.token);
    ASSERT_EQ(todo.status, 200) << todo.raw;
    todoId_ = unwrapTodo(todo.body["data"])["id"].get<std::int64_t>();
  }

  // Builds the JSON of a half-hour record starting at the given hour; hour 2 gives 02:00 to 02:30
  // UTC. Paths go in as objects with a "full" member, the form recordsOf() reads back.
  static Json record(const std::string& content, int hour, std::vector<std::string> fulls,
                     std::vector<std::string> tags) {
    char start[40], end[40];
    std::snprintf(start, sizeof start, "2026-04-01T%02d:00:00Z", hour);
    std::snprintf(end, sizeof end, "2026-04-01T%02d:30:00Z", hour);
    Json hierarchical = Json::array();
    for (const auto& f : fulls) hierarchical.push_back({{"full", f}});
    return {{"startTime", start}, {"endTime", end}, {"content", content}, {"tags", tags},
            {"hierarchicalTags", hierarchical}};
  }

  static Json unwrapTodo(const Json& data) { return data.contains("todo") ? data["todo"] : data; }

  static std::map<std::string, Carried> recordsOf(const std::string& token) {
    auto r = service_->get("/api/records?limit=500", token);
    // EXPECT is needed because ASSERT can't be used in a function that returns a value; the body
    // is printed to explain what follows if the read failed.
    EXPECT_EQ(r.status, 200) << r.raw;
    std::map<std::string, Carried> out;
    for (const auto& rec : r.body["data"]["records"]) {
      Carried c;
      for (const auto& h : rec["hierarchicalTags"]) c.fulls.push_back(h["full"]);
      for (const auto& t : rec["tags"]) c.tags.push_back(t);
      out[rec["content"]] = c;
    }
    return out;
  }

  World world() {
    World w;
    w.records = recordsOf(owner_.token);
    auto todo = service_->get("/api/todos/" + std::to_string(todoId_), owner_.token);
    EXPECT_EQ(todo.status, 200) << todo.raw;
    auto todoJson = unwrapTodo(todo.body["data"]);
    for (const auto& t : todoJson["tags"]) w.todoTags.push_back(t);
    // The library is read from the user's settings, independently of the reply to the change, so
    // the test sees what was stored.
    auto me = service_->get("/api/auth/me", owner_.token);
    for (const auto& t : me.body["data"]["user"]["settings"]["customTags"]) w.library.push_back(t);
    return w;
  }

  // Picks the endpoint from the request's shape: a tagName means a deletion, anything else a move.
  // It sends as the owner in both cases.
  Reply change(const Json& request) {
    if (request.contains("tagName")) return service_->del("/api/users/tags", request, owner_.token);
    return service_->put("/api/users/tags/move", request, owner_.token);
  }

  static RunningService* service_;
  Account owner_, other_;
  std::int64_t todoId_ = 0;
};

RunningService* TagReorganisation::service_ = nullptr;

// One request with the counts it should report and the owner's full state afterwards. Untouched
// records are listed as well, so an unwanted rewrite fails the case.
struct ChangeCase {
  std::string name;
  Json request;  // a move (oldPath/newPath/merge) or a deletion (tagName)
  std::int64_t records, todos, paths;
  std::map<std::string, Carried> recordsAfter;
  std::vector<std::string> todoTagsAfter;
  std::vector<std::string> libraryAfter;
};

// Without this GoogleTest would print the bytes of the parameter when it lists or reports a case.
void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class TagChanges : public TagReorganisation, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(TagChanges, DryRunCountsWithoutWritingAndTheRunRewritesEveryCarrier) {
  const auto& c = GetParam();
  auto before = world();
  auto theirsBefore = recordsOf(other_.token);

  // The flag is set on a copy, so the real run below sends the case's request without dryRun.
  auto preview = c.request;
  preview["dryRun"] = true;
  auto counted = change(preview);
  ASSERT_EQ(counted.status, 200) << counted.raw;
  EXPECT_EQ(counted.body["data"]["updatedRecords"], c.records);
  EXPECT_EQ(counted.body["data"]["updatedTodos"], c.todos);
  // The fixture creates no quick buttons, so this carrier has nothing to count.
  EXPECT_EQ(counted.body["data"]["updatedQuickButtons"], 0);
  EXPECT_EQ(world(), before) << "a dry run changes nothing";

  auto done = change(c.request);
  ASSERT_EQ(done.status, 200) << done.raw;
  EXPECT_EQ(done.body["data"]["updatedRecords"], c.records);
  EXPECT_EQ(done.body["data"]["updatedTodos"], c.todos);
  auto after = world();
  EXPECT_EQ(after.records, c.recordsAfter);
  EXPECT_EQ(after.todoTags, c.todoTagsAfter);
  EXPECT_EQ(after.library, c.libraryAfter);
  // The reply must carry the same library, in the same order, as a later read of the user, since a
  // client can take it over without asking again.
  EXPECT_EQ(done.body["data"]["customTags"], Json(c.libraryAfter));
  EXPECT_EQ(recordsOf(other_.token), theirsBefore) << "another user's records keep their tags";
}

// Plain tags follow the root: moving 工作/项目A under 学习 turns r1's 工作 into 学习. Renaming 工作 touches r1
// and r2, hence 2 records. The merge leaves r2 with one 工作/周报 instead of two and shrinks the
// library from five to four. Deleting 学习 empties r3's lists but keeps the record. Library entries
// are replaced where they stood, so positions matter.
INSTANTIATE_TEST_SUITE_P(
    Changes, TagChanges,
    ::testing::Values(
        ChangeCase{"MoveLevel2UnderAnotherRoot",
                   {{"oldPath", "工作/项目A"}, {"newPath", "学习/项目A"}, {"merge", false}},
                   1, 1, 1,
                   {{"r1", {{"学习/项目A"}, {"学习"}}},
                    {"r2", {{"工作/周报", "工作/总结"}, {"工作"}}},
                    {"r3", {{"学习"}, {"学习"}}}},
                   {"学习/项目A", "学习"},
                   {"工作", "学习/项目A", "工作/周报", "工作/总结", "学习"}},
        ChangeCase{"RenameRootCarriesItsDescendants",
                   {{"oldPath", "工作"}, {"newPath", "事业"}, {"merge", false}},
                   2, 1, 4,
                   {{"r1", {{"事业/项目A"}, {"事业"}}},
                    {"r2", {{"事业/周报", "事业/总结"}, {"事业"}}},
                    {"r3", {{"学习"}, {"学习"}}}},
                   {"事业/项目A", "学习"},
                   {"事业", "事业/项目A", "事业/周报", "事业/总结", "学习"}},
        ChangeCase{"MergeDropsTheDuplicateItMakes",
                   {{"oldPath", "工作/总结"}, {"newPath", "工作/周报"}, {"merge", true}},
                   1, 0, 1,
                   {{"r1", {{"工作/项目A"}, {"工作"}}},
                    {"r2", {{"工作/周报"}, {"工作"}}},
                    {"r3", {{"学习"}, {"学习"}}}},
                   {"工作/项目A", "学习"},
                   {"工作", "工作/项目A", "工作/周报", "学习"}},
        ChangeCase{"DeleteRemovesTheTagEverywhere",
                   {{"tagName", "学习"}},
                   1, 1, 1,
                   {{"r1", {{"工作/项目A"}, {"工作"}}},
                    {"r2", {{"工作/周报", "工作/总结"}, {"工作"}}},
                    {"r3", {{}, {}}}},
                   {"工作/项目A"},
                   {"工作", "工作/项目A", "工作/周报", "工作/总结"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(TagReorganisation, AFailingCarrierUndoesTheWholeChange) {
  // Stands in for a carrier (quick buttons) that fails after records and
  // todos were already rewritten inside the transaction.
  service::tags::registerCarrier({.name = "failing-in-test",
                         .kind = service::tags::CarrierKind::QuickButtons,
                         .rewrite = [](service::db::Connection&, std::int64_t, const service::tags::TagChange&, bool dryRun) -> std::int64_t {
                           // The dry run returns 2, which proves through the reply that the
                           // carrier is really called; the real run throws to force the rollback.
                           if (!dryRun) throw std::runtime_error("disk full");
                           return 2;
                         }});
  auto before = world();
  auto preview = change({{"oldPath", "工作"}, {"newPath", "事业"}, {"dryRun", true}});
  EXPECT_EQ(preview.body["data"]["updatedQuickButtons"], 2) << preview.raw;
  auto failed = change({{"oldPath", "工作"}, {"newPath", "事业"}});
  // The carrier must go before the next test, or later changes would fail as well. The check above
  // is an EXPECT, so its failure doesn't leave the function before this line.
  service::tags::removeCarrier("failing-in-test");
  EXPECT_EQ(failed.status, 500) << failed.raw;
  EXPECT_EQ(world(), before) << "records, todos and the library are all left as they were";
}

struct Refused {
  std::string name;
  Json request;
  int status;
};

class RefusedChanges : public TagReorganisation, public ::testing::WithParamInterface<Refused> {};

// A refusal needs the right status, a message to show and an unchanged world, so a request that is
// rejected after a partial write would still fail here.
TEST_P(RefusedChanges, ChangeNothing) {
  auto before = world();
  auto r = change(GetParam().request);
  EXPECT_EQ(r.status, GetParam().status) << r.raw;
  EXPECT_FALSE(r.message().empty());
  EXPECT_EQ(world(), before);
}

// 学习/甲/乙 already has three levels, so 工作/项目A would land on a fourth. The pair 工作/总结 and 工作/周报 is
// the one merged successfully above; without merge it is a conflict, 409. A new path of a slash
// and blanks has no usable name in it.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedChanges,
    ::testing::Values(
        Refused{"IntoItsOwnChild", {{"oldPath", "工作"}, {"newPath", "工作/项目A/新"}}, 400},
        Refused{"DeeperThanThreeLevels", {{"oldPath", "工作"}, {"newPath", "学习/甲/乙"}}, 400},
        Refused{"MoveOntoAnExistingPath", {{"oldPath", "工作/总结"}, {"newPath", "工作/周报"}}, 409},
        Refused{"UnknownTag", {{"oldPath", "不存在"}, {"newPath", "别处"}}, 404},
        Refused{"EmptyNewPath", {{"oldPath", "工作"}, {"newPath", " / "}}, 400},
        Refused{"DeleteUnknownTag", {{"tagName", "不存在"}}, 404}),
    [](const auto& info) { return info.param.name; });

TEST_F(TagReorganisation, UsageCountsUsesOfAPathAndItsParents) {
  auto r = service_->get("/api/analytics/tag-usage?tz=Asia/Shanghai", owner_.token);
  ASSERT_EQ(r.status, 200) << r.raw;
  // The records of the fixture lie in April 2026, more than 180 days before
  // the clock of these runs may be; only compare what does not depend on it.
  const auto& usage = r.body["data"]["usage"];
  ASSERT_TRUE(usage.contains("工作")) << r.raw;
  // r2 is the latest record under 工作 and carries 工作/周报, so the parent takes over its time.
  EXPECT_EQ(usage["工作"]["lastUsed"], usage["工作/周报"]["lastUsed"]);
  // r1 and r2 give 工作 a count of 2, and r1 alone gives 工作/项目A 1. r2 has two paths below 工作 but
  // adds one to the parent, not two.
  EXPECT_EQ(usage["工作"]["count365"].get<int>(), usage["工作/项目A"]["count365"].get<int>() + 1);
  EXPECT_EQ(usage["工作"]["weeks"].size(), 12u);
}

TEST_F(TagReorganisation, CoachAnalysesTheLibraryItIsShown) {
  Json tags = Json::array();
  // Two paths share the last part 复盘 under different roots, one tag is used heavily and one not at
  // all, so there is something to say about each.
  for (const auto& [path, uses] : std::vector<std::pair<std::string, int>>{
           {"工作/复盘", 12}, {"学习/复盘", 2}, {"阅读", 30}, {"旧爱好", 0}}) {
    // A tag without uses is sent with a null lastUsed rather than a date.
    tags.push_back({{"path", path}, {"recentUses", uses}, {"lastUsed", uses ? Json("2026-12-01T00:00:00.000Z") : Json()}});
  }
  auto r = service_->post("/api/ai/tag-coach", {{"profile", {{"healthScore", 61}, {"tags", tags}}}}, owner_.token);
  ASSERT_EQ(r.status, 200) << r.raw;
  auto analysis = r.body["data"]["analysis"].get<std::string>();
  for (const auto& expected : {"健康分 61", "`工作/复盘`", "`学习/复盘`", "`旧爱好`", "`阅读`"}) {
    EXPECT_NE(analysis.find(expected), std::string::npos) << expected << "\n" << analysis;
  }
  auto id = r.body["data"]["id"].get<std::int64_t>();
  auto list = service_->get("/api/ai/tag-coach/reports?limit=12", owner_.token);
  // The account is new, so the report just made is the single one in its list.
  ASSERT_EQ(list.body["data"]["reports"].size(), 1u) << list.raw;
  EXPECT_EQ(list.body["data"]["reports"][0]["healthScore"], 61);
  EXPECT_EQ(service_->get("/api/ai/tag-coach/reports/" + std::to_string(id), owner_.token).body["data"]["analysis"],
            analysis);
  // Another user's report id answers like an unknown one.
  EXPECT_EQ(service_->get("/api/ai/tag-coach/reports/" + std::to_string(id), other_.token).status, 404);
}

// A tag just added to the library has not had the time to go unused; one never used and added
// long ago (or before additions were noted) has.
TEST_F(TagReorganisation, CoachDoesNotCallANewTagLongUnused) {
  ASSERT_EQ(service_->post("/api/users/tags", {{"tagName", "新爱好"}}, owner_.token).status, 200);
  auto me = service_->get("/api/auth/me", owner_.token);
  // Adding a tag through the API stores when it was added; the coach needs this to tell 新爱好 from
  // 旧爱好, whose profiles are otherwise alike.
  EXPECT_TRUE(me.body["data"]["user"]["settings"]["tagAddedAt"]["新爱好"].is_number_integer()) << me.raw;
  Json tags = Json::array({Json{{"path", "新爱好"}, {"recentUses", 0}, {"lastUsed", nullptr}},
                           Json{{"path", "旧爱好"}, {"recentUses", 0}, {"lastUsed", nullptr}}});
  auto r = service_->post("/api/ai/tag-coach", {{"profile", {{"tags", tags}}}}, owner_.token);
  ASSERT_EQ(r.status, 200) << r.raw;
  auto analysis = r.body["data"]["analysis"].get<std::string>();
  auto idle = analysis.find("**长期未用**：1 个标签");
  ASSERT_NE(idle, std::string::npos) << analysis;
  // Cuts out the one line about unused tags, as 新爱好 may be named elsewhere in the text. If the
  // line is the last, find returns npos and substr simply stops at the end.
  auto line = analysis.substr(idle, analysis.find('\n', idle) - idle);
  EXPECT_NE(line.find("`旧爱好`"), std::string::npos) << line;
  EXPECT_EQ(line.find("新爱好"), std::string::npos) << line;
}

}  // namespace
}  // namespace velmoria::testing
