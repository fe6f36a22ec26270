// Where the service's mails go: the outbox folder, or an SMTP server when one
// is configured. Nothing of a message is ever logged: it holds sign-in codes
// and links.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace velmoria::service::mail {

// A message could not be handed on. `what()` says why in terms safe to log
// (never the message's text).
class DeliveryFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Mailer {
 public:
  virtual ~Mailer() = default;
  // Delivers one plain-text message or throws DeliveryFailed; a message is
  // never reported as sent when it was not.
  virtual void send(std::string_view to, std::string_view subject, std::string_view body) = 0;
};

}  // namespace velmoria::service::mail
