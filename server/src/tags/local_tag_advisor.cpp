// The tag coach's local rules: they read the library's shape (levels, names,
// uses, last uses) and turn what they find into concrete steps the tag page
// can carry out (merge, archive, add a level, split).
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "tags/tag_advisor.h"
#include "util/text.h"

namespace velmoria::service::tags {

namespace {

// Turns a tag profile into a health score and a Markdown report by fixed thresholds. One survey
// pass builds the tag tree, the groups of repeated names, the idle and rare tags and the
// percentages; the report then runs its rules over those figures. Scoring prefers the number sent
// with the profile and surveys the tags only when there is none. Nothing is kept between calls, so
// the same profile and time give the same answer.
constexpr std::int64_t kDayMs = 86400 * 1000LL;
constexpr std::size_t kListed = 8;

std::string lastLevel(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string firstLevel(const std::string& path) { return path.substr(0, path.find('/')); }

// Returns an empty string for a one-level path, which is how survey recognises a root; "a/b/c"
// gives "a/b".
std::string parentOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string code(const std::string& path) { return "`" + path + "`"; }

// A whole of zero gives 0 instead of a division, which covers an empty library.
int percent(double part, double whole) { return whole <= 0 ? 0 : static_cast<int>(std::lround(part * 100 / whole)); }

// The figures every rule below reads.
struct Survey {
  std::vector<CoachProfile::Tag> tags;        // distinct paths in the order sent
  // Lookups with [] add a 0 entry for a prefix that was not sent as a tag itself, so such nodes
  // count as unused.
  std::map<std::string, std::int64_t> uses;   // path → recent uses
  std::set<std::string> nodes;                // every path and every prefix
  std::vector<std::string> roots;
  std::map<std::string, std::vector<std::string>> children;  // node → direct children
  std::vector<std::vector<std::string>> sameName;             // same last level, two places or more
  // Idle tags were neither used nor added within 90 days; rare ones are still active but have just
  // one or two recent uses.
  std::vector<CoachProfile::Tag> idle, rare;
  std::int64_t totalUses = 0;
  int coverage = 0, stillUsed = 0, unique = 100, score = 0;
};

// Works in three steps that build on each other: tags into a tree of nodes, nodes into groups of
// equal names, then tags into active and idle. The percentages and the score come last because
// they need all three.
Survey survey(const CoachProfile& profile, std::int64_t now) {
  Survey s;
  std::set<std::string> seen;
  for (const auto& t : profile.tags) {
    // For a path sent twice the first entry wins; counting both would inflate totalUses.
    if (t.path.empty() || !seen.insert(t.path).second) continue;
    s.tags.push_back(t);
    s.uses[t.path] = t.recentUses;
    s.totalUses += std::max<std::int64_t>(0, t.recentUses);
    std::string prefix;
    std::size_t from = 0;
    // Walks the prefixes from the root down: "a/b/c" yields "a", "a/b" and "a/b/c". On the last
    // round slash is npos, so substr takes the full path.
    for (;;) {
      auto slash = t.path.find('/', from);
      prefix = t.path.substr(0, slash);
      // Only a prefix seen for the first time is linked, so a parent shared by many tags appears
      // once among the roots or children.
      if (s.nodes.insert(prefix).second) {
        auto parent = parentOf(prefix);
        if (parent.empty()) {
          s.roots.push_back(prefix);
        } else {
          s.children[parent].push_back(prefix);
        }
      }
      if (slash == std::string::npos) break;
      from = slash + 1;
    }
  }
  std::map<std::string, std::vector<std::string>> byName;
  // Names are compared by lower-cased last level, and prefixes that are not tags themselves take
  // part too, so "work" and "home/Work" fall into one group.
  for (const auto& node : s.nodes) byName[util::toLower(lastLevel(node))].push_back(node);
  std::int64_t repeats = 0;
  for (auto& [name, paths] : byName) {
    if (paths.size() < 2) continue;
    // One place per name is legitimate, so a group of three adds two repeats.
    repeats += static_cast<std::int64_t>(paths.size()) - 1;
    // The most used path must come first: the report proposes merging the second path of a group
    // into the first.
    std::stable_sort(paths.begin(), paths.end(), [&](const auto& a, const auto& b) { return s.uses[a] > s.uses[b]; });
    s.sameName.push_back(paths);
  }
  // Larger groups go first because the report covers just the first three.
  std::stable_sort(s.sameName.begin(), s.sameName.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  std::int64_t used = 0, withLevels = 0;
  for (const auto& t : s.tags) {
    // A tag younger than the idle period has not had the time to go unused.
    bool active = (t.lastUsed && now - *t.lastUsed <= 90 * kDayMs) ||
                  (t.addedAt && now - *t.addedAt <= 90 * kDayMs);
    // Exactly 90 days still counts as active, and a tag with neither date is idle.
    if (active) {
      ++used;
      if (t.recentUses > 0 && t.recentUses <= 2) s.rare.push_back(t);
    } else {
      s.idle.push_back(t);
    }
    if (t.path.find('/') != std::string::npos) ++withLevels;
  }
  // Longest unused first; a tag without a last use sorts as 0 and so leads the list.
  std::stable_sort(s.idle.begin(), s.idle.end(), [](const auto& a, const auto& b) {
    return a.lastUsed.value_or(0) < b.lastUsed.value_or(0);
  });
  auto n = static_cast<double>(s.tags.size());
  s.coverage = percent(static_cast<double>(withLevels), n);
  s.stillUsed = percent(static_cast<double>(used), n);
  // Repeats were counted over nodes, so the share is taken of nodes, not of tags: 2 repeats among
  // 10 nodes give 80.
  s.unique = s.nodes.empty() ? 100 : static_cast<int>(std::lround((1.0 - static_cast<double>(repeats) / static_cast<double>(s.nodes.size())) * 100));
  // The weights add up to 1, which keeps the score on the 0–100 scale: coverage 50, stillUsed 80
  // and unique 90 give 15 + 32 + 27 = 74.
  s.score = static_cast<int>(std::lround(0.3 * s.coverage + 0.4 * s.stillUsed + 0.3 * s.unique));
  return s;
}

// The suffix states the full number of items, not the remainder: ten items with a max of 8 list
// eight and then say 10.
std::string joined(const std::vector<std::string>& items, std::size_t max) {
  std::string out;
  for (std::size_t i = 0; i < items.size() && i < max; ++i) out += (i ? "、" : "") + code(items[i]);
  if (items.size() > max) out += " 等 " + std::to_string(items.size()) + " 个";
  return out;
}

// Lower bounds are inclusive and tested from the top, so 85 gets the best grade and 84 the next.
std::string grade(int score) {
  if (score >= 85) return "很健康";
  if (score >= 70) return "良好";
  if (score >= 50) return "需要整理";
  return "建议尽快整理";
}

class LocalTagAdvisor final : public TagAdvisor {
 public:
  int healthScore(const CoachProfile& profile, std::int64_t now) const override {
    // A score sent with the profile wins over the computed one, so the headline number need not
    // equal the weighted sum of the percentages printed beside it.
    if (profile.healthScore && *profile.healthScore >= 0 && *profile.healthScore <= 100) return *profile.healthScore;
    return survey(profile, now).score;
  }

  std::string analyse(const CoachProfile& profile, std::int64_t now) const override {
    auto s = survey(profile, now);
    int score = healthScore(profile, now);
    std::ostringstream md;
    md << "## 标签体检报告\n\n";
    if (s.tags.empty()) {
      md << "标签库还是空的。先从 3～5 个一级方向开始（例如 `工作`、`学习`、`健康`、`生活`），"
            "每个方向下按项目建第二级，记录时选到最细的一级即可。\n";
      return md.str();
    }
    md << "**健康分 " << score << " / 100**（" << grade(score) << "）· " << s.tags.size() << " 个标签 · "
       << s.roots.size() << " 个一级方向 · 层级完整 " << s.coverage << "% · 仍在使用 " << s.stillUsed
       << "% · 没有重名 " << s.unique << "%\n\n";

    md << "### 现状\n\n";
    // Sorts a copy, so s.tags stays in the order sent.
    auto ranked = s.tags;
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.recentUses > b.recentUses; });
    if (s.totalUses > 0) {
      md << "- 近半年用得最多：";
      // The list is in descending order, so the first tag without uses ends it.
      for (std::size_t i = 0; i < ranked.size() && i < 3 && ranked[i].recentUses > 0; ++i) {
        md << (i ? "、" : "") << code(ranked[i].path) << "（" << ranked[i].recentUses << " 次，占 "
           << percent(static_cast<double>(ranked[i].recentUses), static_cast<double>(s.totalUses)) << "%）";
      }
      md << "\n";
    } else {
      md << "- 近半年没有记录用到这些标签。\n";
    }
    for (const auto& b : profile.activity) md << "- " << b.label << "：" << b.count << " 个（" << std::lround(b.percent) << "%）\n";
    md << "\n### 发现的问题\n\n";
    // Each rule below adds one entry to both lists, so problem 3 and step 3 belong together; a new
    // rule should push to both.
    std::vector<std::string> findings, steps;

    for (std::size_t g = 0; g < s.sameName.size() && g < 3; ++g) {
      const auto& group = s.sameName[g];
      findings.push_back("**同名标签分散**：" + code(lastLevel(group.front())) + " 出现在 " + joined(group, kListed) +
                         "，统计时会被拆成几份。");
      // Index 1 exists because survey keeps only groups of at least two paths.
      steps.push_back("如果它们是同一件事，把 " + code(group[1]) + " 合并到 " + code(group[0]) + "（近半年 " +
                      std::to_string(s.uses[group[0]]) + " 次，用得最多）；不是同一件事就改个更具体的名字。");
    }
    if (!s.idle.empty()) {
      std::vector<std::string> names;
      for (const auto& t : s.idle) names.push_back(t.path);
      findings.push_back("**长期未用**：" + std::to_string(s.idle.size()) + " 个标签超过 90 天没用（占 " +
                         std::to_string(percent(static_cast<double>(s.idle.size()), static_cast<double>(s.tags.size()))) +
                         "%），如 " + joined(names, kListed) + "。");
      steps.push_back("在“整理”里把这些标签全部归档：记录时不再出现，历史记录保留。");
    }
    std::vector<std::string> flat;
    for (const auto& root : s.roots) {
      // A root without children was itself sent as a tag, so its own use count is the right figure
      // to test.
      if (!s.children.count(root) && s.uses[root] >= 5) flat.push_back(root);
    }
    if (!flat.empty()) {
      findings.push_back("**缺少下级**：" + joined(flat, kListed) + " 用得不少却没有第二级，分析时只能看到一个笼统的总数。");
      steps.push_back("给 " + code(flat.front()) + " 按项目或动作补上第二级（例如 " + code(flat.front() + "/项目A") +
                      "），以后记录选到具体项目。");
    }
    for (const auto& [parent, kids] : s.children) {
      // Counts direct children only; nine are needed, and deeper levels do not matter.
      if (kids.size() > 8) {
        findings.push_back("**一层太挤**：" + code(parent) + " 下面直接挂了 " + std::to_string(kids.size()) +
                           " 个标签，挑选时不好找。");
        steps.push_back("把 " + code(parent) + " 的下级按主题归成 3～5 组，用“移动到…”挪进新的中间层。");
      }
    }
    std::set<std::string> rootSet(s.roots.begin(), s.roots.end());
    std::vector<std::string> overlaps;
    for (const auto& node : s.nodes) {
      // With a root "工作", the node "学习/工作" is reported but "工作/工作" is not, since it already lies
      // under that root. The comparison here is case-sensitive, unlike the grouping by name.
      if (node.find('/') != std::string::npos && rootSet.count(lastLevel(node)) && firstLevel(node) != lastLevel(node)) {
        overlaps.push_back(node);
      }
    }
    if (!overlaps.empty()) {
      findings.push_back("**一级方向可能重复**：" + joined(overlaps, kListed) + " 与同名的一级标签并存，同一类时间被记在两个方向下。");
      steps.push_back("确认 " + code(overlaps.front()) + " 与一级的 " + code(lastLevel(overlaps.front())) +
                      " 是否同一方向，是的话合并到一处。");
    }
    // At least 20 uses are required, so a handful of records cannot trigger this. The rounded
    // share must exceed 50: 11 of 20 is 55 and counts, 10 of 20 does not.
    if (s.totalUses >= 20 && !ranked.empty() &&
        percent(static_cast<double>(ranked.front().recentUses), static_cast<double>(s.totalUses)) > 50) {
      findings.push_back("**过于集中**：" + code(ranked.front().path) + " 占了一半以上的使用，它说明不了时间具体花在哪里。");
      steps.push_back("把 " + code(ranked.front().path) + " 细分成 2～4 个更具体的下级。");
    }
    // A few rarely used tags are normal, so the rule waits for five.
    if (s.rare.size() >= 5) {
      std::vector<std::string> names;
      for (const auto& t : s.rare) names.push_back(t.path);
      findings.push_back("**试用过就放下**：" + joined(names, kListed) + " 近半年只用了一两次。");
      steps.push_back("这些标签若只是临时用途，可以合并进相近的常用标签，减少挑选时的干扰。");
    }
    if (findings.empty()) {
      md << "没有发现明显问题。\n";
    } else {
      for (std::size_t i = 0; i < findings.size(); ++i) md << i + 1 << ". " << findings[i] << "\n";
    }
    md << "\n### 建议方案\n\n";
    if (steps.empty()) {
      md << "- 保持现在的用法；每月打开一次标签页看看“整理”里有没有新的建议。\n";
    } else {
      for (std::size_t i = 0; i < steps.size(); ++i) md << i + 1 << ". " << steps[i] << "\n";
    }
    md << "\n### 做得好的地方\n\n";
    // Tracks whether any praise was written, so the section never ends up empty.
    bool praised = false;
    if (s.coverage >= 60) {
      md << "- 层级清晰：" << s.coverage << "% 的标签有明确的上级。\n";
      praised = true;
    }
    if (s.stillUsed >= 80) {
      md << "- 标签库很“新鲜”：" << s.stillUsed << "% 的标签最近 90 天仍在使用。\n";
      praised = true;
    }
    if (s.sameName.empty()) {
      md << "- 没有重名标签，统计口径一致。\n";
      praised = true;
    }
    if (!praised) md << "- 已经开始用标签记录时间，整理之后分析会清楚很多。\n";
    md << "\n> 以上建议都可以在标签页完成，执行前会先显示影响多少条记录。\n";
    return md.str();
  }
};

}  // namespace

std::unique_ptr<TagAdvisor> makeLocalTagAdvisor() { return std::make_unique<LocalTagAdvisor>(); }

}  // namespace velmoria::service::tags
