// Mail through an SMTP server (libcurl): STARTTLS, TLS from the first byte, or
// plain on a trusted local relay. A message that cannot be handed on is tried
// again a few times within a few seconds, so that a request waiting for it
// still gets its answer in time; then the failure is logged (why, never the
// message) and reported to the caller.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "mail/mailer.h"

namespace velmoria::service::util {
class Log;
}

namespace velmoria::service::mail {

enum class SmtpSecurity { StartTls, Tls, None };

struct SmtpOptions {
  std::string host;
  int port = 0;  // 0: 587 with STARTTLS, 465 with TLS, 25 without
  SmtpSecurity security = SmtpSecurity::StartTls;
  std::string user;      // empty: no authentication
  std::string password;  // from the environment or a private file, never a flag
  std::string from;      // the sender's address
  int attempts = 3;
  // The whole delivery, every attempt included, ends within this.
  std::chrono::milliseconds budget{8000};
};

// "a@b.c" from "Name <a@b.c>" or "a@b.c".
std::string addressOf(std::string_view mailbox);
// The message as it goes on the wire: headers (the subject RFC 2047 encoded),
// a base64 UTF-8 body, CRLF line ends. Throws DeliveryFailed when a header
// value holds a line break.
std::string composeMessage(std::string_view from, std::string_view to, std::string_view subject,
                           std::string_view body, std::string_view messageId,
                           std::chrono::system_clock::time_point date);

class SmtpMailer : public Mailer {
 public:
  SmtpMailer(SmtpOptions options, util::Log& log);
  void send(std::string_view to, std::string_view subject, std::string_view body) override;

  // One attempt's outcome: the SMTP reply code (0 when none came) and curl's reason.
  struct Attempt {
    bool delivered = false;
    long replyCode = 0;
    std::string reason;
  };
  // Whether a failed attempt is worth repeating: no reply at all or a
  // temporary (4xx) one; a refused login or a permanent (5xx) refusal is not.
  static bool worthRetrying(const Attempt& attempt);

 private:
  Attempt attempt(const std::string& recipient, const std::string& message,
                  std::chrono::milliseconds timeout) const;

  SmtpOptions options_;
  std::string url_;
  util::Log& log_;
};

}  // namespace velmoria::service::mail
