// The records endpoints against a real running service with a fresh data
// folder: day ranges in the account's zone, all-or-nothing batches, overlap
// refusals, paging limits and the ownership of record ids.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/service_fixture.h"

namespace velmoria::testing {
namespace {

// Sends record bodies to a running service and checks both the reply and what later reads return.
// RecordsApi supplies the service, sign-up with a time zone and the create and count helpers; the
// parameterized fixtures derive from it and add their tables of cases. The static service pointer
// is filled and cleared around each suite, while tests keep apart by signing up their own
// accounts, except the Paging cases, which share one. Times in one account must not overlap, which
// limits the times a case may use. They travel as plain text, so unreadable ones can be sent too.
Json record(const std::string& start, const std::string& end, const std::string& content = "记录") {
  return {{"startTime", start}, {"endTime", end}, {"content", content}, {"tags", Json::array()}};
}

class RecordsApi : public ::testing::Test {
 protected:
  // GoogleTest calls this once per suite, and each fixture derived from RecordsApi forms its own
  // suite, so every one of them starts with a new service. Accounts and tokens from an earlier
  // suite must not be carried over.
  static void SetUpTestSuite() { service_ = new RunningService(); }
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }

  static Account newAccount(const std::string& timeZone = "Asia/Shanghai") {
    // One counter serves all derived fixtures, so addresses stay distinct within a suite whatever
    // tests run before.
    static int counter = 0;
    auto account = service_->signUp("records-user-" + std::to_string(++counter) + "@example.com");
    auto r = service_->put("/api/auth/profile", {{"settings", {{"timezone", timeZone}}}}, account.token);
    EXPECT_EQ(r.status, 200) << r.raw;
    return account;
  }

  // Reports a failed create without stopping the test, since ASSERT cannot be used in a function
  // that returns a value. A record without an id gives 0.
  static std::int64_t create(const std::string& token, const Json& body) {
    auto r = service_->post("/api/records", body, token);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["record"].value("id", std::int64_t{0});
  }

  // Reads the total from the paging data, so one record per page is enough whatever the account
  // holds. A missing total gives -1, which cannot be mistaken for an empty account.
  static std::int64_t total(const std::string& token) {
    auto r = service_->get("/api/records?limit=1", token);
    EXPECT_EQ(r.status, 200) << r.raw;
    return r.body["data"]["pagination"].value("total", std::int64_t{-1});
  }

  // A set makes comparisons independent of the reply's order. It would also hide a record listed
  // twice, so the day test checks the reported total as well.
  static std::set<std::int64_t> idsOf(const Reply& r) {
    std::set<std::int64_t> ids;
    for (const auto& rec : r.body["data"]["records"]) ids.insert(rec["id"].get<std::int64_t>());
    return ids;
  }

  static RunningService* service_;
};

RunningService* RecordsApi::service_ = nullptr;

// One local day and seven records around it, given as UTC instants:
// a ends before the day, b crosses its start, c d e lie inside it, f starts
// inside it and crosses its end, g starts just after it. The days chosen have clock changes.
struct DayCase {
  std::string zone;
  std::string date;
  // The order is fixed, because the test picks the expected records by index, 0 for a up to 6 for
  // g. The seven must not overlap each other, or creating them would be refused.
  std::vector<std::pair<std::string, std::string>> records;  // a..g
};

// GoogleTest finds this by argument type when it prints a parameter, so it must stay in the
// namespace of DayCase.
void PrintTo(const DayCase& c, std::ostream* out) { *out << c.zone << " " << c.date; }

// WithParamInterface adds only GetParam(). TestWithParam would bring in a second Test base beside
// the one from RecordsApi.
class DayRange : public RecordsApi, public ::testing::WithParamInterface<DayCase> {};

TEST_P(DayRange, PlainDateSelectsExactlyThatDayOfTheAccountZone) {
  const auto& c = GetParam();
  auto account = newAccount(c.zone);
  std::vector<std::int64_t> ids;
  for (const auto& [start, end] : c.records) ids.push_back(create(account.token, record(start, end)));
  // Stops here if the table is incomplete, because the checks below index up to ids[5].
  ASSERT_EQ(ids.size(), 7u);

  // The same date as both bounds has to cover the whole local day. Without the overlap flag the
  // start time decides, so b is left out and f is kept even though it ends on the next day.
  auto starting = service_->get("/api/records?startDate=" + c.date + "&endDate=" + c.date + "&limit=500",
                                account.token);
  ASSERT_EQ(starting.status, 200) << starting.raw;
  EXPECT_EQ(idsOf(starting), (std::set<std::int64_t>{ids[2], ids[3], ids[4], ids[5]}))
      << "records starting that day";
  EXPECT_EQ(starting.body["data"]["pagination"]["total"], 4);

  // The overlap flag adds b alone. In New York b runs from 04:45Z to 05:10Z and the day opens at
  // 05:00Z, so its last ten minutes count, while a ended at 04:30Z.
  auto overlapping = service_->get(
      "/api/records?startDate=" + c.date + "&endDate=" + c.date + "&overlap=true&limit=500", account.token);
  ASSERT_EQ(overlapping.status, 200) << overlapping.raw;
  EXPECT_EQ(idsOf(overlapping), (std::set<std::int64_t>{ids[1], ids[2], ids[3], ids[4], ids[5]}))
      << "records overlapping that day";
}

// The cases fail if a day is taken as 24 hours from local midnight. In New York such a day would
// run on to 05:00Z and wrongly take in g, which starts at 04:30Z. In Berlin it would stop at
// 22:00Z and lose e and f, which start at 22:30Z and 22:55Z.
INSTANTIATE_TEST_SUITE_P(
    Zones, DayRange,
    ::testing::Values(
        // Clocks go forward at 02:00: the day is 23 hours long, 05:00Z to 04:00Z.
        DayCase{"America/New_York",
                "2026-03-08",
                {{"2026-03-08T04:00:00.000Z", "2026-03-08T04:30:00.000Z"},
                 {"2026-03-08T04:45:00.000Z", "2026-03-08T05:10:00.000Z"},
                 {"2026-03-08T05:10:00.000Z", "2026-03-08T05:30:00.000Z"},
                 {"2026-03-08T07:00:00.000Z", "2026-03-08T07:30:00.000Z"},
                 {"2026-03-09T03:30:00.000Z", "2026-03-09T03:50:00.000Z"},
                 {"2026-03-09T03:55:00.000Z", "2026-03-09T04:20:00.000Z"},
                 {"2026-03-09T04:30:00.000Z", "2026-03-09T05:00:00.000Z"}}},
        // Clocks go back at 03:00: the day is 25 hours long, 22:00Z to 23:00Z.
        DayCase{"Europe/Berlin",
                "2026-10-25",
                {{"2026-10-24T21:00:00.000Z", "2026-10-24T21:30:00.000Z"},
                 {"2026-10-24T21:50:00.000Z", "2026-10-24T22:10:00.000Z"},
                 {"2026-10-24T22:10:00.000Z", "2026-10-24T22:30:00.000Z"},
                 {"2026-10-25T01:30:00.000Z", "2026-10-25T02:30:00.000Z"},
                 {"2026-10-25T22:30:00.000Z", "2026-10-25T22:50:00.000Z"},
                 {"2026-10-25T22:55:00.000Z", "2026-10-25T23:20:00.000Z"},
                 {"2026-10-25T23:30:00.000Z", "2026-10-25T23:50:00.000Z"}}},
        // No clock change; offset-less texts are UTC+08:00 wall clocks.
        DayCase{"Asia/Shanghai",
                "2026-03-08",
                {{"2026-03-07 23:00:00", "2026-03-07 23:30:00"},
                 {"2026-03-07T23:50:00", "2026-03-08T00:10:00"},
                 {"2026-03-08T00:10:00+08:00", "2026-03-08T00:30:00+0800"},
                 {"2026-03-08T08:00:00.000Z", "2026-03-08T09:00:00.000Z"},
                 {"2026-03-08T15:30:00.000Z", "2026-03-08T15:50:00.000Z"},
                 {"2026-03-08T15:55:00.000Z", "2026-03-08T16:20:00.000Z"},
                 {"2026-03-08T16:30:00.000Z", "2026-03-08T17:00:00.000Z"}}}),
    [](const auto& info) {
      auto name = info.param.zone;
      for (auto& ch : name) {
        // GoogleTest allows only letters, digits and underscores in these names, and uses the
        // slash itself as a separator. America/New_York becomes America_New_York.
        if (ch == '/') ch = '_';
      }
      return name;
    });

TEST_F(RecordsApi, InstantBoundsIncludeBothEnds) {
  auto account = newAccount();
  auto id = create(account.token, record("2026-05-01T02:00:00.000Z", "2026-05-01T03:00:00.000Z"));
  // Both bounds equal the record's start, 02:00Z. If either comparison were strict, the result
  // would be empty.
  auto r = service_->get(
      "/api/records?startDate=2026-05-01T02:00:00.000Z&endDate=2026-05-01T02:00:00.000Z", account.token);
  ASSERT_EQ(r.status, 200) << r.raw;
  EXPECT_EQ(idsOf(r), std::set<std::int64_t>{id});
}

struct BadBatch {
  // Becomes part of the test name, so it must be unique within the table and free of spaces and
  // punctuation.
  std::string name;
  Json badRecord;
  int status;
};

class BatchAllOrNothing : public RecordsApi, public ::testing::WithParamInterface<BadBatch> {};

TEST_P(BatchAllOrNothing, OneBadRecordStoresNothing) {
  auto account = newAccount();
  // Gives the stored-overlap case something to hit, and sets a starting total of 1 to compare with
  // afterwards.
  create(account.token, record("2026-06-01T09:00:00+08:00", "2026-06-01T10:00:00+08:00", "已有"));
  ASSERT_EQ(total(account.token), 1);
  // The bad record comes last, after two good ones. A service that saved while reading through the
  // list would end with a total of 3.
  Json batch = Json::array({record("2026-06-02T09:00:00+08:00", "2026-06-02T10:00:00+08:00", "好的一条"),
                            record("2026-06-02T10:00:00+08:00", "2026-06-02T11:00:00+08:00", "好的两条"),
                            GetParam().badRecord});
  auto r = service_->post("/api/records/batch", batch, account.token);
  EXPECT_EQ(r.status, GetParam().status) << r.raw;
  EXPECT_EQ(r.body["success"], false);
  EXPECT_FALSE(r.message().empty());
  EXPECT_EQ(total(account.token), 1) << "nothing of the batch may be stored";
}

INSTANTIATE_TEST_SUITE_P(
    Records, BatchAllOrNothing,
    ::testing::Values(
        BadBatch{"EndBeforeStart", record("2026-06-03T10:00:00+08:00", "2026-06-03T09:00:00+08:00"), 400},
        BadBatch{"UnreadableTime", record("tomorrow", "2026-06-03T09:00:00+08:00"), 400},
        BadBatch{"MissingEnd", Json{{"startTime", "2026-06-03T09:00:00+08:00"}, {"content", "x"}}, 400},
        BadBatch{"RatingOutOfRange",
                 [] {
                   auto r = record("2026-06-03T09:00:00+08:00", "2026-06-03T10:00:00+08:00");
                   r["rating"] = 9;
                   return r;
                 }(),
                 400},
        BadBatch{"UnknownTodo",
                 [] {
                   auto r = record("2026-06-03T09:00:00+08:00", "2026-06-03T10:00:00+08:00");
                   r["todoId"] = 987654;
                   return r;
                 }(),
                 400},
        BadBatch{"OverlapsStoredRecord", record("2026-06-01T09:30:00+08:00", "2026-06-01T09:45:00+08:00"), 409},
        BadBatch{"OverlapsEarlierInBatch", record("2026-06-02T09:59:00+08:00", "2026-06-02T10:01:00+08:00"), 409}),
    [](const auto& info) { return info.param.name; });

TEST_F(RecordsApi, BatchSavesEveryRecordAndAcceptsWrappedList) {
  auto account = newAccount();
  // The two records touch at 10:00, which is allowed inside a batch too. This body is a bare
  // array, while the next one wraps the list in an object; both forms must be accepted, giving 2 +
  // 1 = 3 records.
  auto r = service_->post("/api/records/batch",
                          Json::array({record("2026-06-02T09:00:00Z", "2026-06-02T10:00:00Z"),
                                       record("2026-06-02T10:00:00Z", "2026-06-02T11:00:00Z")}),
                          account.token);
  ASSERT_EQ(r.status, 201) << r.raw;
  EXPECT_EQ(r.body["data"]["records"].size(), 2u);
  r = service_->post("/api/records/batch",
                     {{"records", Json::array({record("2026-06-03T09:00:00Z", "2026-06-03T10:00:00Z")})}},
                     account.token);
  ASSERT_EQ(r.status, 201) << r.raw;
  EXPECT_EQ(total(account.token), 3);
}

TEST_F(RecordsApi, OverlappingWritesAreRefusedWith409AndAMessage) {
  auto account = newAccount();
  auto first = create(account.token, record("2026-07-01T09:00:00+08:00", "2026-07-01T10:00:00+08:00", "读书"));
  // Touching end to start is not an overlap.
  auto second = create(account.token, record("2026-07-01T10:00:00+08:00", "2026-07-01T11:00:00+08:00"));
  // The id is needed for the update below, and create would have returned 0 if the reply had
  // carried none.
  ASSERT_GT(second, 0);

  auto created = service_->post("/api/records", record("2026-07-01T09:30:00+08:00", "2026-07-01T09:40:00+08:00"),
                                account.token);
  EXPECT_EQ(created.status, 409) << created.raw;
  // The message has to name the record that is in the way by its content, so the user can tell
  // which one it is.
  EXPECT_NE(created.message().find("读书"), std::string::npos) << created.message();
  EXPECT_EQ(created.code(), "RECORD_OVERLAP");

  // Only the start is sent, so the check must combine it with the stored end. The result, 09:59 to
  // 11:00, runs into the last minute of the first record.
  auto moved = service_->put("/api/records/" + std::to_string(second),
                             {{"startTime", "2026-07-01T09:59:00+08:00"}}, account.token);
  EXPECT_EQ(moved.status, 409) << moved.raw;
  // A record may be edited in place without clashing with itself.
  auto edited = service_->put("/api/records/" + std::to_string(first), {{"content", "读完一章"}}, account.token);
  EXPECT_EQ(edited.status, 200) << edited.raw;
  EXPECT_EQ(edited.body["data"]["record"]["content"], "读完一章");
}

TEST_F(RecordsApi, ImportSkipsOverlapsInsteadOfRefusing) {
  auto account = newAccount();
  create(account.token, record("2026-08-01T09:00:00Z", "2026-08-01T10:00:00Z"));
  // The first record overlaps the stored one from 09:30 to 10:00 and the second is free. Where a
  // batch would be refused as a whole with 409, an import keeps what fits and reports the rest as
  // skipped.
  auto r = service_->post("/api/records/import",
                          {{"records", Json::array({record("2026-08-01T09:30:00Z", "2026-08-01T10:30:00Z"),
                                                    record("2026-08-01T11:00:00Z", "2026-08-01T12:00:00Z")})}},
                          account.token);
  ASSERT_EQ(r.status, 201) << r.raw;
  EXPECT_EQ(r.body["data"]["imported"], 1);
  EXPECT_EQ(r.body["data"]["skipped"], 1);
}

struct PageLimit {
  std::string query;
  int status;
};

class Paging : public RecordsApi, public ::testing::WithParamInterface<PageLimit> {};

TEST_P(Paging, LimitIsBetweenOneAnd500) {
  // Signed up by the first case and reused by the others, which works because they only read. A
  // second instantiation of Paging would be a new suite with a new service, and this account would
  // not belong to it.
  static const auto account = newAccount();
  auto r = service_->get("/api/records?" + GetParam().query, account.token);
  EXPECT_EQ(r.status, GetParam().status) << GetParam().query << " " << r.raw;
}

// Values outside the range are refused and not pulled back to the nearest limit: 500 passes, 501
// and 0 do not. Likewise 30 February is an error and does not roll over into March.
INSTANTIATE_TEST_SUITE_P(Limits, Paging,
                         ::testing::Values(PageLimit{"limit=500", 200}, PageLimit{"limit=501", 400},
                                           PageLimit{"limit=100000", 400}, PageLimit{"limit=0", 400},
                                           PageLimit{"limit=abc", 400}, PageLimit{"page=0", 400},
                                           PageLimit{"sort=password_hash", 400},
                                           PageLimit{"startDate=2026-02-30", 400},
                                           PageLimit{"sort=endTime&order=asc", 200}));

TEST_F(RecordsApi, PaginationCountsPagesOfTheWholeRange) {
  auto account = newAccount();
  Json batch = Json::array();
  for (int i = 0; i < 7; ++i) {
    char start[40], end[40];
    // Two-digit padding keeps the hour valid in the timestamp. The text takes 20 characters plus
    // the terminator, well within the 40-byte buffer.
    std::snprintf(start, sizeof start, "2026-09-01T%02d:00:00Z", i);
    std::snprintf(end, sizeof end, "2026-09-01T%02d:30:00Z", i);
    batch.push_back(record(start, end));
  }
  ASSERT_EQ(service_->post("/api/records/batch", batch, account.token).status, 201);
  // Seven records at three per page make three pages. Newest first, they hold hours 6 5 4, then 3
  // 2 1, then 0, so the last page has the single record from midnight.
  auto page3 = service_->get("/api/records?limit=3&page=3", account.token);
  ASSERT_EQ(page3.status, 200) << page3.raw;
  EXPECT_EQ(page3.body["data"]["pagination"]["total"], 7);
  EXPECT_EQ(page3.body["data"]["pagination"]["pages"], 3);
  ASSERT_EQ(page3.body["data"]["records"].size(), 1u);
  EXPECT_EQ(page3.body["data"]["records"][0]["startTime"], "2026-09-01T00:00:00.000Z") << "newest first";
}

struct ForeignAccess {
  std::string method;
  int status;
};

class AnotherUsersRecord : public RecordsApi, public ::testing::WithParamInterface<ForeignAccess> {};

TEST_P(AnotherUsersRecord, IdIsRefusedAndTheRecordStaysAsItWas) {
  auto owner = newAccount();
  auto intruder = newAccount();
  auto id = create(owner.token, record("2026-10-01T09:00:00Z", "2026-10-01T10:00:00Z", "私事"));
  auto path = "/api/records/" + std::to_string(id);
  Reply r;
  // The parameter's text picks the request. A method added to the table needs a branch here too,
  // or no request is sent for it.
  if (GetParam().method == "GET") r = service_->get(path, intruder.token);
  if (GetParam().method == "PUT") r = service_->put(path, {{"content", "改掉"}}, intruder.token);
  if (GetParam().method == "DELETE") r = service_->del(path, Json::object(), intruder.token);
  // The answer is 404 for all three methods, so another user's id looks like one that does not
  // exist.
  EXPECT_EQ(r.status, GetParam().status) << r.raw;
  // Searches the whole raw reply, so the content may not appear in an error message either.
  EXPECT_EQ(r.raw.find("私事"), std::string::npos);
  // Read back as the owner, because a refusal status alone would not prove that the update or
  // delete had no effect.
  auto mine = service_->get(path, owner.token);
  ASSERT_EQ(mine.status, 200) << mine.raw;
  EXPECT_EQ(mine.body["data"]["record"]["content"], "私事");
}

INSTANTIATE_TEST_SUITE_P(Methods, AnotherUsersRecord,
                         ::testing::Values(ForeignAccess{"GET", 404}, ForeignAccess{"PUT", 404},
                                           ForeignAccess{"DELETE", 404}),
                         [](const auto& info) { return info.param.method; });

TEST_F(RecordsApi, ListsAndSearchesShowOnlyTheCallersRecords) {
  auto owner = newAccount();
  auto other = newAccount();
  create(owner.token, record("2026-10-02T09:00:00Z", "2026-10-02T10:00:00Z", "owner"));
  // The same hours as the owner's record. Create expects success, so overlaps are judged within
  // one account and not across users.
  create(other.token, record("2026-10-02T09:00:00Z", "2026-10-02T10:00:00Z", "other"));
  // List and search take differently named date parameters, and each has to restrict its results
  // to the caller.
  for (const auto& path : {"/api/records?limit=500", "/api/records/search?dateFrom=2026-10-01&dateTo=2026-10-03"}) {
    auto r = service_->get(path, owner.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    ASSERT_EQ(r.body["data"]["records"].size(), 1u) << path;
    EXPECT_EQ(r.body["data"]["records"][0]["content"], "owner");
  }
}

TEST_F(RecordsApi, SearchFindsRecordsOfOneTodoAndRefusesAnotherUsersTodo) {
  auto owner = newAccount();
  auto other = newAccount();
  auto todo = service_->post("/api/todos", {{"title", "写报告"}}, owner.token);
  ASSERT_EQ(todo.status, 200) << todo.raw;
  auto todoJson = todo.body["data"].contains("todo") ? todo.body["data"]["todo"] : todo.body["data"];
  auto todoId = todoJson["id"].get<std::int64_t>();

  auto linked = record("2026-11-01T09:00:00Z", "2026-11-01T10:00:00Z", "linked");
  linked["todoId"] = todoId;
  create(owner.token, linked);
  create(owner.token, record("2026-11-01T11:00:00Z", "2026-11-01T12:00:00Z", "free"));

  auto byTodo = service_->get("/api/records/search?todoId=" + std::to_string(todoId) + "&limit=500", owner.token);
  ASSERT_EQ(byTodo.status, 200) << byTodo.raw;
  ASSERT_EQ(byTodo.body["data"]["records"].size(), 1u);
  EXPECT_EQ(byTodo.body["data"]["records"][0]["todoId"], todoId);
  // Duration is in minutes: 09:00 to 10:00 gives 60.
  EXPECT_EQ(byTodo.body["data"]["records"][0]["duration"], 60);

  // Search still answers with a limit of 1000, whereas the plain list refuses anything above 500.
  auto withTodo = service_->get("/api/records/search?hasTodo=true&limit=1000", owner.token);
  ASSERT_EQ(withTodo.body["data"]["records"].size(), 1u);
  auto withoutTodo = service_->get("/api/records/search?hasTodo=false&limit=1000", owner.token);
  ASSERT_EQ(withoutTodo.body["data"]["records"].size(), 1u);
  EXPECT_EQ(withoutTodo.body["data"]["records"][0]["content"], "free");

  auto stolen = record("2026-11-02T09:00:00Z", "2026-11-02T10:00:00Z");
  stolen["todoId"] = todoId;
  auto refused = service_->post("/api/records", stolen, other.token);
  EXPECT_EQ(refused.status, 400) << refused.raw;
}

TEST_F(RecordsApi, DayCountsGroupByLocalDayAndCountTheStreakBackFromToday) {
  auto account = newAccount("America/New_York");
  // 2026-03-07 22:00 and 23:30 New York, then 2026-03-08 and 2026-03-10.
  Json batch = Json::array({record("2026-03-08T03:00:00Z", "2026-03-08T03:30:00Z"),
                            record("2026-03-08T04:30:00Z", "2026-03-08T04:45:00Z"),
                            record("2026-03-08T15:00:00Z", "2026-03-08T16:00:00Z"),
                            record("2026-03-10T15:00:00Z", "2026-03-10T16:00:00Z")});
  ASSERT_EQ(service_->post("/api/records/batch", batch, account.token).status, 201);
  struct Case {
    std::string today;
    int streak;
  };
  // A day still without records does not break the streak: on the 9th the count starts from the
  // 8th and gives 2. On the 10th the empty 9th cuts it to 1, and on the 12th both today and
  // yesterday are empty, so it is 0.
  for (const auto& c : std::vector<Case>{{"2026-03-08", 2}, {"2026-03-09", 2}, {"2026-03-10", 1}, {"2026-03-12", 0}}) {
    auto r = service_->get("/api/records/day-counts?start=2026-03-01&end=2026-03-31&today=" + c.today +
                               "&tz=America/New_York",
                           account.token);
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["data"]["streak"], c.streak) << "today " << c.today;
    // The counts stay the same whichever day is passed as today, and days without records are left
    // out instead of being listed as zero.
    EXPECT_EQ(r.body["data"]["counts"], (Json{{"2026-03-07", 2}, {"2026-03-08", 1}, {"2026-03-10", 1}}));
  }
}

TEST_F(RecordsApi, StatisticsAndTagListsCountTheCallersTags) {
  auto account = newAccount();
  // Sends the full path as the hierarchical tag and its first part as the plain tag. Without a
  // slash find returns npos, and substr then keeps the whole text.
  auto tagged = [](const std::string& start, const std::string& end, const std::string& full) {
    auto r = record(start, end);
    r["hierarchicalTags"] = Json::array({{{"full", full}}});
    r["tags"] = Json::array({full.substr(0, full.find('/'))});
    return r;
  };
  ASSERT_EQ(service_->post("/api/records/batch",
                           Json::array({tagged("2026-01-01T01:00:00Z", "2026-01-01T02:00:00Z", "工作/项目A"),
                                        tagged("2026-01-02T01:00:00Z", "2026-01-02T02:00:00Z", "工作/项目A"),
                                        tagged("2026-01-02T03:00:00Z", "2026-01-02T04:00:00Z", "学习")}),
                           account.token)
                .status,
            201);
  auto stats = service_->get("/api/records/statistics?period=all", account.token);
  ASSERT_EQ(stats.status, 200) << stats.raw;
  EXPECT_EQ(stats.body["data"]["totalRecords"], 3);
  EXPECT_EQ(stats.body["data"]["activeDays"], 2);
  // Counted by the first part of the path, whereas the ranking below counts full paths.
  EXPECT_EQ(stats.body["data"]["tagStats"], (Json{{"工作", 2}, {"学习", 1}}));
  // An unknown period is an error and does not fall back to a default.
  EXPECT_EQ(service_->get("/api/records/statistics?period=decade", account.token).status, 400);

  auto tags = service_->get("/api/records/tags", account.token);
  ASSERT_EQ(tags.status, 200) << tags.raw;
  EXPECT_EQ(tags.body["data"]["ranking"][0], (Json{{"tag", "工作/项目A"}, {"count", 2}}));
  // Its record is the latest of the three, so it leads here although it was used only once.
  EXPECT_EQ(tags.body["data"]["recentlyUsed"][0], "学习");

  auto memory = service_->get("/api/records/tag-memory", account.token);
  ASSERT_EQ(memory.status, 200) << memory.raw;
  EXPECT_EQ(memory.body["data"]["samples"].size(), 3u);
}

// A day's list is read twice (the second read may be answered from what the
// service kept of the first), then changed in one way or another: the next
// read must show the change at once, whatever wrote it.
struct ListChange {
  std::string name;
  // Makes one change through the service and checks its own status. The change must alter the list
  // for 2 March, or the final comparison fails.
  std::function<void(RunningService&, const std::string& token, std::int64_t id)> apply;
};

void PrintTo(const ListChange& c, std::ostream* out) { *out << c.name; }

class ListAfterChange : public RecordsApi, public ::testing::WithParamInterface<ListChange> {};

TEST_P(ListAfterChange, TheNextReadShowsTheChange) {
  auto account = newAccount();
  auto first = record("2026-03-02T09:00:00+08:00", "2026-03-02T10:00:00+08:00", "原文");
  first["hierarchicalTags"] = Json::array({{{"full", "工作/项目A"}}});
  first["tags"] = Json::array({"工作"});
  auto id = create(account.token, first);
  // All three reads use exactly the same address, so that an answer kept from an earlier read
  // could be served again.
  const std::string day = "/api/records?startDate=2026-03-02&endDate=2026-03-02&limit=200";
  auto before = service_->get(day, account.token);
  ASSERT_EQ(before.status, 200) << before.raw;
  // Compares the raw text, so a repeated read with no change in between must be identical to the
  // byte.
  ASSERT_EQ(service_->get(day, account.token).raw, before.raw);

  GetParam().apply(*service_, account.token, id);

  auto after = service_->get(day, account.token);
  ASSERT_EQ(after.status, 200) << after.raw;
  // Only the records are compared, so a difference elsewhere in the reply cannot pass for the
  // change.
  EXPECT_NE(after.body["data"]["records"], before.body["data"]["records"]) << after.raw;
}

// Each entry writes by a different route. A new way of changing records should get an entry here,
// since a kept list could go stale on that route alone.
INSTANTIATE_TEST_SUITE_P(
    EveryWriter, ListAfterChange,
    ::testing::Values(
        ListChange{"Create",
                   [](RunningService& s, const std::string& token, std::int64_t) {
                     // An hour on the same day and clear of the existing 09:00 to 10:00 record, so
                     // it is accepted and belongs in the list being read.
                     EXPECT_EQ(s.post("/api/records",
                                      record("2026-03-02T11:00:00+08:00", "2026-03-02T12:00:00+08:00"), token)
                                   .status,
                               201);
                   }},
        ListChange{"Batch",
                   [](RunningService& s, const std::string& token, std::int64_t) {
                     EXPECT_EQ(s.post("/api/records/batch",
                                      Json::array({record("2026-03-02T13:00:00+08:00",
                                                          "2026-03-02T14:00:00+08:00")}),
                                      token)
                                   .status,
                               201);
                   }},
        ListChange{"Update",
                   [](RunningService& s, const std::string& token, std::int64_t id) {
                     // The new end of 10:30 overlaps the record's own old hours, which must not
                     // count as a clash.
                     EXPECT_EQ(s.put("/api/records/" + std::to_string(id),
                                     record("2026-03-02T09:00:00+08:00", "2026-03-02T10:30:00+08:00", "改过"),
                                     token)
                                   .status,
                               200);
                   }},
        ListChange{"Delete",
                   [](RunningService& s, const std::string& token, std::int64_t id) {
                     EXPECT_EQ(s.del("/api/records/" + std::to_string(id), Json::object(), token).status, 200);
                   }},
        ListChange{"TagMovedInTheLibrary",
                   [](RunningService& s, const std::string& token, std::int64_t) {
                     // No record endpoint is called here. Renaming the path in the tag library
                     // must still show in the records that carry the tag, so this route has to
                     // refresh the list as well.
                     auto r = s.put("/api/users/tags/move", {{"oldPath", "工作/项目A"}, {"newPath", "工作/项目B"}},
                                    token);
                     EXPECT_EQ(r.status, 200) << r.raw;
                   }}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace velmoria::testing
