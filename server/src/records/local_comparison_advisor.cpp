// The comparison's local rules: each plan is measured against the records
// that cover it, the recorded time outside every plan is gathered by tag, and
// what stands out (plans left undone, plans kept in part, much unplanned time,
// the day that drifted most) becomes a short list of suggestions.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "records/comparison_advisor.h"
#include "records/zone_clock.h"

namespace velmoria::service::records {

namespace {

constexpr std::int64_t kMinuteMs = 60'000;
constexpr std::size_t kListedPlans = 12;
constexpr std::size_t kListedUnplanned = 5;

using Span = std::pair<std::int64_t, std::int64_t>;

// Sorted, merged intervals: overlapping records are counted once.
std::vector<Span> merged(const std::vector<ComparedItem>& items) {
  std::vector<Span> spans;
  for (const auto& item : items)
    spans.emplace_back(item.startMs, item.endMs);
  // Sorted by start, a span can only meet the last one in out, so a single pass is enough to merge
  // them.
  std::sort(spans.begin(), spans.end());
  std::vector<Span> out;
  for (const auto& s : spans) {
    // Spans that merely touch are joined too: 9:00–10:00 and 10:00–11:00 become one. The max keeps
    // the later end when one span lies inside another.
    if (!out.empty() && s.first <= out.back().second) {
      out.back().second = std::max(out.back().second, s.second);
    } else {
      out.push_back(s);
    }
  }
  return out;
}

// `by` must be merged already, or time shared by two of its spans would be counted twice. Spans
// that lie apart give a negative overlap, which counts as 0.
std::int64_t covered(const Span& span, const std::vector<Span>& by) {
  std::int64_t sum = 0;
  for (const auto& s : by)
    sum +=
        std::max<std::int64_t>(0, std::min(span.second, s.second) - std::max(span.first, s.first));
  return sum;
}

std::int64_t length(const std::vector<Span>& spans) {
  std::int64_t sum = 0;
  for (const auto& s : spans)
    sum += s.second - s.first;
  return sum;
}

// A whole of zero gives 0 instead of a division by zero, as happens when nothing was planned or
// recorded.
int percent(std::int64_t part, std::int64_t whole) {
  return whole <= 0 ? 0
                    : static_cast<int>(std::lround(static_cast<double>(part) * 100 /
                                                   static_cast<double>(whole)));
}

// Rounds to whole minutes before choosing the unit: 90 minutes reads as 1.5 hours, and 120 minutes
// first gives "2.0", whose ".0" is cut to leave 2.
std::string duration(std::int64_t ms) {
  auto minutes = (ms + kMinuteMs / 2) / kMinuteMs;
  if (minutes < 60) return std::to_string(minutes) + " 分钟";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(minutes) / 60);
  std::string out = text;
  if (out.size() > 2 && out.compare(out.size() - 2, 2, ".0") == 0) out.resize(out.size() - 2);
  return out + " 小时";
}

struct Local {
  CivilDate date;
  int minute = 0;
};

Local local(std::int64_t ms, const ZoneClock& zone) {
  auto seconds = ms / 1000 + zone.offsetAt(ms);
  // Rounds down for times before 1970 as well: second -1 gives (-1 - 86399) / 86400 = day -1 and
  // minute 1439, where plain division would give day 0 and a negative time of day.
  auto days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  return {civilFromDays(days), static_cast<int>((seconds - days * 86400) / 60)};
}

std::string clock(int minute) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", minute / 60, minute % 60);
  return text;
}

std::string dayName(const CivilDate& d) {
  // Day 0, 1 January 1970, was a Thursday, so the names start there. The double modulo keeps the
  // index within 0 to 6 for negative day numbers.
  static const char* const kWeekdays[] = {"周四", "周五", "周六", "周日", "周一", "周二", "周三"};
  auto days = daysFromCivil(d);
  return std::to_string(d.month) + "月" + std::to_string(d.day) + "日 " +
         kWeekdays[((days % 7) + 7) % 7];
}

// "14:00–15:00", with the day in front for a week.
std::string when(const ComparedItem& item, const ZoneClock& zone, bool withDay) {
  auto from = local(item.startMs, zone);
  auto to = local(item.endMs, zone);
  // An end at the very next midnight prints as 24:00 of the starting day, so an hour from 23:00
  // reads 23:00–24:00. Other ends on a different day carry their own date.
  auto end = to.date == from.date
                 ? clock(to.minute)
                 : (to.minute == 0 && daysFromCivil(to.date) == daysFromCivil(from.date) + 1
                        ? "24:00"
                        : dayName(to.date) + " " + clock(to.minute));
  return (withDay ? dayName(from.date) + " " : std::string()) + clock(from.minute) + "–" + end;
}

std::string quoted(const std::string& title) {
  return "「" + (title.empty() ? std::string("未命名") : title) + "」";
}

std::string mainTag(const ComparedItem& item) {
  if (item.tags.empty()) return "未加标签";
  // Without a slash, find gives npos and substr takes the whole tag; "工作/项目A" gives 工作.
  return item.tags.front().substr(0, item.tags.front().find('/'));
}

// The order is fixed by kMarks in analyse, which is indexed by these values.
enum class Kept { Match, Partial, Miss };

// plan and doing point into the ComparisonInput given to analyse, so a result must not outlive
// that input.
struct PlanResult {
  const ComparedItem* plan;
  std::int64_t coveredMs;
  double share;
  Kept kept;
  std::vector<const ComparedItem*> doing;  // records that overlap the plan
};

// Sums over single plans, not merged time: two overlapping plans each add their full length, so a
// day's figure can exceed the planned total in the summary.
struct DayFigures {
  std::int64_t plannedMs = 0;
  std::int64_t coveredMs = 0;
};

// Builds a Markdown report from its arguments alone. analyse first measures plans and records
// against each other, then writes the summary, the plan list, the unplanned time, the days of a
// week and the advice, which reuses the figures gathered before it.
class LocalComparisonAdvisor final : public ComparisonAdvisor {
 public:
  std::string analyse(const ComparisonInput& in, const ZoneClock& zone) const override {
    std::ostringstream out;
    out << "## 计划与实际 · " << in.dateLabel << "\n\n";
    if (in.planned.empty() && in.actual.empty()) {
      out << "这段时间既没有排定时段的计划，也没有时间记录，暂时无从对照。\n\n"
          << "- 给最重要的两三件事排上开始和结束时间；\n- 做完后把实际用时记下来，再回来对照。\n";
      return out.str();
    }
    // Both sides are merged once here, so the totals and overlaps below count a moment one time
    // even where records or plans overlap.
    auto actualSpans = merged(in.actual);
    auto planSpans = merged(in.planned);
    auto actualMs = length(actualSpans);
    auto plannedMs = length(planSpans);

    std::vector<PlanResult> results;
    // An ordered map, so the days later come out in calendar order. Only days on which a plan
    // starts get an entry.
    std::map<std::int64_t, DayFigures> days;  // local day number → figures
    for (const auto& plan : in.planned) {
      Span span{plan.startMs, plan.endMs};
      PlanResult r{&plan, covered(span, actualSpans), 0, Kept::Miss, {}};
      // Plans are expected to end after they start, because their length is the divisor.
      r.share = std::min(
          1.0, static_cast<double>(r.coveredMs) / static_cast<double>(plan.endMs - plan.startMs));
      // For a plan of 60 minutes, 48 recorded minutes give 0.8 and match, 18 give 0.3 and are
      // partial, and less than that is a miss.
      r.kept = r.share >= 0.8 ? Kept::Match : r.share >= 0.3 ? Kept::Partial : Kept::Miss;
      for (const auto& record : in.actual) {
        // Both comparisons are strict, so a record that ends just as the plan starts is not part
        // of it.
        if (record.startMs < plan.endMs && record.endMs > plan.startMs) r.doing.push_back(&record);
      }
      // A plan counts wholly towards the local day it starts on, even when it runs past midnight.
      auto& day = days[daysFromCivil(local(plan.startMs, zone).date)];
      day.plannedMs += plan.endMs - plan.startMs;
      day.coveredMs += std::min(r.coveredMs, plan.endMs - plan.startMs);
      results.push_back(std::move(r));
    }
    auto count = [&](Kept k) {
      return std::count_if(results.begin(), results.end(),
                           [k](const auto& r) { return r.kept == k; });
    };
    auto matched = count(Kept::Match), partial = count(Kept::Partial), missed = count(Kept::Miss);

    // Recorded time outside every plan, by the first level of its main tag.
    std::map<std::string, std::int64_t> unplannedByTag;
    std::vector<std::pair<std::int64_t, const ComparedItem*>> unplanned;
    std::int64_t unplannedMs = 0;
    for (const auto& record : in.actual) {
      auto outside =
          (record.endMs - record.startMs) - covered({record.startMs, record.endMs}, planSpans);
      // Leftovers under a minute stay out of the lists, so a record that overruns its plan by
      // seconds is not shown. The total below still includes them.
      if (outside < kMinuteMs) continue;
      unplannedByTag[mainTag(record)] += outside;
      unplanned.emplace_back(outside, &record);
    }
    // Taken from merged spans, unlike the figures by tag: two records at the same unplanned hour
    // add one hour here but an hour to each of their tags.
    for (const auto& s : actualSpans)
      unplannedMs += (s.second - s.first) - covered(s, planSpans);

    out << "- 计划 " << in.planned.size() << " 项，共 " << duration(plannedMs) << "；实际记录 "
        << in.actual.size() << " 条，共 " << duration(actualMs) << "。\n";
    if (!results.empty()) {
      // Measured over merged plans, so overlapping plans cannot lift the percentage above 100.
      std::int64_t planCovered = 0;
      for (const auto& s : planSpans)
        planCovered += covered(s, actualSpans);
      out << "- 计划时段被记录覆盖 " << percent(planCovered, plannedMs) << "%：吻合 " << matched
          << " 项，部分执行 " << partial << " 项，未执行 " << missed << " 项。\n";
    }
    if (!in.actual.empty()) {
      out << "- 计划之外的记录 " << duration(unplannedMs) << "，占实际时间的 "
          << percent(unplannedMs, actualMs) << "%。\n";
    }

    if (!results.empty()) {
      out << "\n### 计划执行情况\n\n";
      std::vector<const PlanResult*> ordered;
      for (const auto& r : results)
        ordered.push_back(&r);
      // A stable sort keeps plans with the same start in their input order.
      std::stable_sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) {
        return a->plan->startMs < b->plan->startMs;
      });
      std::size_t listed = 0;
      for (const auto* r : ordered) {
        // The counter is compared before it rises: twelve plans are written, and the thirteenth
        // round prints only how many remain, 3 out of 15.
        if (listed++ == kListedPlans) {
          out << "- …另有 " << ordered.size() - kListedPlans << " 项计划\n";
          break;
        }
        static const char* const kMarks[] = {"吻合", "部分执行", "未执行"};
        out << "- " << when(*r->plan, zone, in.week) << " " << quoted(r->plan->title) << "："
            << kMarks[static_cast<int>(r->kept)] << "（覆盖 "
            << static_cast<int>(std::lround(r->share * 100)) << "%）";
        if (r->kept != Kept::Match) {
          std::vector<std::string> titles;
          for (const auto* d : r->doing) {
            auto q = quoted(d->title);
            // Repeated titles are named once and three at most. Untitled records share one quoted
            // name, so they appear as a single entry.
            if (std::find(titles.begin(), titles.end(), q) == titles.end() && titles.size() < 3)
              titles.push_back(q);
          }
          if (titles.empty()) {
            out << "，这段时间没有记录";
          } else {
            out << "，这段时间记录的是";
            for (const auto& title : titles)
              out << title;
          }
        }
        out << "\n";
      }
    }

    if (!unplanned.empty()) {
      out << "\n### 计划之外的时间\n\n";
      // The map is ordered by tag, so its pairs are copied out to be ranked by time. Tags with
      // equal time keep the map's order.
      std::vector<std::pair<std::string, std::int64_t>> byTag(unplannedByTag.begin(),
                                                              unplannedByTag.end());
      std::stable_sort(byTag.begin(), byTag.end(),
                       [](const auto& a, const auto& b) { return a.second > b.second; });
      for (std::size_t i = 0; i < byTag.size() && i < kListedUnplanned; ++i) {
        out << "- " << byTag[i].first << "：" << duration(byTag[i].second) << "\n";
      }
      std::stable_sort(unplanned.begin(), unplanned.end(),
                       [](const auto& a, const auto& b) { return a.first > b.first; });
      out << "\n最长的几段：";
      // The ranking uses the time outside plans, while the range printed is that of the whole
      // record.
      for (std::size_t i = 0; i < unplanned.size() && i < 3; ++i) {
        out << (i ? "、" : "") << quoted(unplanned[i].second->title) << "（"
            << when(*unplanned[i].second, zone, in.week) << "）";
      }
      out << "。\n";
    }

    const DayFigures* worst = nullptr;
    std::int64_t worstDay = 0;
    // With a single day there is nothing to compare; worst then stays null, which also holds back
    // the advice about the day that drifted most.
    if (in.week && days.size() > 1) {
      out << "\n### 按天看\n\n";
      for (const auto& [day, figures] : days) {
        out << "- " << dayName(civilFromDays(day)) << "：计划 " << duration(figures.plannedMs)
            << "，执行 " << duration(figures.coveredMs) << "（"
            << percent(figures.coveredMs, figures.plannedMs) << "%）\n";
        // The strict comparison lets the earliest day win a tie. The pointer stays valid because
        // days is not changed after this.
        if (!worst || figures.plannedMs - figures.coveredMs > worst->plannedMs - worst->coveredMs) {
          worst = &figures;
          worstDay = day;
        }
      }
    }

    out << "\n### 建议\n\n";
    std::vector<std::string> advice;
    auto total = static_cast<std::int64_t>(results.size());
    if (results.empty()) {
      advice.push_back(
          "这段时间没有排定时段的计划。试着给最重要的两三件事排上开始和结束时间，再回来对照。");
    } else if (in.actual.empty()) {
      advice.push_back("还没有实际的时间记录：先把做过的事记下来，对照才有依据。");
    } else {
      // Multiplying avoids fractions. Half the plans missed is enough, partial needs more than
      // half, and matched needs four fifths: of 5 plans, 3 missed give 6 >= 5 and 4 matched give
      // 20 >= 20.
      if (missed * 2 >= total) {
        advice.push_back(
            "一半以上的计划没有执行：计划可能排得过满，下次少排一两项，给意外留出空档。");
      }
      if (partial * 2 > total) {
        advice.push_back(
            "多数计划只执行了一部分：把大块的计划拆成 25～50 分钟的小段，更容易按时完成。");
      }
      if (matched * 5 >= total * 4) advice.push_back("计划几乎都按时执行了，保持现在的节奏。");
    }
    // Without plans all recorded time is unplanned, and the first advice has already said so;
    // hence the check on results.
    if (actualMs > 0 && percent(unplannedMs, actualMs) >= 40 && !results.empty()) {
      advice.push_back("计划之外的时间占了 " + std::to_string(percent(unplannedMs, actualMs)) +
                       "%：看看其中哪些事值得下次提前排进计划，哪些可以少做。");
    }
    if (worst && worst->plannedMs - worst->coveredMs >= 30 * kMinuteMs) {
      advice.push_back(dayName(civilFromDays(worstDay)) + " 的偏差最大（少执行了 " +
                       duration(worst->plannedMs - worst->coveredMs) +
                       "），回想一下那天打乱计划的是什么。");
    }
    // Mixed results can end here: with 3 of 5 plans matched, 1 partial and 1 missed, none of the
    // three shares is reached.
    if (advice.empty()) advice.push_back("计划与实际大体一致；继续记录，趋势会更清楚。");
    for (const auto& line : advice)
      out << "- " << line << "\n";
    return out.str();
  }
};

}  // namespace

std::unique_ptr<ComparisonAdvisor> makeLocalComparisonAdvisor() {
  return std::make_unique<LocalComparisonAdvisor>();
}

}  // namespace velmoria::service::records
