/*
 * Turns free Chinese text into proposed items by word lists and fixed rules. readFreeText splits
 * the text into clauses, and readClause takes times, tags and a first idea of the kind from each,
 * leaving the rest as content. Clauses without content are then merged into a neighbour, a named
 * day is carried forward, and after that the kinds are settled and the items filled. The order
 * matters, since a kind may depend on a merged start or a carried day. Matching works on UTF-32,
 * so one index is one code point.
 */
#include "assistant/free_text_reader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string_view>

#include "assistant/time_words.h"

namespace velmoria::service::assistant {

using records::CivilDate;

namespace {

constexpr std::size_t kMaxItems = 30;
// Applies to known and new tags separately, so one item can carry five of each.
constexpr std::size_t kMaxTags = 5;

// The enumeration comma 、 and the colon are left out, so 买菜、做饭 stays one clause and 20:30 is not
// torn apart.
bool isClauseBreak(char32_t c) {
  return c == U'，' || c == U',' || c == U'。' || c == U'；' || c == U';' || c == U'！' ||
         c == U'!' || c == U'？' || c == U'?' || c == U'\n' || c == U'\r';
}

bool isBlank(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\u3000';
}

bool contains(std::u32string_view s, std::u32string_view word) {
  return s.find(word) != std::u32string_view::npos;
}

// ---- what kind of thing a clause speaks of ----

enum class Kind { Unknown, Record, Todo, Idea };

constexpr std::array<std::u32string_view, 11> kIdeaWords{
    U"想法", U"灵感", U"点子", U"念头",     U"收集箱",  U"备忘",
    U"脑洞", U"主意", U"idea", U"突然想到", U"想到一个"};
constexpr std::array<std::u32string_view, 7> kFirmTodoWords{U"提醒", U"记得", U"别忘", U"不要忘",
                                                            U"待办", U"todo", U"TODO"};
constexpr std::array<std::u32string_view, 9> kDoneWords{
    U"已经", U"刚才", U"刚刚", U"做完", U"写完了", U"完成了", U"搞定", U"结束了", U"读完了"};
constexpr std::array<std::u32string_view, 14> kTodoWords{
    U"需要", U"准备", U"打算", U"计划",   U"得去", U"想去", U"将要",
    U"该去", U"等会", U"待会", U"一会儿", U"稍后", U"回头", U"要"};

// 了 as the mark of something done, not inside 了解, 为了, 除了, 别忘了.
bool saysDone(std::u32string_view s) {
  for (auto w : kDoneWords)
    if (contains(s, w)) return true;
  // Looks at each 了 in turn, so an excused one does not hide a real one: in 为了开会买了票 the first is
  // passed over and the second counts.
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != U'了') continue;
    if (i + 1 < s.size() && s[i + 1] == U'解') continue;
    if (i > 0 && (s[i - 1] == U'为' || s[i - 1] == U'除' || s[i - 1] == U'忘' || s[i - 1] == U'罢'))
      continue;
    return true;
  }
  return false;
}

// 要 as intent, not inside 重要, 主要, 只要, 要是, 不要紧.
bool saysTodo(std::u32string_view s) {
  for (auto w : kTodoWords) {
    if (w != U"要") {
      if (contains(s, w)) return true;
      continue;
    }
    // An excused 要 does not end the search either: 重要 alone says nothing, but 要去重要的会 is caught by
    // its first 要.
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] != U'要') continue;
      if (i > 0 && (s[i - 1] == U'重' || s[i - 1] == U'主' || s[i - 1] == U'只' ||
                    s[i - 1] == U'需' || s[i - 1] == U'想' || s[i - 1] == U'不'))
        continue;
      if (i + 1 < s.size() && (s[i + 1] == U'是' || s[i + 1] == U'紧' || s[i + 1] == U'点'))
        continue;
      return true;
    }
  }
  return false;
}

// ---- content ----

constexpr std::array<std::u32string_view, 40> kLeadingFillers{
    U"然后", U"接着", U"之后", U"另外",   U"并且",   U"而且", U"还有",   U"以及",
    U"我们", U"我",   U"还",   U"也",     U"又",     U"再",   U"就",     U"都",
    U"先",   U"才",   U"一直", U"提醒我", U"记得要", U"记得", U"别忘了", U"别忘记",
    U"需要", U"准备", U"打算", U"计划",   U"想要",   U"要",   U"得",     U"将",
    U"已经", U"刚刚", U"刚才", U"刚",     U"大概",   U"大约", U"差不多", U"的"};
constexpr std::array<std::u32string_view, 20> kIdeaLeads{
    U"记个想法", U"有个想法",     U"一个想法", U"记一个想法", U"记个灵感", U"记个点子", U"有个点子",
    U"有个灵感", U"想到一个主意", U"有个主意", U"一个主意",   U"突然想到", U"想到",     U"主意",
    U"想法",     U"灵感",         U"点子",     U"记一下",     U"记下",     U"备忘"};
constexpr std::array<std::u32string_view, 9> kTrailing{U"吧", U"啊", U"呀", U"呢",  U"哦",
                                                       U"嘛", U"了", U"的", U"一下"};

bool isEdgeMark(char32_t c) {
  return isBlank(c) || c == U'，' || c == U',' || c == U'、' || c == U'：' || c == U':' ||
         c == U'。' || c == U'.' || c == U'；' || c == U';' || c == U'！' || c == U'!' ||
         c == U'？' || c == U'?' || c == U'～' || c == U'~' || c == U'-';
}

std::u32string trimMarks(std::u32string s) {
  std::size_t a = 0, b = s.size();
  while (a < b && isEdgeMark(s[a]))
    ++a;
  while (b > a && isEdgeMark(s[b - 1]))
    --b;
  return s.substr(a, b - a);
}

// Strips `word` only when something follows it, so a clause that is just 计划 keeps its content.
// With `s` already trimmed at both ends, what remains is never empty.
bool stripLeading(std::u32string& s, std::u32string_view word) {
  if (s.size() > word.size() && s.compare(0, word.size(), word) == 0) {
    s = trimMarks(s.substr(word.size()));
    return true;
  }
  return false;
}

// Cuts a clause down to the activity itself. An idea loses its lead words and fillers but
// otherwise keeps its wording; other kinds also lose 了, 左右 and closing particles.
std::u32string cleanContent(std::u32string s, bool idea) {
  s = trimMarks(std::move(s));
  if (idea) {
    for (bool again = true; again;) {
      again = false;
      for (auto w : kIdeaLeads)
        if (stripLeading(s, w)) again = true;
    }
  }
  // Repeats until a whole pass strips nothing, as fillers pile up in any order: 然后我还要去买菜 becomes
  // 去买菜. The list has longer words before their own beginnings; with 我 ahead of 我们, a stray 们
  // would be left.
  for (bool again = true; again;) {
    again = false;
    for (auto w : kLeadingFillers)
      if (stripLeading(s, w)) again = true;
  }
  if (!idea) {
    std::u32string out;
    // 吃了早饭 becomes 吃早饭, while 了解, 为了 and 除了 keep their 了 because it is part of the word.
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] == U'了' && !(i + 1 < s.size() && s[i + 1] == U'解') &&
          !(i > 0 && (s[i - 1] == U'为' || s[i - 1] == U'除')))
        continue;
      out.push_back(s[i]);
    }
    s = std::move(out);
    for (auto pos = s.find(U"左右"); pos != std::u32string::npos; pos = s.find(U"左右"))
      s.erase(pos, 2);
    // Trimming is repeated because taking off a particle can bare a mark or another particle. The
    // size test leaves at least one character.
    for (bool again = true; again;) {
      again = false;
      s = trimMarks(std::move(s));
      for (auto w : kTrailing) {
        if (s.size() > w.size() && s.compare(s.size() - w.size(), w.size(), w) == 0) {
          s.erase(s.size() - w.size());
          again = true;
        }
      }
    }
  }
  // Runs of blanks become one.
  std::u32string out;
  for (char32_t c : trimMarks(std::move(s))) {
    if (isBlank(c) && !out.empty() && isBlank(out.back())) continue;
    out.push_back(isBlank(c) ? U' ' : c);
  }
  return out;
}

// ---- tags ----

bool tagChar(char32_t c) {
  return !isBlank(c) && c != U'#' && c != U'＃' && !isClauseBreak(c) && c != U'、';
}

// Brings a written tag to the form used for comparing with the library: levels are trimmed and
// empty ones dropped, so 工作//项目A/ gives 工作/项目A. An empty result means the path is refused.
std::string normalisedPath(std::u32string_view raw) {
  std::vector<std::u32string> segments;
  std::u32string current;
  auto flush = [&] {
    auto seg = trimMarks(current);
    if (!seg.empty()) segments.push_back(seg);
    current.clear();
  };
  for (char32_t c : raw) {
    if (c == U'/')
      flush();
    else
      current.push_back(c);
  }
  flush();
  if (segments.empty() || segments.size() > 3) return {};
  std::u32string joined;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (segments[i].size() > 20) return {};
    if (i) joined.push_back(U'/');
    joined += segments[i];
  }
  // Lengths are in characters, not bytes, and the slashes count: three levels of 20 make 62 and
  // are refused, though each level passes on its own.
  return joined.size() <= 60 ? toUtf8(joined) : std::string{};
}

constexpr std::array<std::u32string_view, 9> kTagVerbs{U"记到", U"记在", U"记为", U"记入",  U"归到",
                                                       U"归入", U"放到", U"标签", U"标记为"};

// "#工作/项目A" words of the clause, with the words that lead them (记到#工作).
std::vector<std::string> takeTags(std::u32string_view s, std::vector<Span>& spans) {
  std::vector<std::string> tags;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != U'#' && s[i] != U'＃') continue;
    std::size_t j = i + 1;
    while (j < s.size() && tagChar(s[j]))
      ++j;
    if (j == i + 1) continue;
    auto path = normalisedPath(s.substr(i + 1, j - i - 1));
    std::size_t from = i;
    for (auto verb : kTagVerbs) {
      if (from >= verb.size() && s.substr(from - verb.size(), verb.size()) == verb) {
        from -= verb.size();
        break;
      }
    }
    // The span covers the leading verb as well, and is added even when the path was refused, so
    // the words never end up in the content. In 开会记到#工作 it runs from 2 to 7 and leaves 开会.
    spans.push_back({from, j});
    if (!path.empty() && std::find(tags.begin(), tags.end(), path) == tags.end())
      tags.push_back(path);
    // Steps back one so that the loop's increment lands on the character that ended the tag;
    // #工作#项目 thus gives two tags.
    i = j - 1;
  }
  return tags;
}

// A topic with fewer than 16 words would end in empty views; librarySuggestions skips those, since
// an empty word is found in any text.
struct Topic {
  std::u32string_view root;
  std::array<std::u32string_view, 16> words;
};
// Which library roots an activity belongs to, by the words people use for it.
constexpr std::array<Topic, 5> kTopics{{
    {U"工作",
     {U"开会", U"会议", U"方案", U"周报", U"报告", U"项目", U"需求", U"加班", U"客户", U"代码",
      U"邮件", U"汇报", U"文档", U"上班", U"会", U"评审"}},
    {U"学习",
     {U"复习", U"学习", U"读书", U"看书", U"背单词", U"上课", U"课程", U"作业", U"考试", U"阅读",
      U"论文", U"刷题", U"英语", U"预习", U"练字", U"网课"}},
    {U"健康",
     {U"健身", U"跑步", U"锻炼", U"瑜伽", U"游泳", U"运动", U"散步", U"骑行", U"打球", U"健身房",
      U"午睡", U"冥想", U"拉伸", U"爬山", U"篮球", U"羽毛球"}},
    {U"娱乐",
     {U"游戏", U"电影", U"追剧", U"看剧", U"综艺", U"动漫", U"刷视频", U"K歌", U"桌游", U"打牌",
      U"演唱会", U"逛街", U"音乐", U"小说", U"漫画", U"直播"}},
    {U"生活",
     {U"做饭", U"买菜", U"打扫", U"洗衣", U"购物", U"吃饭", U"家务", U"收拾", U"洗澡", U"午饭",
      U"晚饭", U"早饭", U"遛狗", U"取快递", U"理发", U"搬家"}},
}};

// Other names a root goes by in people's libraries.
bool rootMatches(std::u32string_view topic, std::u32string_view segment) {
  if (topic == segment) return true;
  if (topic == U"健康") return segment == U"运动" || segment == U"健身";
  if (topic == U"娱乐") return segment == U"休闲" || segment == U"游戏";
  return false;
}

// Unlike normalisedPath it neither trims nor drops empty levels, and it returns at least one
// segment, so callers may use back().
std::vector<std::u32string> segmentsOf(std::u32string_view path) {
  std::vector<std::u32string> out;
  std::u32string cur;
  for (char32_t c : path) {
    if (c == U'/') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  out.push_back(cur);
  return out;
}

// Picks at most three library paths for a clause without tags. For 晨间跑步 and a library of 健康 and
// 健康/跑步, the first pass finds 健康/跑步 by its last level, then the topic words add 健康. Paths of more
// than three levels are not considered.
std::vector<std::string> librarySuggestions(std::u32string_view content,
                                            const std::vector<std::u32string>& library) {
  std::vector<std::string> out;
  auto add = [&](const std::u32string& path) {
    auto text = toUtf8(path);
    if (out.size() < 3 && std::find(out.begin(), out.end(), text) == out.end()) out.push_back(text);
  };
  if (content.empty()) return out;
  // A library path whose last level the content names (健康/跑步 for 跑步); deeper paths first.
  for (int depth = 3; depth >= 1; --depth) {
    for (const auto& path : library) {
      auto segs = segmentsOf(path);
      if (static_cast<int>(segs.size()) != depth) continue;
      const auto& leaf = segs.back();
      // A last level of one character has to be the whole content, as a single character turns up
      // inside too many unrelated words.
      if (leaf.size() >= 2 || (leaf.size() == 1 && content == leaf)) {
        if (contains(content, leaf)) add(path);
      }
    }
  }
  // Then the root of the topic the activity belongs to.
  for (const auto& topic : kTopics) {
    bool named = false;
    for (auto w : topic.words)
      if (!w.empty() && contains(content, w)) named = true;
    if (!named) continue;
    for (const auto& path : library) {
      auto segs = segmentsOf(path);
      if (segs.size() == 1 && rootMatches(topic.root, segs[0])) add(path);
    }
  }
  return out;
}

// ---- clauses ----

struct Clause {
  std::u32string text;
  TimeReading time;
  std::vector<std::string> tags;
  std::u32string content;
  Kind kind = Kind::Unknown;
  bool firmKind = false;
};

// Cuts at clause breaks and drops pieces that hold nothing but marks. An idea lead is recognised
// only when it is exactly what the clause holds so far, so it has to stand at the start.
std::vector<std::u32string> splitClauses(std::u32string_view text) {
  std::vector<std::u32string> out;
  std::u32string cur;
  auto flush = [&] {
    auto t = trimMarks(cur);
    if (!t.empty()) out.push_back(t);
    cur.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (isClauseBreak(c)) {
      flush();
      continue;
    }
    cur.push_back(c);
    // An idea takes the rest of its line: its commas are part of it.
    if (cur.size() <= 6) {
      bool idea = false;
      for (auto w : kIdeaLeads)
        if (w.size() >= 2 && w != U"想到" && cur == w) idea = true;
      if (idea) {
        std::size_t end = text.find(U'\n', i + 1);
        if (end == std::u32string_view::npos) end = text.size();
        cur.append(text.substr(i + 1, end - i - 1));
        flush();
        // Lands on the newline, which the loop's increment then passes; at the end of the text the
        // loop stops.
        i = end;
      }
    }
  }
  flush();
  return out;
}

// Marks positions before copying, so overlapping time and tag spans do no harm. A run of cut
// characters leaves one blank, except at the very start of the text.
std::u32string withoutSpans(std::u32string_view s, std::vector<Span> spans) {
  std::vector<bool> cut(s.size(), false);
  for (const auto& sp : spans)
    for (std::size_t i = sp.begin; i < sp.end && i < s.size(); ++i)
      cut[i] = true;
  std::u32string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!cut[i])
      out.push_back(s[i]);
    else if (i > 0 && !cut[i - 1])
      out.push_back(U' ');  // words on both sides stay apart
  }
  return out;
}

Clause readClause(std::u32string text, const CivilDate& today) {
  Clause c;
  c.text = std::move(text);
  bool idea = false;
  for (auto w : kIdeaWords)
    if (contains(c.text, w)) idea = true;
  // Times inside an idea are not read, so they stay in its wording; tags are still taken out
  // below.
  c.time = idea ? TimeReading{} : readTimeWords(c.text, today);
  auto spans = c.time.spans;
  c.tags = takeTags(c.text, spans);
  auto rest = withoutSpans(c.text, spans);
  // Blanks left by the cut words only matter between Latin words.
  std::u32string joined;
  // Characters above 0x2E7F are taken as Chinese script, which needs no blanks: 和 Tom 开会 becomes
  // 和Tom开会, while read book keeps its blank. Blanks the user typed are treated the same way.
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == U' ' && i > 0 && i + 1 < rest.size() &&
        (rest[i - 1] > 0x2E7F || rest[i + 1] > 0x2E7F))
      continue;
    joined.push_back(rest[i]);
  }
  c.content = cleanContent(joined, idea);
  // 开会开了两小时, 背单词背到9点: the verb said again before the length or the end goes.
  auto& k = c.content;
  // 开会开 becomes 开会. Three characters are required so that a doubled verb such as 看看 stays whole,
  // and the script test spares Latin words that begin and end alike.
  if (!idea && (c.time.durationMinutes || c.time.endMinute) && k.size() >= 3 &&
      k.back() == k.front() && k.back() > 0x2E7F)
    k.pop_back();
  if (idea) {
    c.kind = Kind::Idea;
    c.firmKind = true;
    return c;
  }
  for (auto w : kFirmTodoWords) {
    if (contains(c.text, w)) {
      c.kind = Kind::Todo;
      c.firmKind = true;
      return c;
    }
  }
  if (saysDone(c.text)) {
    c.kind = Kind::Record;
    c.firmKind = true;
  } else if (saysTodo(c.text)) {
    c.kind = Kind::Todo;
    c.firmKind = true;
  }
  return c;
}

// A clause with nothing of its own to do (大概两个小时, 记到#学习) adds to the one before.
void mergeInto(Clause& into, const Clause& from) {
  const auto& t = from.time;
  // Values already in `into` win throughout. A length is not taken over when an end is known,
  // since the two could disagree. For a start of 20:30 (1230) and 40 minutes the end becomes 1270,
  // which is 21:10.
  if (t.durationMinutes && !into.time.durationMinutes && !into.time.endMinute) {
    into.time.durationMinutes = t.durationMinutes;
    if (into.time.startMinute) into.time.endMinute = *into.time.startMinute + *t.durationMinutes;
  }
  if (t.startMinute && !into.time.startMinute) {
    // Start and end are taken over together, so that the end belongs to this start; without one,
    // the length already known supplies it. An end may pass 1440: 23:30 plus an hour is 1470.
    into.time.startMinute = t.startMinute;
    into.time.endMinute = t.endMinute;
    if (!t.endMinute && into.time.durationMinutes)
      into.time.endMinute = *t.startMinute + *into.time.durationMinutes;
  }
  if (t.day && !into.time.day) {
    into.time.day = t.day;
    into.time.dayDirection = t.dayDirection;
  }
  for (const auto& tag : from.tags)
    if (std::find(into.tags.begin(), into.tags.end(), tag) == into.tags.end())
      into.tags.push_back(tag);
  // In 20:30开始跑步，跑了40分钟 the 了 of the second clause makes the first a firm record.
  if (!into.firmKind && from.firmKind && from.kind != Kind::Idea) {
    into.kind = from.kind;
    into.firmKind = true;
  }
}

// The instant, in milliseconds, of a local wall clock. Minutes past 1440 run on into the next day
// by plain arithmetic.
std::int64_t instantOf(const CivilDate& day, int minutes, const records::ZoneClock& zone) {
  std::int64_t wall = (records::daysFromCivil(day) * 1440 + minutes) * 60000LL;
  std::int64_t guess = wall;
  // The zone's offset depends on the instant being sought, so the wall time serves as the first
  // guess. With a constant offset one round is enough; the others can correct a guess that fell on
  // the wrong side of an offset change.
  for (int round = 0; round < 3; ++round)
    guess = wall - static_cast<std::int64_t>(zone.offsetAt(guess)) * 1000;
  return guess;
}

std::string clockText(int minutes) {
  int rest = 0;
  dayOfMinute(CivilDate{}, minutes, &rest);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", rest / 60, rest % 60);
  return buf;
}

std::string summary(const std::vector<ProposedItem>& items, bool recordsOnly) {
  if (items.empty()) return {};
  std::size_t records = 0, todos = 0, ideas = 0, untimed = 0;
  for (const auto& item : items) {
    if (item.type == "record") {
      ++records;
      if (item.startTime.empty() || item.endTime.empty()) ++untimed;
    } else if (item.type == "todo") {
      ++todos;
    } else {
      ++ideas;
    }
  }
  std::string text;
  // readFreeText has turned the items it kept into records in this mode, so there are no other
  // kinds to list.
  if (recordsOnly) {
    text = "识别到 " + std::to_string(records) + " 条已发生的活动。";
  } else {
    std::vector<std::string> parts;
    if (records) parts.push_back(std::to_string(records) + " 条时间记录");
    if (todos) parts.push_back(std::to_string(todos) + " 条待办");
    if (ideas) parts.push_back(std::to_string(ideas) + " 条想法");
    text = "识别到 " + std::to_string(items.size()) + " 条：";
    for (std::size_t i = 0; i < parts.size(); ++i)
      text += (i ? "、" : "") + parts[i];
    text += "，请逐条确认。";
  }
  if (untimed)
    text += "其中 " + std::to_string(untimed) +
            " 条没有说清开始和结束时间，我不会替你猜，请补充后再保存。";
  return text;
}

}  // namespace

ReadResult readFreeText(const ReadRequest& request) {
  ReadResult result;
  auto zone = request.zone ? request.zone : records::ZoneClock::of("Asia/Shanghai");
  std::vector<std::u32string> library;
  for (const auto& path : request.library)
    library.push_back(toU32(path));
  auto has = [&](const std::string& path) {
    return std::find(request.library.begin(), request.library.end(), path) != request.library.end();
  };

  std::vector<Clause> clauses;
  std::optional<Clause> leading;
  for (auto& text : splitClauses(toU32(request.text))) {
    auto clause = readClause(std::move(text), request.today);
    // 20:30开始跑步，跑了40分钟: a length with a lone verb belongs to the thing before it.
    bool onlyLength = clause.time.durationMinutes && !clause.time.startMinute && !clause.time.day &&
                      clause.content.size() <= 1 && clause.kind != Kind::Idea;
    // Merging backwards is tried first, so a time said alone waits for the next clause only when
    // no clause precedes it or the last one is an idea.
    if ((clause.content.empty() || onlyLength) && !clauses.empty() &&
        clauses.back().kind != Kind::Idea) {
      mergeInto(clauses.back(), clause);
      continue;
    }
    // 今天上午9点到10点，和老板开会: the times said first belong to the thing said next.
    if (clause.content.empty()) {
      if (clause.time.saysTime() || !clause.tags.empty()) leading = std::move(clause);
      continue;
    }
    if (leading) {
      // What the clause says itself wins; the waiting times and tags only fill its gaps.
      mergeInto(clause, *leading);
      leading.reset();
    }
    clauses.push_back(std::move(clause));
  }

  // A day named once holds for the clauses after it (昨天上午开会，下午读书).
  std::optional<CivilDate> carriedDay;
  int carriedDirection = 0;
  // Runs after the merging, so a day that came from a clause without content is carried too. It
  // goes forward only, until another clause names its own day; ideas neither take it nor end it.
  for (auto& c : clauses) {
    if (c.kind == Kind::Idea) continue;
    if (c.time.day) {
      carriedDay = c.time.day;
      carriedDirection = c.time.dayDirection;
    } else if (carriedDay) {
      c.time.day = carriedDay;
      c.time.dayDirection = carriedDirection;
    }
  }

  Kind previousKind = Kind::Unknown;
  for (auto& c : clauses) {
    if (result.items.size() >= kMaxItems) break;
    if (c.content.empty()) continue;
    const auto& t = c.time;
    CivilDate day = t.day.value_or(request.today);
    Kind kind = c.kind;
    bool firm = c.firmKind;
    // 跑步半小时，然后吃早饭: a clause that says neither when nor which kind goes with the one
    // before.
    if (kind == Kind::Unknown && !t.saysTime() && !t.tonight &&
        (previousKind == Kind::Record || previousKind == Kind::Todo))
      kind = previousKind;
    if (kind == Kind::Unknown) {
      if (t.dayDirection < 0) {
        kind = Kind::Record;
        firm = true;
      } else if (t.dayDirection > 0) {
        kind = Kind::Todo;
        firm = true;
      } else if (t.tonight) {
        kind = Kind::Todo;
      } else if (t.startMinute) {
        kind = instantOf(day, *t.startMinute, *zone) > request.nowMs ? Kind::Todo : Kind::Record;
      } else if (t.saysTime()) {
        kind = Kind::Record;
      } else {
        kind = Kind::Todo;
      }
    }
    // 今晚七点约了朋友吃饭: said tonight of a time still to come, it is a plan.
    if (kind == Kind::Record && t.tonight && t.startMinute &&
        instantOf(day, *t.startMinute, *zone) > request.nowMs) {
      kind = Kind::Todo;
      firm = false;
    }
    if (request.recordsOnly) {
      // Only what happened: plans and ideas stay out; an unsure kind counts as done.
      if (kind == Kind::Idea || (kind == Kind::Todo && firm)) continue;
      kind = Kind::Record;
    }

    // Plans and ideas skipped above do not reach this line, so they do not hand their kind to the
    // next clause.
    previousKind = kind;
    ProposedItem item;
    item.type = kind == Kind::Record ? "record" : (kind == Kind::Todo ? "todo" : "inbox");
    item.explicitType = firm;
    item.content = toUtf8(c.content);
    item.source = toUtf8(c.text);
    if (kind == Kind::Record) {
      if (t.startMinute) item.startTime = wallClock(day, *t.startMinute);
      // An end said without a start is not filled in, and the note then asks for both.
      if (t.startMinute && t.endMinute) item.endTime = wallClock(day, *t.endMinute);
      if (!t.startMinute && t.durationMinutes)
        item.note = "只说了时长，没有说从几点开始；请补充开始和结束时间";
      else if (!t.startMinute)
        item.note = "没有说清开始和结束时间，请补充";
      else if (!t.endMinute)
        item.note = "只有开始时间，请补充结束时间或时长";
    } else if (kind == Kind::Todo) {
      if (t.day || t.startMinute || t.tonight) {
        int minuteOfDay = 0;
        // The date comes from dayOfMinute, as the clock in clockText does, so taskDate and dueTime
        // describe the same moment.
        auto taskDay = t.startMinute ? dayOfMinute(day, *t.startMinute, &minuteOfDay) : day;
        item.taskDate = records::formatDate(taskDay);
        if (t.startMinute) item.dueTime = clockText(*t.startMinute);
      }
      if (t.startMinute && t.endMinute) {
        item.startTime = wallClock(day, *t.startMinute);
        item.endTime = wallClock(day, *t.endMinute);
      }
    }

    std::vector<std::string> chosen;
    // A tag counts as known only if it equals a library path exactly; any other is offered as new.
    for (const auto& tag : c.tags) {
      if (has(tag)) {
        if (item.suggestedTags.size() < kMaxTags) item.suggestedTags.push_back(tag);
      } else if (item.newSuggestedTags.size() < kMaxTags) {
        item.newSuggestedTags.push_back(tag);
      }
    }
    // Guessing from the words is left to clauses without tags, so it never adds to what the user
    // wrote.
    if (c.tags.empty()) item.suggestedTags = librarySuggestions(c.content, library);
    result.items.push_back(std::move(item));
  }
  // Built from the finished list, so its counts leave out whatever was skipped or fell beyond
  // kMaxItems.
  result.reply = summary(result.items, request.recordsOnly);
  return result;
}

}  // namespace velmoria::service::assistant
