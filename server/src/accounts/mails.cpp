#include "accounts/mails.h"

#include <string>

#include "mail/outbox.h"

namespace velmoria::service::accounts {

void sendVerificationMail(mail::Outbox& outbox, std::string_view linkOrigin, std::string_view to,
                          std::string_view token) {
  std::string link = std::string(linkOrigin) + "/verify-email?token=" + std::string(token);
  outbox.send(to, "验证您的 Velmoria 邮箱",
              "您好！\n\n请打开下面的链接完成邮箱验证（24 小时内有效）：\n" + link +
                  "\n\n验证后回到注册页面即可设置账户。如果这不是您本人的操作，请忽略本邮件。");
}

void sendLoginCodeMail(mail::Outbox& outbox, std::string_view to, std::string_view code) {
  outbox.send(to, "Velmoria 登录验证码",
              "您的登录验证码是：" + std::string(code) +
                  "\n\n验证码5分钟内有效，请勿告诉他人。如果这不是您本人的操作，请忽略本邮件。");
}

void sendPasswordResetMail(mail::Outbox& outbox, std::string_view linkOrigin, std::string_view to,
                           std::string_view token) {
  std::string link = std::string(linkOrigin) + "/reset-password?token=" + std::string(token);
  outbox.send(to, "重置您的 Velmoria 密码",
              "您好！\n\n请打开下面的链接设置新密码（30 分钟内有效）：\n" + link +
                  "\n\n如果您没有申请重置密码，请忽略本邮件，您的密码不会改变。");
}

}  // namespace velmoria::service::accounts
