/*
 * Carries the rename or removal of a tag to everything that stores tag paths. Areas register a
 * carrier under a name, and rewriteAllCarriers runs each one with the same TagChange and sums the
 * results by kind. TagChange holds the path rules, covering a tag together with the tags below it.
 * The registry is shared by the process and guarded by one mutex.
 */
#include "tags/carriers.h"

#include <algorithm>
#include <mutex>

namespace velmoria::service::tags {

namespace {

// Carriers are plain functions of a connection, so one list serves every
// service in the process; areas register again on each start.
std::mutex& registryMutex() {
  // Built on first use, so registration works even during static initialization.
  static std::mutex mutex;
  return mutex;
}

std::vector<TagCarrier>& registry() {
  static std::vector<TagCarrier> carriers;
  return carriers;
}

}  // namespace

bool TagChange::affects(std::string_view path) const {
  if (path.size() < oldPath.size() || path.compare(0, oldPath.size(), oldPath) != 0) return false;
  // The match must end at a segment border: for "work", "work/a" is affected but "workshop" is
  // not.
  return path.size() == oldPath.size() || path[oldPath.size()] == '/';
}

// Nothing returned means the tag is removed. Renaming "work" to "job" turns "work/a" into "job/a";
// unaffected paths come back as they are.
std::optional<std::string> TagChange::rewrite(std::string_view path) const {
  if (!affects(path)) return std::string(path);
  if (!newPath) return std::nullopt;
  return *newPath + std::string(path.substr(oldPath.size()));
}

std::vector<std::string> TagChange::rewriteList(const std::vector<std::string>& paths,
                                                bool* changed) const {
  std::vector<std::string> out;
  out.reserve(paths.size());
  for (const auto& path : paths) {
    auto next = rewrite(path);
    // A rename can meet a tag already in the list: "work", "job" becomes just "job", at the first
    // position.
    if (next && std::find(out.begin(), out.end(), *next) == out.end()) out.push_back(*next);
  }
  // Also true when the input merely held repeats, since those are dropped too.
  if (changed) *changed = out != paths;
  return out;
}

void registerCarrier(TagCarrier carrier) {
  std::lock_guard lock(registryMutex());
  auto& list = registry();
  auto same = std::find_if(list.begin(), list.end(),
                           [&](const TagCarrier& c) { return c.name == carrier.name; });
  if (same != list.end()) {
    *same = std::move(carrier);
  } else {
    list.push_back(std::move(carrier));
  }
}

void removeCarrier(std::string_view name) {
  std::lock_guard lock(registryMutex());
  auto& list = registry();
  list.erase(std::remove_if(list.begin(), list.end(), [&](const TagCarrier& c) { return c.name == name; }),
             list.end());
}

// Returns a copy, so the lock is released before any carrier runs and a slow rewrite does not
// block registration.
std::vector<TagCarrier> registeredCarriers() {
  std::lock_guard lock(registryMutex());
  return registry();
}

CarrierCounts rewriteAllCarriers(db::Connection& conn, std::int64_t userId, const TagChange& change,
                                 bool dryRun) {
  CarrierCounts counts;
  for (const auto& carrier : registeredCarriers()) {
    // dryRun is only passed on; each carrier must honour it itself.
    auto n = carrier.rewrite(conn, userId, change, dryRun);
    switch (carrier.kind) {
      case CarrierKind::Records: counts.records += n; break;
      case CarrierKind::Todos: counts.todos += n; break;
      case CarrierKind::QuickButtons: counts.quickButtons += n; break;
    }
  }
  return counts;
}

}  // namespace velmoria::service::tags
