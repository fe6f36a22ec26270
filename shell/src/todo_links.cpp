/*
 * Holds at most one pending link under a mutex; once a change has thrown, each method answers
 * Unavailable.
 */
#include "todo_links.h"

namespace velmoria::shell {

nlohmann::ordered_json todoLinkJson(const std::optional<TodoLink>& link) {
  if (!link) return nullptr;
  nlohmann::ordered_json out;
  out["requestId"] = link->requestId;
  out["path"] = link->path;
  return out;
}

TodoLinks::Result<std::optional<TodoLink>> TodoLinks::pending() {
  std::lock_guard lock(mutex_);
  if (poisoned_) return Unavailable{};
  return pending_;
}

TodoLinks::Result<bool> TodoLinks::acknowledge(uint64_t requestId) {
  std::lock_guard lock(mutex_);
  if (poisoned_) return Unavailable{};
  if (pending_ && pending_->requestId == requestId) {
    pending_.reset();
    return true;
  }
  return false;
}

TodoLinks::Result<TodoLink> TodoLinks::offer(std::string path) {
  std::lock_guard lock(mutex_);
  if (poisoned_) return Unavailable{};
  // Numbers start at 1 and grow with each offer, so a late acknowledge(1) cannot clear link 2,
  // which has replaced link 1.
  pending_ = TodoLink{++lastRequestId_, std::move(path)};
  return *pending_;
}

}  // namespace velmoria::shell
