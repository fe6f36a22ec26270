// Outgoing mail of the local service: each message is one plain-text file in
// <data>/outbox/, headed with its recipient and subject. Nothing of a message
// is ever logged (it holds sign-in codes and links).
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace velmoria::service::mail {

class Outbox {
 public:
  explicit Outbox(std::filesystem::path folder);
  // Writes the message; returns its file. Throws std::runtime_error when the
  // file cannot be written, so that a caller never reports a mail as sent.
  std::filesystem::path send(std::string_view to, std::string_view subject, std::string_view body);
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::mutex mutex_;  // keeps the running number unique across workers
  unsigned long sequence_ = 0;
};

}  // namespace velmoria::service::mail
