#include "mail/outbox.h"

#include <chrono>
#include <ctime>

#include "util/private_files.h"

namespace velmoria::service::mail {

namespace {

// The recipient appears in the file name; anything but a plain address
// character is replaced so that the name never leaves the folder.
std::string fileSafe(std::string_view text) {
  std::string out;
  for (char c : text.substr(0, 80)) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '@' || c == '.' || c == '-' || c == '_' || c == '+';
    out.push_back(plain ? c : '_');
  }
  if (out.empty() || out[0] == '.') out.insert(out.begin(), '_');
  return out;
}

}  // namespace

Outbox::Outbox(std::filesystem::path folder) : folder_(std::move(folder)) {}

void Outbox::send(std::string_view to, std::string_view subject, std::string_view body) {
  write(to, subject, body);
}

std::filesystem::path Outbox::write(std::string_view to, std::string_view subject,
                                    std::string_view body) {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char stamp[40];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &tm);
  char dateHeader[40];
  std::strftime(dateHeader, sizeof dateHeader, "%Y-%m-%dT%H:%M:%SZ", &tm);

  std::lock_guard lock(mutex_);
  char name[64];
  std::snprintf(name, sizeof name, "%s%03lldZ-%04lu-", stamp, static_cast<long long>(ms),
                ++sequence_);
  auto file = folder_ / (std::string(name) + fileSafe(to) + ".txt");
  std::string text = "To: " + std::string(to) + "\n" + "Subject: " + std::string(subject) + "\n" +
                     "Date: " + dateHeader + "\n\n" + std::string(body) + "\n";
  try {
    util::makePrivateDir(folder_);
    // Messages hold live codes and links: readable by the service's account only.
    // Whoever watches the folder never sees half a message.
    util::writePrivateFileAtomically(file, text);
  } catch (const std::exception&) {
    throw DeliveryFailed("the outbox folder cannot be written");
  }
  return file;
}

}  // namespace velmoria::service::mail
