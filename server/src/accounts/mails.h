// Texts of the mails the service sends. Links point at the client's own
// pages (/verify-email, /reset-password), which call the service in turn.
#pragma once

#include <string_view>

namespace velmoria::service::mail {
class Outbox;
}

namespace velmoria::service::accounts {

void sendVerificationMail(mail::Outbox& outbox, std::string_view linkOrigin, std::string_view to,
                          std::string_view token);
void sendLoginCodeMail(mail::Outbox& outbox, std::string_view to, std::string_view code);
void sendPasswordResetMail(mail::Outbox& outbox, std::string_view linkOrigin, std::string_view to,
                           std::string_view token);

}  // namespace velmoria::service::accounts
