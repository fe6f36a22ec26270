// The assistant's local reader of free Chinese text, sentence by sentence.
// Unless a case says otherwise, "today" is Thursday 2026-11-05 and the user
// speaks at 12:00 in Asia/Shanghai.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assistant/free_text_reader.h"
#include "records/time_text.h"
#include "records/zone_clock.h"

namespace velmoria::service::assistant {
namespace {

// One item a sentence should give. Fields left out of a row are not ignored: they default to ""
// and are compared, so a row without times asserts that the reader left them empty. In the table,
// records never carry a taskDate or dueTime, and ideas carry content alone.
struct Expected {
  std::string type, content, start = "", end = "", taskDate = "", dueTime = "";
};

// A table row, filled by position. A row that needs another zone or record mode must therefore
// spell out every field before it, and reordering the members would silently change what the rows
// mean.
struct Sentence {
  std::string text;
  std::vector<Expected> items;
  // Day words count from this date and not from now. The New Year row keeps today at 2026-12-31
  // while now is already 08:00 on January 1 in Shanghai, and 今晚 still means the 31st.
  std::string today = "2026-11-05";
  std::string now = "2026-11-05T04:00:00Z";
  std::string zone = "Asia/Shanghai";
  bool recordsOnly = false;
};

// GoogleTest uses this to print a failing row as its sentence; without it the parameter would show
// as raw bytes. It has to live in the namespace of Sentence to be found.
std::ostream& operator<<(std::ostream& os, const Sentence& s) {
  return os << s.text;
}

// Builds the request the way every test here needs it and runs the reader. The expected items in
// the sentence are not looked at, so tests with their own checks pass an empty list. With no
// library given, the reader has no tags to choose from.
ReadResult readSentence(const Sentence& s, std::vector<std::string> library = {}) {
  ReadRequest request;
  request.text = s.text;
  // The check also does the work, since the call inside it fills request.today. It is EXPECT
  // because ASSERT returns without a value and cannot be used in a function that returns a result.
  EXPECT_TRUE(records::parsePlainDate(s.today, &request.today));
  // The result is dereferenced without a check, so the now of every row must be a valid instant.
  request.nowMs = *records::parseInstant(s.now);
  request.zone = records::ZoneClock::of(s.zone);
  request.recordsOnly = s.recordsOnly;
  request.library = std::move(library);
  return readFreeText(request);
}

class ReaderSentences : public ::testing::TestWithParam<Sentence> {};

// Runs once for each row and compares items by position, so the order in which things were said is
// part of the expectation. Certainty, tags, notes and source text are not compared here; the tests
// after the table cover them.
TEST_P(ReaderSentences, GiveTheItemsAPersonMeans) {
  const auto& s = GetParam();
  auto result = readSentence(s);
  // This must stop the test on a mismatch, because the loop indexes result.items by the expected
  // count and would read past the end of a shorter result.
  ASSERT_EQ(result.items.size(), s.items.size()) << s.text;
  for (std::size_t i = 0; i < s.items.size(); ++i) {
    const auto& got = result.items[i];
    const auto& want = s.items[i];
    // Several rows hold more than one item, so a failure needs both the sentence and the index to
    // be traced.
    SCOPED_TRACE(s.text + " / item " + std::to_string(i));
    EXPECT_EQ(got.type, want.type);
    EXPECT_EQ(got.content, want.content);
    // Times are compared as text on the user's local clock, not in UTC. A record with a clock but
    // no length, such as 10点开会, has a start and an empty end.
    EXPECT_EQ(got.startTime, want.start);
    EXPECT_EQ(got.endTime, want.end);
    // The task day is the day the thing starts. 今晚11点半 for two hours ends at 01:30 on the 6th, but
    // its taskDate stays the 5th.
    EXPECT_EQ(got.taskDate, want.taskDate);
    EXPECT_EQ(got.dueTime, want.dueTime);
  }
}

const char* R = "record";
const char* T = "todo";
const char* I = "inbox";

INSTANTIATE_TEST_SUITE_P(
    Sentences, ReaderSentences,
    ::testing::Values(
        // Things done, with and without times: a time never said stays empty.
        Sentence{"上午写了2小时方案", {{R, "写方案"}}},
        Sentence{"昨天晚上8点复习了一个半小时",
                 {{R, "复习", "2026-11-04 20:00", "2026-11-04 21:30"}}},
        Sentence{"9:00-10:30 读书", {{R, "读书", "2026-11-05 09:00", "2026-11-05 10:30"}}},
        Sentence{"上午9点到11点开会", {{R, "开会", "2026-11-05 09:00", "2026-11-05 11:00"}}},
        Sentence{"8点半到9点一刻吃早饭", {{R, "吃早饭", "2026-11-05 08:30", "2026-11-05 09:15"}}},
        Sentence{"从8点开始学了两小时英语",
                 {{R, "学英语", "2026-11-05 08:00", "2026-11-05 10:00"}}},
        Sentence{"从上午十点开始开会开了两个小时",
                 {{R, "开会", "2026-11-05 10:00", "2026-11-05 12:00"}}},
        Sentence{"从晚上8点开始看了两个小时书",
                 {{R, "看书", "2026-11-05 20:00", "2026-11-05 22:00"}}},
        Sentence{"凌晨1点到3点加班", {{R, "加班", "2026-11-05 01:00", "2026-11-05 03:00"}}},
        Sentence{"昨晚11点到凌晨1点看电影",
                 {{R, "看电影", "2026-11-04 23:00", "2026-11-05 01:00"}}},
        Sentence{"前天下午跑步40分钟", {{R, "跑步"}}},
        Sentence{"前天下午4点跑步40分钟", {{R, "跑步", "2026-11-03 16:00", "2026-11-03 16:40"}}},
        Sentence{"上周五晚上聚餐了", {{R, "聚餐"}}}, Sentence{"半小时冥想", {{R, "冥想"}}},
        Sentence{"九点一刻到十点半开了个短会",
                 {{R, "开个短会", "2026-11-05 09:15", "2026-11-05 10:30"}}},
        Sentence{"今天下午两点到三点半开了周会",
                 {{R, "开周会", "2026-11-05 14:00", "2026-11-05 15:30"}}},
        Sentence{"刚才跑了5公里", {{R, "跑5公里"}}},
        Sentence{"10点开会", {{R, "开会", "2026-11-05 10:00"}}},
        Sentence{"早上7点起床跑步半小时",
                 {{R, "起床跑步", "2026-11-05 07:00", "2026-11-05 07:30"}}},
        Sentence{"今早6点半到7点晨读了", {{R, "晨读", "2026-11-05 06:30", "2026-11-05 07:00"}}},
        Sentence{"我吃了一点东西", {{R, "吃一点东西"}}}, Sentence{"看了一下午书", {{R, "看书"}}},
        Sentence{"一点到两点午休了", {{R, "午休", "2026-11-05 13:00", "2026-11-05 14:00"}}},
        Sentence{"今天从早上9点一直工作到下午6点",
                 {{R, "工作", "2026-11-05 09:00", "2026-11-05 18:00"}}},
        Sentence{"凌晨两点才睡", {{R, "睡", "2026-11-05 02:00"}}},
        Sentence{"复习了1.5小时", {{R, "复习"}}}, Sentence{"练了一个小时瑜伽", {{R, "练瑜伽"}}},
        Sentence{"一刻钟冥想了", {{R, "冥想"}}}, Sentence{"2小时30分钟写了代码", {{R, "写代码"}}},
        Sentence{"20:30 写了总结", {{R, "写总结", "2026-11-05 20:30"}}},
        Sentence{"20:30开始跑步，跑了40分钟",
                 {{R, "跑步", "2026-11-05 20:30", "2026-11-05 21:10"}}},
        Sentence{"20:30-22:00 写了日记", {{R, "写日记", "2026-11-05 20:30", "2026-11-05 22:00"}}},
        Sentence{"8点-9点 读书", {{R, "读书", "2026-11-05 08:00", "2026-11-05 09:00"}}},
        Sentence{"9:00～10:00 开会", {{R, "开会", "2026-11-05 09:00", "2026-11-05 10:00"}}},
        Sentence{"早8点到9点背单词", {{R, "背单词", "2026-11-05 08:00", "2026-11-05 09:00"}}},
        Sentence{"11点到1点吃午饭", {{R, "吃午饭", "2026-11-05 11:00", "2026-11-05 13:00"}}},
        Sentence{"上个月15号交了房租", {{R, "交房租"}}},
        Sentence{"2026-11-03 14:00-15:00 面试了一个候选人",
                 {{R, "面试一个候选人", "2026-11-03 14:00", "2026-11-03 15:00"}}},
        // Things to do: the day and the clock, as said.
        Sentence{"明天下午3点开会", {{T, "开会", "", "", "2026-11-06", "15:00"}}},
        Sentence{"今晚11点半打游戏，大概两个小时",
                 {{T, "打游戏", "2026-11-05 23:30", "2026-11-06 01:30", "2026-11-05", "23:30"}}},
        Sentence{"下周一上午10点交报告", {{T, "交报告", "", "", "2026-11-09", "10:00"}}},
        Sentence{"下个月1号交房租", {{T, "交房租", "", "", "2026-12-01"}}},
        Sentence{"后天要去医院复查", {{T, "去医院复查", "", "", "2026-11-07"}}},
        Sentence{"提醒我明早8点吃药", {{T, "吃药", "", "", "2026-11-06", "08:00"}}},
        Sentence{"买牛奶", {{T, "买牛奶"}}},
        Sentence{"明天9点到10点半复习高数",
                 {{T, "复习高数", "2026-11-06 09:00", "2026-11-06 10:30", "2026-11-06", "09:00"}}},
        Sentence{"这周六去爬山", {{T, "去爬山", "", "", "2026-11-07"}}},
        Sentence{"周日下午打球", {{T, "打球", "", "", "2026-11-08"}}},
        Sentence{"11月20日下午3点体检", {{T, "体检", "", "", "2026-11-20", "15:00"}}},
        Sentence{"下午一点半开会", {{T, "开会", "", "", "2026-11-05", "13:30"}}},
        Sentence{"晚上八点到九点半跑步",
                 {{T, "跑步", "2026-11-05 20:00", "2026-11-05 21:30", "2026-11-05", "20:00"}}},
        Sentence{"晚上11点半到12点半洗澡",
                 {{T, "洗澡", "2026-11-05 23:30", "2026-11-06 00:30", "2026-11-05", "23:30"}}},
        Sentence{"打算下午4点去取快递", {{T, "去取快递", "", "", "2026-11-05", "16:00"}}},
        Sentence{"需要准备周五的汇报材料", {{T, "汇报材料", "", "", "2026-11-06"}}},
        Sentence{"下下周一开组会", {{T, "开组会", "", "", "2026-11-16"}}},
        Sentence{"大后天考试", {{T, "考试", "", "", "2026-11-08"}}},
        Sentence{"上周五的会议纪要要补一下", {{T, "会议纪要要补", "", "", "2026-10-30"}}},
        Sentence{"周末去爬山", {{T, "去爬山", "", "", "2026-11-07"}}},
        Sentence{"后天晚上7点和朋友吃饭", {{T, "和朋友吃饭", "", "", "2026-11-07", "19:00"}}},
        Sentence{"3点开会", {{T, "开会", "", "", "2026-11-05", "15:00"}}},
        Sentence{"今天晚上要加班到10点", {{T, "加班", "", "", "2026-11-05"}}},
        Sentence{"下周五之前把报告写完", {{T, "把报告写完", "", "", "2026-11-13"}}},
        Sentence{"下周一到周三出差", {{T, "出差", "", "", "2026-11-09"}}},
        Sentence{
            "今晚七点到九点约了朋友吃饭",
            {{T, "约朋友吃饭", "2026-11-05 19:00", "2026-11-05 21:00", "2026-11-05", "19:00"}}},
        // Ideas keep their whole line, commas included.
        Sentence{"记个想法：做个周报自动生成功能", {{I, "做个周报自动生成功能"}}},
        Sentence{"灵感：睡前写三行日记", {{I, "睡前写三行日记"}}},
        Sentence{"突然想到可以做一个番茄钟插件", {{I, "可以做一个番茄钟插件"}}},
        Sentence{"有个点子：做一个记账小程序，可以语音输入",
                 {{I, "做一个记账小程序，可以语音输入"}}},
        // Several things in one text; a day said once holds for what follows.
        Sentence{"今天上午开了两小时会，下午三点要去健身房练一小时，昨晚还复习了一个半小时",
                 {{R, "开会"},
                  {T, "去健身房练", "2026-11-05 15:00", "2026-11-05 16:00", "2026-11-05", "15:00"},
                  {R, "复习"}}},
        Sentence{"昨天开会讨论了需求，下午写代码", {{R, "开会讨论需求"}, {R, "写代码"}}},
        Sentence{"今天上午9点到10点，和老板开会",
                 {{R, "和老板开会", "2026-11-05 09:00", "2026-11-05 10:00"}}},
        Sentence{"早上8点开始背单词背到9点",
                 {{R, "背单词", "2026-11-05 08:00", "2026-11-05 09:00"}}},
        Sentence{"早上跑步半小时，然后吃早饭，9点开始上班",
                 {{R, "跑步"}, {R, "吃早饭"}, {R, "上班", "2026-11-05 09:00"}}},
        Sentence{"今天9点到9点半开了站会，10点到12点写代码",
                 {{R, "开站会", "2026-11-05 09:00", "2026-11-05 09:30"},
                  {R, "写代码", "2026-11-05 10:00", "2026-11-05 12:00"}}},
        Sentence{"昨天晚上8点复习了一个半小时\n明天下午3点开会\n记个想法：周报模板",
                 {{R, "复习", "2026-11-04 20:00", "2026-11-04 21:30"},
                  {T, "开会", "", "", "2026-11-06", "15:00"},
                  {I, "周报模板"}}},
        // Days across a month's end and a year's.
        Sentence{"明天上午9点面试",
                 {{T, "面试", "", "", "2026-02-01", "09:00"}},
                 "2026-01-31",
                 "2026-01-31T04:00:00Z"},
        Sentence{"昨天下午2点到4点写了论文",
                 {{R, "写论文", "2026-02-28 14:00", "2026-02-28 16:00"}},
                 "2026-03-01",
                 "2026-03-01T04:00:00Z"},
        Sentence{"今晚11点到明天凌晨1点守岁了",
                 {{R, "守岁", "2026-12-31 23:00", "2027-01-01 01:00"}},
                 "2026-12-31",
                 "2027-01-01T00:00:00Z"},
        // The same words, the same moment, in two zones: past in one, still to come in the other.
        Sentence{"下午3点到4点开会",
                 {{R, "开会", "2026-11-05 15:00", "2026-11-05 16:00"}},
                 "2026-11-05",
                 "2026-11-05T19:00:00Z",
                 "Asia/Shanghai"},
        Sentence{"下午3点到4点开会",
                 {{T, "开会", "2026-11-05 15:00", "2026-11-05 16:00", "2026-11-05", "15:00"}},
                 "2026-11-05",
                 "2026-11-05T19:00:00Z",
                 "America/New_York"},
        // Record mode: only what happened, as records.
        Sentence{"今天上午开了两小时会，下午三点要去健身房练一小时，昨晚还复习了一个半小时",
                 {{R, "开会"}, {R, "复习"}},
                 "2026-11-05",
                 "2026-11-05T04:00:00Z",
                 "Asia/Shanghai",
                 true},
        Sentence{"上午开了两小时会，下午读书",
                 {{R, "开会"}, {R, "读书"}},
                 "2026-11-05",
                 "2026-11-05T04:00:00Z",
                 "Asia/Shanghai",
                 true},
        Sentence{
            "明天下午3点开会", {}, "2026-11-05", "2026-11-05T04:00:00Z", "Asia/Shanghai", true},
        Sentence{"晚上八点到九点半跑步",
                 {{R, "跑步", "2026-11-05 20:00", "2026-11-05 21:30"}},
                 "2026-11-05",
                 "2026-11-05T04:00:00Z",
                 "Asia/Shanghai",
                 true}));

TEST(ReaderKinds, SayWhetherTheWordsOrOnlyTheClockDecided) {
  struct Case {
    const char* text;
    bool explicitType;
  };
  for (const auto& c : std::vector<Case>{{"昨天晚上8点复习了一个半小时", true},
                                         {"明天下午3点开会", true},
                                         {"下午三点要去健身房", true},
                                         {"今晚11点半打游戏", false},
                                         {"10点开会", false},
                                         {"记个想法：周报", true}}) {
    auto result = readSentence(Sentence{c.text, {}});
    ASSERT_EQ(result.items.size(), 1U) << c.text;
    EXPECT_EQ(result.items[0].explicitType, c.explicitType) << c.text;
  }
}

// Hash words leave the content and split in two: a tag the library holds is suggested, one it
// lacks is offered as new. So #工作 #工作/周会 gives 工作 as suggested and 工作/周会 as fresh. Without hash
// words, suggestions come from the meaning of the text, as 复习 brings 学习.
TEST(ReaderTags, TakeHashWordsAndSuggestFromTheLibrary) {
  // Parents are listed beside their children, so plain 跑步 can suggest both 健康/跑步 and 健康.
  std::vector<std::string> library{"工作", "工作/会议", "学习", "健康", "健康/跑步"};
  struct Case {
    const char* text;
    std::string content;
    std::vector<std::string> suggested, fresh;
  };
  // The lists are compared in order, and the closer match comes first: 工作/会议 before 工作. A hash tag
  // narrows the result, as #健康/跑步 brings no 健康 with it. The path of four levels in the last case
  // is not offered as a new tag, though it too is cut from the content.
  for (const auto& c : std::vector<Case>{
           {"8点到9点读书 #学习/英语", "读书", {}, {"学习/英语"}},
           {"跑步30分钟，记到#健康/跑步", "跑步", {"健康/跑步"}, {}},
           {"上午开了会 #工作 #工作/周会", "开会", {"工作"}, {"工作/周会"}},
           {"下午开会讨论会议纪要", "开会讨论会议纪要", {"工作/会议", "工作"}, {}},
           {"晚上去跑步", "去跑步", {"健康/跑步", "健康"}, {}},
           {"复习了一个半小时", "复习", {"学习"}, {}},
           {"买牛奶", "买牛奶", {}, {}},
           {"记到#工作/项目A/开发/前端 写代码", "写代码", {"工作"}, {}},
       }) {
    // The library is passed by value, so each case starts from the full list even though
    // readSentence moves its copy into the request.
    auto result = readSentence(Sentence{c.text, {}}, library);
    ASSERT_EQ(result.items.size(), 1U) << c.text;
    EXPECT_EQ(result.items[0].content, c.content) << c.text;
    EXPECT_EQ(result.items[0].suggestedTags, c.suggested) << c.text;
    EXPECT_EQ(result.items[0].newSuggestedTags, c.fresh) << c.text;
  }
}

TEST(ReaderReply, CountsTheKindsAndNamesRecordsWithoutTimes) {
  auto result =
      readSentence(Sentence{"昨天晚上8点复习了一个半小时，上午写了2小时方案，明天下午3点开会", {}});
  // Stops here on a wrong count, since the checks below read items[1].
  ASSERT_EQ(result.items.size(), 3U);
  // The reply is compared whole, so any change to its wording or punctuation has to be made here
  // too.
  EXPECT_EQ(result.reply,
            "识别到 3 条：2 条时间记录、1 条待办，请逐条确认。其中 1 条没有说清开始和结束时间，"
            "我不会替你猜，请补充后再保存。");
  EXPECT_EQ(result.items[1].note, "只说了时长，没有说从几点开始；请补充开始和结束时间");
  // The source keeps the clause as it was said, with its time words and 了 but without the commas
  // around it, whereas content is cut down to 写方案.
  EXPECT_EQ(result.items[1].source, "上午写了2小时方案");
  // Text made only of punctuation is not an error for the reader; it just gives no items.
  EXPECT_TRUE(readSentence(Sentence{"，。！", {}}).items.empty());
}

}  // namespace
}  // namespace velmoria::service::assistant
