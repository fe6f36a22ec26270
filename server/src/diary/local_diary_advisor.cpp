// The diary writers' local rules: sums and shares of the day's records for the
// summary, sentence clean-up for a spoken review, the first phrase of the day
// for its title, and the moments in time order for a draft.
#include <algorithm>
#include <map>

#include "diary/diary_advisor.h"

namespace velmoria::service::diary {

namespace {

// Sixty minutes is where hours start, and a zero remainder is left out: 45 gives "45 分钟", 90 gives
// "1 小时 30 分钟" and 120 gives just "2 小时".
std::string duration(std::int64_t minutes) {
  if (minutes < 60) return std::to_string(minutes) + " 分钟";
  auto text = std::to_string(minutes / 60) + " 小时";
  if (minutes % 60) text += " " + std::to_string(minutes % 60) + " 分钟";
  return text;
}

// Going byte by byte is fine for UTF-8, since every byte of a multi-byte character is 0x80 or
// above and cannot equal one of these four marks. The double quote is covered because
// composeDraft() also puts escaped text inside double-quoted attributes.
std::string escapeHtml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Splits UTF-8 text into code points kept as small strings.
std::vector<std::string> codePoints(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the length, so "，" becomes one three-byte string. A stray
    // continuation byte counts as length 1, which keeps the loop moving forward on malformed
    // input.
    std::size_t len = c < 0x80           ? 1
                      : (c >> 5) == 0x6  ? 2
                      : (c >> 4) == 0xe  ? 3
                      : (c >> 3) == 0x1e ? 4
                                         : 1;
    // A character cut off at the end of the text is shortened to the bytes that are left. No byte
    // is dropped, so joining the pieces gives back the input.
    len = std::min(len, text.size() - i);
    out.push_back(text.substr(i, len));
    i += len;
  }
  return out;
}

// The ASCII full stop is not a sentence end here, so "3.5 公里" stays in one piece. A line break
// does count as one.
bool isSentenceEnd(const std::string& cp) {
  return cp == "。" || cp == "！" || cp == "？" || cp == "!" || cp == "?" || cp == "\n" ||
         cp == "；";
}

// Besides the ASCII blanks this matches the no-break space and the full-width space, which are
// multi-byte and so need comparing as whole code points. The line break is left to trimBlank().
bool isBlank(const std::string& cp) {
  return cp == " " || cp == "\t" || cp == "\r" || cp == "\xC2\xA0" || cp == "　";
}

std::string trimBlank(const std::string& text) {
  auto cps = codePoints(text);
  std::size_t from = 0, to = cps.size();
  while (from < to && (isBlank(cps[from]) || cps[from] == "\n"))
    ++from;
  while (to > from && (isBlank(cps[to - 1]) || cps[to - 1] == "\n"))
    --to;
  std::string out;
  for (std::size_t i = from; i < to; ++i)
    out += cps[i];
  return out;
}

// Cuts after each end mark and keeps the mark with its sentence; a line break cuts too but is not
// kept. Text after the last mark becomes a final sentence, and no returned string is empty, which
// organiseSpokenReview() relies on.
std::vector<std::string> sentences(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  for (const auto& cp : codePoints(text)) {
    if (cp != "\n") current += cp;
    if (isSentenceEnd(cp)) {
      auto s = trimBlank(current);
      // A lone mark is dropped, so "好！！" gives only "好！": the second mark would otherwise become a
      // sentence of its own.
      if (!s.empty() && !(codePoints(s).size() == 1 && isSentenceEnd(s))) out.push_back(s);
      current.clear();
    }
  }
  auto rest = trimBlank(current);
  if (!rest.empty()) out.push_back(rest);
  return out;
}

std::string withoutFillers(std::string text) {
  static const std::vector<std::string> fillers{"嗯嗯",     "嗯",     "呃",
                                                "那个那个", "就是说", "然后然后"};
  for (const auto& filler : fillers) {
    // The position stays put after an erase because the following text has moved up to it, so
    // repeated fillers are caught as well.
    for (std::size_t at = 0; (at = text.find(filler, at)) != std::string::npos;)
      text.erase(at, filler.size());
  }
  return text;
}

// A share in whole per cent, rounded half up as the analytics page rounds it.
std::int64_t roundedShare(std::int64_t part, std::int64_t total) {
  return (part * 200 + total) / (total * 2);
}

// "今天", or the date itself ("2026年5月4日") for any other day.
std::string dayName(const std::string& date, bool isToday) {
  if (isToday) return "今天";
  auto year = date.substr(0, 4);
  // stoi drops the leading zero, so "05" is printed as 5. The fixed offsets need a date in
  // YYYY-MM-DD form, and stoi throws when there are no digits to read.
  auto month = std::stoi(date.substr(5, 2));
  auto day = std::stoi(date.substr(8, 2));
  return year + "年" + std::to_string(month) + "月" + std::to_string(day) + "日";
}

// The sample data every style preview is written from.
std::vector<DayRecord> sampleDay() {
  constexpr std::int64_t k9am = 1'767'229'200'000;  // 2026-01-01 09:00 in UTC+08:00
  constexpr std::int64_t kHour = 3'600'000;
  return {{k9am, k9am + 90 * 60'000, "读完《时间简史》第三章", {"学习/阅读"}},
          {k9am + 5 * kHour, k9am + 7 * kHour, "写项目方案", {"工作"}},
          {k9am + 10 * kHour, k9am + 10 * kHour + 40 * 60'000, "夜跑五公里", {"运动"}}};
}

std::vector<WrittenDay> sampleWeek() {
  return {{"2026-01-05", "周一把项目方案写完了第一版，晚上读了半小时书。"},
          {"2026-01-07", "周三跑步五公里，状态不错；下午的评审会提了三条修改意见。"},
          {"2026-01-09", "周五改完方案交了出去，给自己放了个早下班。"}};
}

// The text in the chosen voice, length, person and tone.
std::string styled(std::string text, const StylePrefs& prefs) {
  auto lines = std::vector<std::string>{};
  for (std::size_t at = 0; at <= text.size();) {
    auto end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    // Empty lines are skipped, so the blank line before the last heading of a weekly draft neither
    // counts towards the length nor shows up in the result.
    if (end > at) lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (prefs.length == "short" && lines.size() > 2) lines.resize(2);
  if (prefs.length == "medium" && lines.size() > 4) lines.resize(4);
  if (prefs.length == "long")
    lines.push_back(
        "回头看这些时间，每一段都有它的分量：做完的事值得记下，没做完的也在提醒下一步往哪里走。");
  auto replaceAll = [](std::string& s, const std::string& from, const std::string& to) {
    // The search moves on past the inserted text, so a replacement that contained the searched
    // phrase could not be matched again without end.
    for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
      s.replace(at, from.size(), to);
  };
  std::string out;
  for (auto& line : lines) {
    if (prefs.person == "first") {
      // These phrases must match the wording that dailySummary() and weeklyJournalDraft() produce.
      // If that wording changes there, the person setting silently stops having an effect.
      replaceAll(line, "今天共记录", "我今天记录了");
      replaceAll(line, "本周", "我这一周");
    } else if (prefs.person == "second") {
      replaceAll(line, "今天共记录", "你今天记录了");
      replaceAll(line, "本周", "你这一周");
    }
    out += line + "\n";
  }
  if (prefs.tone == "warm") out = "辛苦了，先给自己一点掌声。\n" + out;
  if (prefs.tone == "encouraging") out += "做得很好，继续保持这个节奏！\n";
  if (prefs.tone == "sharp") out = "直说重点：\n" + out;
  if (prefs.tone == "plain") replaceAll(out, "！", "。");
  auto custom = trimBlank(prefs.custom);
  // Added after the plain tone has swapped its exclamation marks, so the person's own request
  // keeps its punctuation.
  if (!custom.empty()) out += "（已照你的要求：" + custom + "）\n";
  if (!out.empty()) out.pop_back();
  return out;
}

class LocalDiaryAdvisor final : public DiaryAdvisor {
 public:
  // The sample day is written as today on purpose of the wording: only then does the summary
  // contain "今天共记录", which styled() looks for. The three sample records last 90, 120 and 40
  // minutes, so the preview totals "4 小时 10 分钟" with 工作 at 48%.
  std::string stylePreview(bool weekly, const StylePrefs& prefs) const override {
    auto text = weekly ? weeklyJournalDraft("2026-01-05", sampleWeek())
                       : dailySummary("2026-01-01", sampleDay(), true);
    return styled(std::move(text), prefs);
  }

  std::string dailySummary(const std::string& date, const std::vector<DayRecord>& records,
                           bool isToday) const override {
    std::int64_t total = 0;
    std::map<std::string, std::int64_t> byTag;
    std::vector<std::string> order;
    const DayRecord* longest = nullptr;
    // Starting at -1 lets even a zero-minute record become the longest one; the check for more
    // than 0 minutes further down keeps such a record out of the text.
    std::int64_t longestMinutes = -1;
    for (const auto& r : records) {
      // Each record is cut to whole minutes before summing, and one that ends before it starts
      // counts as 0 rather than reducing the total.
      auto minutes = std::max<std::int64_t>(0, (r.endMs - r.startMs) / 60000);
      total += minutes;
      // Only the first tag counts, and only its part before the slash: "学习/阅读" is added to "学习". A
      // record with several tags is therefore counted once, and the shares cannot add up to more
      // than the day.
      std::string tag =
          r.tags.empty() ? "未分类" : r.tags.front().substr(0, r.tags.front().find('/'));
      if (tag.empty()) tag = "未分类";
      if (!byTag.count(tag)) order.push_back(tag);
      byTag[tag] += minutes;
      if (minutes > longestMinutes) {
        longestMinutes = minutes;
        longest = &r;
      }
    }
    // The order list holds tags as first seen, because the map sorts by name. The stable sort
    // keeps that order between tags with equal time.
    std::stable_sort(order.begin(), order.end(),
                     [&](const auto& a, const auto& b) { return byTag[a] > byTag[b]; });
    std::string out = dayName(date, isToday) + "共记录 " + std::to_string(records.size()) +
                      " 段时间，合计 " + duration(total) + "。\n";
    // A total above zero means there is at least one tag, so front() is valid and roundedShare()
    // does not divide by zero.
    if (total > 0) {
      const auto& top = order.front();
      out += "用时最多的是「" + top + "」：" + duration(byTag[top]) + "，占 " +
             std::to_string(roundedShare(byTag[top], total)) + "%。\n";
      if (order.size() > 1) {
        out += "时间分布：";
        for (std::size_t i = 0; i < order.size() && i < 5; ++i) {
          if (i) out += "、";
          out += order[i] + " " + duration(byTag[order[i]]);
        }
        out += "。\n";
      }
    }
    if (longest && longestMinutes > 0) {
      auto content = trimBlank(longest->content);
      if (content.empty()) content = "未命名的事项";
      out += "最长的一段是「" + content + "」，持续 " + duration(longestMinutes) + "。\n";
    }
    auto day = isToday ? std::string("今天") : std::string("这一天");
    if (total >= 8 * 60) {
      out += day + "安排得很充实，记得留出休息的时间。";
    } else if (total >= 3 * 60) {
      out += "节奏平稳，之后可以继续保持。";
    } else {
      out += "记录不多，不妨多记几笔，看看时间都去了哪里。";
    }
    return out;
  }

  // Puts three sentences in a paragraph, so seven sentences become paragraphs of 3, 3 and 1.
  // Fillers go first, so a sentence made only of them disappears instead of taking a place.
  std::string organiseSpokenReview(const std::string& spokenText) const override {
    auto parts = sentences(withoutFillers(spokenText));
    std::string out;
    std::string paragraph;
    int inParagraph = 0;
    for (auto& s : parts) {
      auto cps = codePoints(s);
      // Sentences that ended at a line break or at the end of the text carry no mark, and without
      // one they would run into the next sentence.
      if (!isSentenceEnd(cps.back())) s += "。";
      paragraph += s;
      if (++inParagraph == 3) {
        out += paragraph + "\n";
        paragraph.clear();
        inParagraph = 0;
      }
    }
    if (!paragraph.empty()) out += paragraph + "\n";
    if (!out.empty()) out.pop_back();
    return out;
  }

  std::string dayTitle(const std::string& dayText) const override {
    std::string first;
    for (const auto& cp : codePoints(dayText)) {
      if (isSentenceEnd(cp) || cp == "，" || cp == ",") {
        // Marks before the first real text are skipped: "，今天很好。" gives "今天很好". The comma ends the
        // phrase here, though it does not end a sentence elsewhere.
        if (!trimBlank(first).empty()) break;
        first.clear();
        continue;
      }
      first += cp;
    }
    auto cps = codePoints(trimBlank(first));
    if (cps.empty()) return "平凡而珍贵的一天";
    std::string title;
    // The limit is 12 code points, not bytes, so a Chinese character is never cut in half.
    for (std::size_t i = 0; i < cps.size() && i < 12; ++i)
      title += cps[i];
    return title;
  }

  // Moments in their order with their images, then the day's time as a list,
  // then the todos done and left: the person's own words stay as written.
  std::string composeDraft(const std::string&, const DayMaterials& day) const override {
    // Lines already in the diary come first, one paragraph each, ahead of the moments.
    std::string html;
    std::size_t from = 0;
    while (from <= day.diaryText.size()) {
      auto end = day.diaryText.find('\n', from);
      if (end == std::string::npos) end = day.diaryText.size();
      auto line = trimBlank(day.diaryText.substr(from, end - from));
      if (!line.empty()) html += "<p>" + escapeHtml(line) + "</p>";
      from = end + 1;
    }
    for (const auto& m : day.moments) {
      auto text = trimBlank(m.text);
      // A moment with neither text nor time gets no paragraph, but its images are still written
      // below.
      if (!text.empty() || !m.clock.empty()) {
        html += "<p>";
        if (!m.clock.empty()) html += "<strong>" + escapeHtml(m.clock) + "</strong> ";
        html += escapeHtml(text) + "</p>";
      }
      for (const auto& image : m.images) {
        html += "<div class=\"image-container\" data-image-container=\"true\"><img src=\"" +
                escapeHtml(image) + "\" alt=\"印记图片\" data-scale=\"75\"></div>";
      }
    }
    if (!day.activities.empty()) {
      std::int64_t total = 0;
      for (const auto& a : day.activities)
        total += a.minutes;
      html += "<h4>时间都去了哪儿</h4><p>这一天记录了 " + std::to_string(day.activities.size()) +
              " 段时间，共 " + durationText(total) + "。</p><ul>";
      for (const auto& a : day.activities) {
        auto content = trimBlank(a.content);
        html += "<li>" + escapeHtml(a.from) + "–" + escapeHtml(a.to) + " " +
                escapeHtml(content.empty() ? "未命名的记录" : content);
        if (!a.tags.empty()) html += "（" + escapeHtml(a.tags.front()) + "）";
        html += "</li>";
      }
      html += "</ul>";
    }
    if (!day.todos.empty()) {
      std::vector<std::string> done, open;
      // Titles are escaped here, before joining, so the joined lists go into the HTML as they are.
      for (const auto& t : day.todos)
        (t.done ? done : open).push_back(escapeHtml(trimBlank(t.title)));
      html += "<h4>待办</h4><p>完成了 " + std::to_string(done.size()) + " / " +
              std::to_string(day.todos.size()) + " 件待办";
      html += done.empty() ? "。" : "：" + joined(done, "、") + "。";
      html += "</p>";
      if (!open.empty()) html += "<p>还没完成：" + joined(open, "、") + "。</p>";
    }
    return html;
  }

  std::string weeklyJournalDraft(const std::string&,
                                 const std::vector<WrittenDay>& days) const override {
    static const char* kWeekdays[] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
    std::string out =
        "【本周做了什么】\n本周写下了 " + std::to_string(days.size()) + " 天的印记。\n";
    for (const auto& day : days) {
      int weekday = weekdayOf(day.date);
      auto parts = sentences(day.plainText);
      std::string first = parts.empty() ? "" : parts.front();
      auto cps = codePoints(first);
      // Counts code points, so a first sentence of 41 or more is cut to 40 plus an ellipsis. A day
      // without any text falls back to a line about pictures.
      if (cps.size() > 40) {
        first.clear();
        for (std::size_t i = 0; i < 40; ++i)
          first += cps[i];
        first += "…";
      }
      out += std::string(kWeekdays[weekday]) + "：" + (first.empty() ? "写下了一些图片" : first) +
             "\n";
    }
    out += "\n【下周打算】\n";
    return out;
  }

 private:
  static std::string durationText(std::int64_t minutes) {
    auto h = minutes / 60, m = minutes % 60;
    if (h == 0) return std::to_string(m) + " 分钟";
    return std::to_string(h) + " 小时" + (m ? " " + std::to_string(m) + " 分钟" : "");
  }
  static std::string joined(const std::vector<std::string>& parts, const std::string& glue) {
    std::string out;
    for (const auto& p : parts)
      out += (out.empty() ? "" : glue) + p;
    return out;
  }
  // 0 for Monday … 6 for Sunday, by the civil calendar.
  static int weekdayOf(const std::string& date) {
    int y = std::stoi(date.substr(0, 4)), m = std::stoi(date.substr(5, 2)),
        d = std::stoi(date.substr(8, 2));
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count as part of the year before, which puts the leap day at the end of
    // the year. For 2026-01-05 the sum is 2025 + 506 - 20 + 5 + 0 + 5 = 2521, and 2521 % 7 = 1 is
    // Monday counted from Sunday; the last step turns that into 0.
    if (m < 3) y -= 1;
    int sunday0 = (y + y / 4 - y / 100 + y / 400 + offsets[m - 1] + d) % 7;
    return (sunday0 + 6) % 7;
  }
};

}  // namespace

std::unique_ptr<DiaryAdvisor> makeLocalDiaryAdvisor() {
  return std::make_unique<LocalDiaryAdvisor>();
}

}  // namespace velmoria::service::diary
