// Announcements published by the service's staff (one list for every user)
// and each user's read marks. Staff write through `velmoria-service staff`
// (app/staff.cpp); members only read and mark read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/migrations.h"

namespace velmoria::service::db {
class Connection;
}

namespace velmoria::service::notifications {

struct Announcement {
  std::int64_t id = 0;
  std::string title;
  std::string content;  // plain text: never shown as HTML
  std::string publisherName;
  std::int64_t publishedAtMs = 0;
  bool withdrawn = false;
  bool isRead = false;  // for the user who reads
};

// Limits of what staff may publish, checked before anything is stored.
constexpr std::size_t kTitleMaxChars = 120;
constexpr std::size_t kContentMaxChars = 5000;
constexpr std::size_t kPublisherMaxChars = 60;
// The newest announcements a member's list holds.
constexpr int kListLimit = 50;

std::vector<db::Migration> migrations();

class AnnouncementRepository {
 public:
  explicit AnnouncementRepository(db::Connection& conn) : conn_(conn) {}

  std::int64_t publish(const std::string& title, const std::string& content,
                       const std::string& publisherName, std::int64_t nowMs);
  // False when no such announcement exists.
  bool withdraw(std::int64_t id);
  // Every announcement, withdrawn ones included, newest first (for staff).
  std::vector<Announcement> all();
  // What a member sees: the newest published ones with the member's read marks.
  std::vector<Announcement> listFor(std::int64_t userId);
  // False when the announcement is unknown or withdrawn; marking twice is fine.
  bool markRead(std::int64_t userId, std::int64_t id, std::int64_t nowMs);

 private:
  db::Connection& conn_;
};

}  // namespace velmoria::service::notifications
