// Outgoing mail kept as files: each message is one plain-text file in
// <data>/outbox/, headed with its recipient and subject. A file appears whole
// or not at all (written under a temporary name, synced, then renamed).
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "mail/mailer.h"

namespace velmoria::service::mail {

class Outbox : public Mailer {
 public:
  explicit Outbox(std::filesystem::path folder);
  void send(std::string_view to, std::string_view subject, std::string_view body) override;
  // Writes the message; returns its file. Throws DeliveryFailed when the file
  // cannot be written.
  std::filesystem::path write(std::string_view to, std::string_view subject, std::string_view body);
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::mutex mutex_;  // keeps the running number unique across workers
  unsigned long sequence_ = 0;
};

}  // namespace velmoria::service::mail
