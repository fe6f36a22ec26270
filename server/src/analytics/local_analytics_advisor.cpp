// The analytics writers' local rules: the report reads the period's summary
// (largest tags, busiest hours, change against the previous period, todos)
// and the record check turns each gap it was given into one suggestion.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "analytics/analytics_advisor.h"

namespace velmoria::service::analytics {

namespace {

// Whole hours drop the minutes part: 59 gives "59 分钟", 60 gives "1 小时" and 135 gives "2 小时 15 分钟".
std::string duration(std::int64_t minutes) {
  if (minutes < 60) return std::to_string(minutes) + " 分钟";
  auto text = std::to_string(minutes / 60) + " 小时";
  if (minutes % 60) text += " " + std::to_string(minutes % 60) + " 分钟";
  return text;
}

// Each share is rounded on its own (0.125 becomes 13%), so a list of shares need not add up to
// 100.
std::string percent(double share) {
  return std::to_string(static_cast<int>(std::lround(share * 100))) + "%";
}

// Markdown would read a leading "#", "*" or "[" of a tag name as markup.
std::string plain(const std::string& text) {
  // Going byte by byte cannot split a Chinese character, because the bytes of multi-byte UTF-8
  // never equal these ASCII signs. "C#_x" becomes "C\#\_x".
  std::string out;
  for (char c : text) {
    if (c == '*' || c == '_' || c == '`' || c == '[' || c == ']' || c == '#' || c == '<' ||
        c == '>' || c == '\\') {
      out += '\\';
    }
    out += c;
  }
  return out;
}

std::string dateSpan(const Summary& s) {
  auto first = records::formatDate(records::civilFromDays(s.firstDay));
  auto last = records::formatDate(records::civilFromDays(s.lastDay));
  return first == last ? first : first + " 至 " + last;
}

// Holds no state: each text depends only on the figures passed in, so equal input gives equal
// output.
class LocalAnalyticsAdvisor final : public AnalyticsAdvisor {
 public:
  std::string periodReport(ReportKind kind, const Summary& s) const override {
    return kind == ReportKind::Todos ? todoReport(s) : recordReport(s);
  }

  std::string recordCheck(const RecordCheckStats& st) const override {
    std::vector<std::string> lines;
    auto label = st.periodLabel.empty() ? std::string("这段时间") : st.periodLabel;
    char avg[32];
    std::snprintf(avg, sizeof avg, "%.1f", st.avgDailyHours);
    lines.push_back(label + "共 " + std::to_string(st.totalDays) + " 天，其中 " +
                    std::to_string(st.daysWithRecords) + " 天有记录，共 " +
                    std::to_string(st.totalRecords) + " 条，有记录的日子平均每天 " + avg +
                    " 小时。");
    // Each gap adds its line only when its count is above zero.
    if (st.emptyDays > 0) {
      lines.push_back(
          "有 " + std::to_string(st.emptyDays) +
          " 天完全空白：可以在当晚花两分钟补记主要的几段时间，记录越连续，规律越清楚。");
    }
    if (st.daysUnder8Hours > 0) {
      lines.push_back("有 " + std::to_string(st.daysUnder8Hours) +
                      " 天记录不足 8 小时：留意通勤、吃饭、休息这些容易漏掉的时段。");
    }
    if (st.recordsWithoutTags > 0) {
      lines.push_back(std::to_string(st.recordsWithoutTags) +
                      " 条记录没有标签：补上标签后，“时间去哪了”的分布会更准确。");
    }
    if (st.daysWithoutDiary > 0) {
      lines.push_back("有 " + std::to_string(st.daysWithoutDiary) +
                      " 天有记录却没写印记：睡前写一两句复盘，能帮你记住当天的收获。");
    }
    // Praise needs all four gaps at zero, so it cannot stand beside a suggestion.
    if (st.emptyDays == 0 && st.daysUnder8Hours == 0 && st.recordsWithoutTags == 0 &&
        st.daysWithoutDiary == 0) {
      lines.push_back("记录很完整，继续保持！");
    }
    std::string out;
    for (const auto& l : lines)
      out += l + "\n";
    return out;
  }

 private:
  static std::string recordReport(const Summary& s) {
    auto total = minutesOf(s.now.ms);
    std::string out = "## 时间记录分析（" + dateSpan(s) + "）\n\n";
    // An empty period ends here, before the shares, the peak hour and the advice that need
    // records.
    if (s.now.records == 0) return out + "这段时间还没有记录。\n";
    out += "### 概况\n\n";
    out += "- 共记录 " + duration(total) + "，" + std::to_string(s.now.records) + " 条记录，覆盖 " +
           std::to_string(s.now.activeDays) + " / " + std::to_string(s.days) + " 天。\n";
    // The average runs over all days of the period, including empty ones, and drops the fraction:
    // 100 minutes in 3 days give 33.
    out += "- 日均 " + duration(total / std::max<std::int64_t>(1, s.days)) + "。\n";
    if (s.hasCompare && s.before.ms > 0) {
      auto before = minutesOf(s.before.ms);
      // The word carries the sign and labs the size: 90 minutes after 120 give -25, printed as "少
      // 25%". No change reads as "多 0%".
      auto change = std::lround((static_cast<double>(total) - before) / before * 100);
      out += "- 比上一个同样长的时段" + std::string(change >= 0 ? "多" : "少") + " " +
             std::to_string(std::labs(change)) + "%（上期 " + duration(before) + "）。\n";
    }
    std::vector<std::pair<std::string, std::int64_t>> tags;
    for (const auto& [name, node] : s.now.tree)
      tags.emplace_back(name, node.ms);
    // Largest first; the stable sort leaves tags with equal time in the order of the tree.
    std::stable_sort(tags.begin(), tags.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    out += "\n### 时间去哪了\n\n";
    for (std::size_t i = 0; i < tags.size() && i < 5; ++i) {
      out += std::to_string(i + 1) + ". " + plain(tags[i].first) + "：" +
             duration(minutesOf(tags[i].second)) + "（" +
             percent(static_cast<double>(tags[i].second) / static_cast<double>(s.now.ms)) + "）\n";
    }
    // On a tie max_element returns the first maximum, so the earliest hour wins. Index 9 prints as
    // "9–10".
    auto peak = std::max_element(s.hourMs.begin(), s.hourMs.end()) - s.hourMs.begin();
    out += "\n### 节律\n\n- 最投入的时段是 " + std::to_string(peak) + "–" +
           std::to_string(peak + 1) + " 点。\n";
    const auto& f = s.flags;
    if (f.records > 0) {
      // deep and focus together are the records over one hour, following the duration bands
      // counted in periodSums.
      out += "- 超过 1 小时的记录占 " +
             percent(static_cast<double>(f.deep + f.focus) / static_cast<double>(f.records)) +
             "，不足 15 分钟的碎片占 " +
             percent(static_cast<double>(f.fragment) / static_cast<double>(f.records)) + "。\n";
    }
    out += "\n### 建议\n\n";
    // The list is sorted, so the first entry is the largest. Untagged time is no activity to warn
    // about, and exactly half does not trigger the line.
    if (!tags.empty() && tags[0].first != kUntagged &&
        static_cast<double>(tags[0].second) > 0.5 * static_cast<double>(s.now.ms)) {
      out += "- 一半以上的时间给了“" + plain(tags[0].first) + "”，留意其他方面是否被挤占。\n";
    }
    // More than a third, in whole numbers: 4 of 10 triggers it (12 > 10), 3 of 9 does not.
    if (f.records > 0 && f.fragment * 3 > f.records) {
      out += "- 碎片记录偏多，试着把相近的小事合并成一段专注时间。\n";
    }
    if (s.now.activeDays < s.days) {
      out += "- 有 " + std::to_string(s.days - s.now.activeDays) +
             " 天没有记录，养成每晚补记的习惯会让分析更准。\n";
    }
    // Fewer than 40 % linked: 3 of 10 brings the hint, 4 of 10 does not.
    if (f.records > 0 && static_cast<double>(f.linked) < 0.4 * static_cast<double>(f.records)) {
      out += "- 记录时关联待办，能看到计划与实际的差距。\n";
    }
    out += "- 保持记录，下一期再对比变化。\n";
    return out;
  }

  static std::string todoReport(const Summary& s) {
    const auto& t = s.todos;
    std::string out = "## 待办分析（" + dateSpan(s) + "）\n\n";
    // Returning here also keeps the completion share below from dividing by zero.
    if (t.total == 0) return out + "这段时间还没有待办。\n";
    out += "### 完成情况\n\n";
    out += "- 共 " + std::to_string(t.total) + " 项待办，完成 " + std::to_string(t.completed) +
           " 项（" + percent(static_cast<double>(t.completed) / static_cast<double>(t.total)) +
           "），进行中 " + std::to_string(t.inProgress) + " 项。\n";
    static const char* kQuadrants[] = {"重要紧急", "重要不紧急", "紧急不重要", "不重要不紧急"};
    for (std::size_t q = 0; q < 4; ++q) {
      if (t.quadrantTotal[q] == 0) continue;
      out += "- " + std::string(kQuadrants[q]) + "：" + std::to_string(t.quadrantDone[q]) + " / " +
             std::to_string(t.quadrantTotal[q]) + "\n";
    }
    if (!t.plan.empty()) {
      out += "\n### 计划 vs 实际\n\n";
      // The plan is already in minutes while the actual time is in milliseconds, so only the
      // latter is converted.
      for (const auto& p : t.plan) {
        out += "- " + plain(p.title) + "：计划 " + duration(p.planMinutes) + "，实际 " +
               duration(minutesOf(p.actualMs)) + "\n";
      }
    }
    out += "\n### 建议\n\n";
    // 2 of 5 done triggers this (4 < 5); exactly half does not.
    if (t.completed * 2 < t.total) out += "- 完成率不到一半，试着每天只定三件最重要的事。\n";
    if (t.quadrantTotal[1] > t.quadrantDone[1])
      out += "- 重要不紧急的事最容易被拖延，给它们留出固定时段。\n";
    out += "- 给待办设上预估时长并关联记录，下次就能对比计划与实际。\n";
    return out;
  }
};

}  // namespace

// The class is local to this file, so other code gets it only through this function, and the
// caller owns the result.
std::unique_ptr<AnalyticsAdvisor> makeLocalAnalyticsAdvisor() {
  return std::make_unique<LocalAnalyticsAdvisor>();
}

}  // namespace velmoria::service::analytics
