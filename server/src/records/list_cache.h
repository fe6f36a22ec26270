// Recent record-list replies, each kept with the records version its user had
// when the list was read. Every change to a user's records moves that version
// on (database triggers, so writes of any area and of any service instance on
// the same store count), which makes a kept reply unusable the moment it could
// differ from a fresh read: a reader that sees the same version as the kept
// reply gets the same bytes without reading or writing the records again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace velmoria::service::records {

class ListReplyCache {
 public:
  explicit ListReplyCache(std::size_t capacityBytes) : capacity_(capacityBytes) {}

  // The reply kept under `key` for exactly `version`, if any.
  std::optional<std::string> find(const std::string& key, std::int64_t version);
  // Keeps `body` (dropping the least recently used replies beyond the capacity);
  // a reply larger than a quarter of the capacity is not kept.
  void store(const std::string& key, std::int64_t version, const std::string& body);

  std::size_t bytes() const;
  std::size_t size() const;

 private:
  struct Entry {
    std::string key;
    std::int64_t version;
    std::string body;
  };
  void dropLocked(std::list<Entry>::iterator it);

  mutable std::mutex mutex_;
  std::list<Entry> recent_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
  std::size_t bytes_ = 0;
  std::size_t capacity_;
};

}  // namespace velmoria::service::records
