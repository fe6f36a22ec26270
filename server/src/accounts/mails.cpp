/*
 * Composes the account mails and passes them to the mailer through one shared helper, which turns
 * a failed delivery into a 503 refusal.
 */
#include "accounts/mails.h"

#include <string>

#include "http/message.h"
#include "mail/mailer.h"

namespace velmoria::service::accounts {

namespace {

void deliver(mail::Mailer& mailer, std::string_view to, std::string_view subject,
             const std::string& body) {
  // Only DeliveryFailed is translated; other exceptions pass through unchanged. The refusal
  // travels as an exception, which mailVerificationLink catches to withdraw its link.
  try {
    mailer.send(to, subject, body);
  } catch (const mail::DeliveryFailed&) {
    // The mailer has logged why; the caller's transaction rolls back, so no
    // code or link stays valid that nobody received.
    http::refuse(503, "邮件发送失败，请稍后再试", "MAIL_NOT_SENT");
  }
}

}  // namespace

void sendVerificationMail(mail::Mailer& mailer, std::string_view linkOrigin, std::string_view to,
                          std::string_view token) {
  // The token goes into the query unescaped, which works because the registration code passes a
  // hex string.
  std::string link = std::string(linkOrigin) + "/verify-email?token=" + std::string(token);
  // The 24 hours are plain text, so they must be changed together with kLinkLifetimeMs.
  deliver(mailer, to, "验证您的 Velmoria 邮箱",
          "您好！\n\n请打开下面的链接完成邮箱验证（24 小时内有效）：\n" + link +
              "\n\n验证后回到注册页面即可设置账户。如果这不是您本人的操作，请忽略本邮件。");
}

void sendLoginCodeMail(mail::Mailer& mailer, std::string_view to, std::string_view code) {
  // The five minutes are fixed text, not derived from the code's stored expiry.
  deliver(mailer, to, "Velmoria 登录验证码",
          "您的登录验证码是：" + std::string(code) +
              "\n\n验证码5分钟内有效，请勿告诉他人。如果这不是您本人的操作，请忽略本邮件。");
}

void sendPasswordResetMail(mail::Mailer& mailer, std::string_view linkOrigin, std::string_view to,
                           std::string_view token) {
  std::string link = std::string(linkOrigin) + "/reset-password?token=" + std::string(token);
  deliver(mailer, to, "重置您的 Velmoria 密码",
          "您好！\n\n请打开下面的链接设置新密码（30 分钟内有效）：\n" + link +
              "\n\n如果您没有申请重置密码，请忽略本邮件，您的密码不会改变。");
}

}  // namespace velmoria::service::accounts
