// The calendar feed against a real service, read back by two independent
// iCalendar readers (Debian's python3-icalendar and python3-vobject): the
// todos with their times in the right zone, escaped texts, series days, a
// secret address that is revocable and reaches nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "support/service_fixture.h"
#include "todos/calendar.h"
#include "todos/local_time.h"
#include "util/clock.h"

namespace velmoria::testing {
namespace {

namespace fs = std::filesystem;

// Both readers' events, by reader name.
Json readWithTwoReaders(const std::string& calendar) {
  char pattern[] = "/tmp/velmoria-feed-XXXXXX";
  fs::path dir = mkdtemp(pattern);
  auto file = dir / "feed.ics";
  // The temporary stream is flushed and closed at the end of this statement, before the script
  // opens the file. Binary mode keeps the CRLF line ends as they were sent.
  std::ofstream(file, std::ios::binary) << calendar;
  // Error output joins the normal output, so a Python traceback ends up in the text, fails to
  // parse as JSON and is shown in the failure message.
  std::string command = "/usr/bin/python3 " + std::string(VELMORIA_SOURCE_DIR) +
                        "/server/tests/support/read_calendar.py " + file.string() + " 2>&1";
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  char buffer[4096];
  // Reads until the script closes its output; only then may the directory holding its input be
  // removed.
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe.get()))
    out.append(buffer, n);
  fs::remove_all(dir);
  // The last argument turns exceptions off: bad JSON gives a discarded value, which is reported as
  // a test failure with the raw text.
  auto parsed = Json::parse(out, nullptr, false);
  if (parsed.is_discarded()) ADD_FAILURE() << "the readers said: " << out;
  return parsed;
}

// The result points into the given array and is valid only as long as that array lives. A null
// pointer means no event has this uid.
const Json* byUid(const Json& events, const std::string& uid) {
  for (const auto& e : events)
    if (e.value("uid", "") == uid) return &e;
  return nullptr;
}

// The service returns a full URL, while the test client asks by path. A URL without the expected
// part is returned whole, so the assertion on it can show it.
std::string pathOf(const std::string& url) {
  auto at = url.find("/calendar/");
  return at == std::string::npos ? url : url.substr(at);
}

// Unlike a suite with shared state, each test gets its own service and account here, because the
// tests create and revoke feeds and count events exactly.
class CalendarFeed : public ::testing::Test {
 protected:
  void SetUp() override {
    account_ = service_.signUp("feed-user@example.com");
    ASSERT_EQ(service_
                  .put("/api/auth/profile", {{"settings", {{"timezone", "Europe/Berlin"}}}},
                       account_.token)
                  .status,
              200);
    // Days near today in the account's zone, so they are inside the feed's window.
    today_ = service::todos::localDayOf("Europe/Berlin", service::util::nowMs());
  }
  // Days are plain numbers, so adding an offset crosses month and year ends correctly.
  std::string day(int offset) const { return service::todos::formatDay(today_ + offset); }
  // Accepts any 2xx status and returns the new id, which the event uids are built from, or 0 if
  // the reply has none.
  std::int64_t todo(const Json& body) {
    auto r = service_.post("/api/todos", body, account_.token);
    EXPECT_EQ(r.status / 100, 2) << r.raw;
    return r.body["data"].value("id", std::int64_t{0});
  }
  // Each call makes a new address and ends the one before, so a path from an earlier call must be
  // read before calling this again.
  std::string subscribe(bool includeRecords = false) {
    auto r =
        service_.post("/api/calendar-feed", {{"includeRecords", includeRecords}}, account_.token);
    EXPECT_EQ(r.status, 200) << r.raw;
    return pathOf(r.body["data"].value("url", ""));
  }

  RunningService service_;
  Account account_;
  service::todos::DayNumber today_ = 0;
};

TEST_F(CalendarFeed, TwoReadersFindTheTodosWithTheirTimesTextsAndSeriesDays) {
  // Comma, semicolon, backslash and line break all have to be escaped in iCalendar text. Both
  // readers must give back exactly these strings.
  auto timed = todo({{"title", "Plan, review; and \\ ship"},
                     {"description", "first line\nsecond line"},
                     {"taskDate", day(1)},
                     {"plannedStartTime", day(1) + "T08:00:00.000Z"},
                     {"plannedEndTime", day(1) + "T09:30:00.000Z"},
                     {"tags", {"工作/周报", "学习"}}});
  // A planned time without a zone is wall-clock time of UTC+08:00.
  auto wallClock = todo({{"title", "晨会"},
                         {"taskDate", day(2)},
                         {"plannedStartTime", day(2) + "T09:00"},
                         {"plannedEndTime", day(2) + "T10:00"}});
  // Forty characters of three bytes are 120 bytes, more than one content line may hold. After the
  // eight bytes of "SUMMARY:", 22 characters reach byte 74, so a blunt cut at 75 would split the
  // next one.
  std::string longTitle;
  for (int i = 0; i < 40; ++i)
    longTitle += "长";
  auto allDay = todo({{"title", longTitle}, {"taskDate", day(3)}});
  auto done = todo({{"title", "交报告"}, {"taskDate", day(0)}, {"status", "completed"}});
  // With no repeat days listed, this weekly series is expected on every day, starting today.
  auto series = todo({{"title", "背单词"},
                      {"taskDate", day(0)},
                      {"isRecurring", true},
                      {"repeatType", "weekly"},
                      {"repeatDays", Json::array()},
                      {"plannedStartTime", day(0) + "T06:00:00.000Z"},
                      {"plannedEndTime", day(0) + "T06:30:00.000Z"}});
  todo({{"title", "收集箱里的事"}});  // no day: not on a calendar

  // The fallback is true, so a reply without the field fails instead of passing as inactive.
  auto state = service_.get("/api/calendar-feed", account_.token);
  EXPECT_FALSE(state.body["data"].value("active", true));
  auto path = subscribe();
  ASSERT_TRUE(path.starts_with("/calendar/vcal_")) << path;
  auto reply = service_.get(path);
  ASSERT_EQ(reply.status, 200) << reply.raw;
  EXPECT_TRUE(reply.raw.starts_with("BEGIN:VCALENDAR\r\n"));
  // Walks from one CRLF to the next. The length leaves out the line end itself, as the limit of 75
  // octets does.
  for (std::size_t start = 0, end; (end = reply.raw.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    EXPECT_LE(end - start, 75u) << "a content line longer than 75 octets";
  }

  auto readers = readWithTwoReaders(reply.raw);
  for (const auto& reader : {"icalendar", "vobject"}) {
    SCOPED_TRACE(reader);
    const auto& events = readers[reader];
    const Json* e = byUid(events, "todo-" + std::to_string(timed) + "@velmoria");
    ASSERT_TRUE(e);
    EXPECT_EQ((*e)["summary"], "Plan, review; and \\ ship");
    EXPECT_EQ((*e)["description"], "first line\nsecond line");
    EXPECT_EQ((*e)["categories"], Json({"工作/周报", "学习"}));
    EXPECT_EQ((*e)["start"], day(1) + "T08:00:00Z");
    EXPECT_EQ((*e)["end"], day(1) + "T09:30:00Z");

    e = byUid(events, "todo-" + std::to_string(wallClock) + "@velmoria");
    ASSERT_TRUE(e);
    // 09:00 at UTC+08:00 is 01:00Z. Had the account's Berlin zone been applied, the hour would be
    // 07 or 08.
    EXPECT_EQ((*e)["start"], day(2) + "T01:00:00Z");
    EXPECT_EQ((*e)["end"], day(2) + "T02:00:00Z");

    e = byUid(events, "todo-" + std::to_string(allDay) + "@velmoria");
    ASSERT_TRUE(e);
    EXPECT_EQ((*e)["summary"], longTitle) << "folding split a character";
    EXPECT_EQ((*e)["start"], day(3));
    // The end of an all-day event is exclusive, so an event on day 3 alone ends on day 4.
    EXPECT_EQ((*e)["end"], day(4));

    e = byUid(events, "todo-" + std::to_string(done) + "@velmoria");
    ASSERT_TRUE(e);
    EXPECT_EQ((*e)["summary"], "✓ 交报告");

    // Every day of the series, each at its own time of day.
    for (int offset : {0, 5, 180}) {
      e = byUid(events, "todo-" + std::to_string(series) + "-" + day(offset) + "@velmoria");
      ASSERT_TRUE(e) << "series day " << day(offset);
      EXPECT_EQ((*e)["start"], day(offset) + "T06:00:00Z");
    }
    // The window ends 180 days after today. Counting today, that gives 181 days of the series.
    EXPECT_FALSE(byUid(events, "todo-" + std::to_string(series) + "-" + day(181) + "@velmoria"));
    EXPECT_EQ(events.size(), 4u + 181u) << "the inbox todo is not on the calendar";
  }
}

TEST_F(CalendarFeed, TheAddressIsSecretRevocableAndReplacedAndOnlyTheSessionManagesIt) {
  todo({{"title", "写作"}, {"taskDate", day(1)}});
  auto first = subscribe();
  ASSERT_EQ(service_.get(first).status, 200);
  auto state = service_.get("/api/calendar-feed", account_.token);
  EXPECT_TRUE(state.body["data"].value("active", false));
  EXPECT_FALSE(state.body["data"].contains("url")) << "the address is shown once";
  // Set by the one read of the feed above, so the account can see that its address is in use.
  EXPECT_FALSE(state.body["data"]["lastReadAt"].is_null());
  EXPECT_EQ(service_.sqlText("SELECT count(*) FROM calendar_feeds WHERE token_hash LIKE '%vcal_%'"),
            "0")
      << "the store keeps only a digest";

  // A new address ends the old one.
  auto second = subscribe();
  EXPECT_NE(first, second);
  EXPECT_EQ(service_.get(first).status, 404);
  EXPECT_EQ(service_.get(second).status, 200);

  // "/calendar/" is 10 characters and ".ics" 4. The third guess is therefore a shortened secret,
  // and the last the complete secret without its extension, which must not be enough either.
  for (const auto& guess : std::vector<std::string>{
           "/calendar/vcal_0000.ics", "/calendar/x.ics", "/calendar/" + second.substr(10, 20),
           "/calendar/" + second.substr(10, second.size() - 14)}) {
    EXPECT_EQ(service_.get(guess).status, 404) << guess;
  }
  // The feed's secret is no sign-in.
  auto secret = second.substr(10, second.size() - 14);
  EXPECT_EQ(service_.get("/api/todos", secret).status, 401);

  // Even a personal token with write permission may neither create nor end the feed; the 403 shows
  // it was recognised but not allowed.
  auto personal =
      service_.post("/api/tokens", {{"name", "tool"}, {"permission", "write"}}, account_.token);
  auto token = personal.body["data"].value("token", "");
  EXPECT_EQ(service_.post("/api/calendar-feed", Json::object(), token).status, 403);
  EXPECT_EQ(service_.del("/api/calendar-feed", Json::object(), token).status, 403);

  auto revoked = service_.del("/api/calendar-feed", Json::object(), account_.token);
  EXPECT_EQ(revoked.status, 200);
  EXPECT_EQ(service_.get(second).status, 404);
}

TEST_F(CalendarFeed, RecordsAreOnTheCalendarOnlyWhenChosen) {
  // Nine hours after yesterday's local midnight, in milliseconds. On a day when the clocks change
  // this is not exactly 09:00, which does no harm, since the expected start is made from the same
  // instant.
  auto start = service::todos::startOfLocalDay("Europe/Berlin", today_ - 1) + 9 * 3600'000;
  auto r = service_.post("/api/records",
                         {{"content", "读书, 笔记"},
                          {"startTime", service::util::isoUtc(start)},
                          {"endTime", service::util::isoUtc(start + 3600'000)},
                          {"tags", {"学习"}}},
                         account_.token);
  ASSERT_EQ(r.status / 100, 2) << r.raw;
  auto id = r.body["data"]["record"].value("id", std::int64_t{0});
  auto uid = "record-" + std::to_string(id) + "@velmoria";

  // The feed without records is fetched first, because subscribing again with records ends this
  // address.
  auto without = readWithTwoReaders(service_.get(subscribe(false)).raw);
  EXPECT_FALSE(byUid(without["icalendar"], uid));
  auto with = readWithTwoReaders(service_.get(subscribe(true)).raw);
  for (const auto& reader : {"icalendar", "vobject"}) {
    const Json* e = byUid(with[reader], uid);
    ASSERT_TRUE(e) << reader;
    EXPECT_EQ((*e)["summary"], "读书, 笔记");
    // The first 19 characters reach to the seconds; the fraction is dropped because the readers
    // report whole seconds.
    EXPECT_EQ((*e)["start"], service::util::isoUtc(start).substr(0, 19) + "Z");
  }
}

}  // namespace
}  // namespace velmoria::testing
