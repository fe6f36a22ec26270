// The arithmetic captcha of password sign-in and registration. The picture
// keeps each character of the question in its own SVG <text> element (drawn
// askew over noise lines), so the local service stays checkable by tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace velmoria::service::accounts {

struct CaptchaQuestion {
  int left = 0;
  int right = 0;
  char op = '+';  // '+', '-' or 'x' (drawn as ×)
  int answer = 0;
};

// `randomBelow(n)` returns a number in [0, n).
using RandomBelow = std::function<std::uint32_t(std::uint32_t)>;

CaptchaQuestion drawQuestion(const RandomBelow& randomBelow);
// The question as shown, e.g. "7×3=?".
std::string questionText(const CaptchaQuestion& q);
std::string renderCaptchaSvg(const CaptchaQuestion& q, const RandomBelow& randomBelow);
// Accepts the typed answer with blanks around it; anything but an integer is wrong.
bool answerMatches(const std::string& typed, int answer);

}  // namespace velmoria::service::accounts
