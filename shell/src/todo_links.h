// The slot for one todo link handed to the main window. Shared by every
// command of the application, so it is guarded even though commands run one
// at a time on the UI thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace velmoria::shell {

struct TodoLink {
  uint64_t requestId = 0;
  std::string path;
  bool operator==(const TodoLink&) const = default;
};

// {"requestId": n, "path": "..."} in that order; null for an empty slot.
nlohmann::ordered_json todoLinkJson(const std::optional<TodoLink>& link);

inline constexpr std::string_view kRouteUnavailable = "route unavailable";

class TodoLinks {
 public:
  struct Unavailable {};
  template <typename T>
  using Result = std::variant<T, Unavailable>;

  // A copy of the pending link; the slot keeps it.
  Result<std::optional<TodoLink>> pending();
  // Empties the slot when its link carries `requestId`; true when it did.
  Result<bool> acknowledge(uint64_t requestId);
  // Puts a link to `path` into the slot under the next request number,
  // replacing any link still pending.
  Result<TodoLink> offer(std::string path);
  // Runs `change` on the slot under the lock. A change that throws leaves the
  // slot unusable from then on, like a lock whose holder died mid-update.
  template <typename Change>
  Result<bool> update(Change&& change) {
    std::lock_guard lock(mutex_);
    if (poisoned_) return Unavailable{};
    try {
      std::forward<Change>(change)(pending_);
    } catch (...) {
      poisoned_ = true;
      throw;
    }
    return true;
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  uint64_t lastRequestId_ = 0;
  std::optional<TodoLink> pending_;
};

}  // namespace velmoria::shell
