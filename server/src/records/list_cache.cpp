/*
 * Bounds cached replies by bytes: a list ordered by last use holds them, a hash index of list
 * iterators finds them by key, and one mutex guards both together with the byte total.
 */
#include "records/list_cache.h"

namespace velmoria::service::records {

namespace {

// The 64 is a flat allowance per entry. dropLocked has to subtract exactly what store added, so
// both take the figure from here.
std::size_t weight(const std::string& key, const std::string& body) {
  return key.size() + body.size() + 64;
}

}  // namespace

std::optional<std::string> ListReplyCache::find(const std::string& key, std::int64_t version) {
  std::lock_guard lock(mutex_);
  auto it = index_.find(key);
  if (it == index_.end()) return std::nullopt;
  if (it->second->version != version) {
    // Older than the records now: it can never be used again.
    dropLocked(it->second);
    return std::nullopt;
  }
  // splice relinks the node without copying it, so the iterator held in index_ stays valid.
  recent_.splice(recent_.begin(), recent_, it->second);
  return it->second->body;
}

void ListReplyCache::store(const std::string& key, std::int64_t version, const std::string& body) {
  auto size = weight(key, body);
  if (size > capacity_ / 4) return;
  std::lock_guard lock(mutex_);
  if (auto it = index_.find(key); it != index_.end()) dropLocked(it->second);
  recent_.push_front(Entry{key, version, body});
  index_.emplace(key, recent_.begin());
  bytes_ += size;
  while (bytes_ > capacity_ && !recent_.empty()) dropLocked(std::prev(recent_.end()));
}

void ListReplyCache::dropLocked(std::list<Entry>::iterator it) {
  bytes_ -= weight(it->key, it->body);
  // The index goes first, since it->key lives in the node that the next line frees.
  index_.erase(it->key);
  recent_.erase(it);
}

std::size_t ListReplyCache::bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

std::size_t ListReplyCache::size() const {
  std::lock_guard lock(mutex_);
  return recent_.size();
}

}  // namespace velmoria::service::records
