// Records as a carrier of tags: a move, merge or deletion of a tag path
// rewrites `tags`, `hierarchicalTags` and the derived tag list of each record.
#include <algorithm>

#include "records/record_codec.h"
#include "records/repository.h"
#include "records/routes_internal.h"
#include "tags/carriers.h"
#include "util/clock.h"

namespace velmoria::service::records {

namespace {

struct RewrittenTags {
  std::vector<std::string> tags;
  std::vector<HierarchicalTag> hierarchical;
  bool changed = false;
};

RewrittenTags rewriteTags(const std::vector<std::string>& tags,
                          const std::vector<HierarchicalTag>& hierarchical, const tags::TagChange& change) {
  RewrittenTags out;
  std::vector<std::string> addedPrimaries;
  for (const auto& h : hierarchical) {
    auto full = change.rewrite(h.full);
    if (!full) continue;
    bool seen = std::any_of(out.hierarchical.begin(), out.hierarchical.end(),
                            [&](const HierarchicalTag& x) { return x.full == *full; });
    if (seen) continue;
    out.hierarchical.push_back(splitTagPath(*full));
    // A plain tag that named this entry's level 1 follows the entry.
    if (*full != h.full && std::find(tags.begin(), tags.end(), h.primary) != tags.end()) {
      addedPrimaries.push_back(out.hierarchical.back().primary);
    }
  }
  auto isPrimaryOf = [](const std::vector<HierarchicalTag>& list, const std::string& t) {
    return std::any_of(list.begin(), list.end(), [&](const HierarchicalTag& h) { return h.primary == t; });
  };
  for (const auto& t : tags) {
    auto next = change.rewrite(t);
    if (!next) continue;
    // Left behind by a moved entry: its level 1 now lives elsewhere.
    bool orphaned = change.newPath && *next == t && isPrimaryOf(hierarchical, t) &&
                    !isPrimaryOf(out.hierarchical, t);
    if (orphaned) continue;
    if (std::find(out.tags.begin(), out.tags.end(), *next) == out.tags.end()) out.tags.push_back(*next);
  }
  for (const auto& p : addedPrimaries) {
    if (std::find(out.tags.begin(), out.tags.end(), p) == out.tags.end()) out.tags.push_back(p);
  }
  auto fulls = [](const std::vector<HierarchicalTag>& list) {
    std::vector<std::string> f;
    for (const auto& h : list) f.push_back(h.full);
    return f;
  };
  out.changed = out.tags != tags || fulls(out.hierarchical) != fulls(hierarchical);
  return out;
}

std::int64_t rewriteRecordTags(db::Connection& conn, std::int64_t userId, const tags::TagChange& change,
                               bool dryRun) {
  RecordRepository repo(conn);
  std::int64_t changed = 0;
  auto now = util::nowMs();
  // The text search only narrows the rows; the exact rule decides below.
  for (const auto& row : repo.rowsMentioning(userId, jsonEscaped(change.oldPath))) {
    auto next = rewriteTags(readTextList(row.tagsJson), readHierarchical(row.hierarchicalJson), change);
    if (!next.changed) continue;
    ++changed;
    if (dryRun) continue;
    repo.setTags(userId, row.id, textListJson(next.tags), hierarchicalJson(next.hierarchical),
                 textListJson(recordTagList(next.tags, next.hierarchical)), now);
  }
  return changed;
}

}  // namespace

void registerRecordsCarrier() {
  tags::registerCarrier({.name = "records", .kind = tags::CarrierKind::Records, .rewrite = &rewriteRecordTags});
}

}  // namespace velmoria::service::records
