// Texts of the mails the service sends. Links point at the client's own
// pages (/verify-email, /reset-password), which call the service in turn.
// A mail that cannot be delivered ends the request with a 503 refusal
// ("邮件发送失败，请稍后再试"), so nobody is told to look for a mail that never left.
#pragma once

#include <string_view>

namespace velmoria::service::mail {
class Mailer;
}

namespace velmoria::service::accounts {

void sendVerificationMail(mail::Mailer& mailer, std::string_view linkOrigin, std::string_view to,
                          std::string_view token);
void sendLoginCodeMail(mail::Mailer& mailer, std::string_view to, std::string_view code);
void sendPasswordResetMail(mail::Mailer& mailer, std::string_view linkOrigin, std::string_view to,
                           std::string_view token);

}  // namespace velmoria::service::accounts
