/*
 * Validates request fields for the account handlers and ends the request through http::refuse when
 * one fails. The code after each refusal relies on that call not returning. Only requireCaptcha
 * touches the database; the other checks work on their arguments alone.
 */
#include "accounts/checks.h"

#include "accounts/captcha.h"
#include "accounts/challenge_repository.h"
#include "util/clock.h"
#include "util/text.h"

namespace velmoria::service::accounts {

namespace {
constexpr std::int64_t kResendIntervalMs = 60 * 1000;
}

std::string readEmail(const http::Json& body, std::string_view field) {
  auto text = http::optionalString(body, field);
  if (!text || util::trim(*text).empty()) http::refuse(400, "请输入邮箱地址", "EMAIL_REQUIRED");
  auto email = util::normalizeEmail(*text);
  if (!util::isValidEmail(email)) http::refuse(400, "请输入有效的邮箱地址", "INVALID_EMAIL");
  return email;
}

void requireCaptcha(db::Connection& conn, const http::Json& body) {
  auto id = http::optionalString(body, "captchaId");
  // The answer is typed as text, but a number is taken too.
  std::string answer;
  if (auto it = body.find("captchaAnswer"); it != body.end() && !it->is_null()) {
    if (it->is_string()) {
      answer = it->get<std::string>();
    } else if (it->is_number_integer()) {
      answer = std::to_string(it->get<std::int64_t>());
    } else {
      http::refuse(400, "字段 captchaAnswer 应为字符串", "INVALID_FIELD");
    }
  }
  // Blank input is refused before takeCaptcha runs, so it does not use up the captcha.
  if (!id || id->empty() || util::trim(answer).empty()) {
    http::refuse(400, "请输入验证码", "CAPTCHA_REQUIRED");
  }
  // Taken before the comparison, so a wrong answer spends it too.
  auto expected = ChallengeRepository(conn).takeCaptcha(*id, util::nowMs());
  if (!expected) http::refuse(400, "验证码已过期，请刷新验证码", "CAPTCHA_EXPIRED");
  if (!answerMatches(answer, *expected)) {
    http::refuse(400, "验证码错误，请重新输入", "CAPTCHA_WRONG");
  }
}

void checkNewPassword(const std::string& password, const std::string& confirmation) {
  // Counts characters rather than bytes, so a password in Chinese is not measured at several times
  // its length.
  auto length = util::utf8Length(password);
  if (length < 6) http::refuse(400, "密码长度不能少于6位", "PASSWORD_TOO_SHORT");
  if (length > 128) http::refuse(400, "密码长度不能超过128位", "PASSWORD_TOO_LONG");
  if (password != confirmation) http::refuse(400, "两次输入的密码不一致", "PASSWORD_MISMATCH");
}

void refuseIfTooSoon(std::int64_t lastSentAt, std::int64_t now) {
  auto wait = lastSentAt + kResendIntervalMs - now;
  if (wait > 0) {
    // Rounds up to whole seconds: 47,500 ms after the last mail, wait is 12,500 and the text says
    // 13. At exactly 60,000 ms wait is 0 and the request passes.
    http::refuse(429, "请求过于频繁，请" + std::to_string((wait + 999) / 1000) + "秒后再试",
                 "TOO_MANY_REQUESTS");
  }
}

}  // namespace velmoria::service::accounts
