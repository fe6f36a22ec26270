/*
 * Makes small sums, draws them as SVG pictures and checks typed answers. drawQuestion fixes the
 * operands and the answer together; questionText and renderCaptchaSvg then only display that
 * question. Nothing is stored here, so the caller has to keep the answer until answerMatches is
 * called. All randomness comes from the function passed in, which makes the results repeatable
 * with a fixed source.
 */
#include "accounts/captcha.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "util/text.h"

namespace velmoria::service::accounts {

CaptchaQuestion drawQuestion(const RandomBelow& randomBelow) {
  CaptchaQuestion q;
  switch (randomBelow(3)) {
    case 0:
      q.op = '+';
      q.left = 1 + static_cast<int>(randomBelow(20));
      q.right = 1 + static_cast<int>(randomBelow(20));
      q.answer = q.left + q.right;
      break;
    case 1:
      q.op = '-';
      q.left = 5 + static_cast<int>(randomBelow(16));
      // The right side runs from 1 to q.left, so the answer is never negative: 5 - 5 = 0 is the
      // lowest, 20 - 1 = 19 the highest.
      q.right = 1 + static_cast<int>(randomBelow(static_cast<std::uint32_t>(q.left)));
      q.answer = q.left - q.right;
      break;
    default:
      q.op = 'x';
      // Both factors are 2 to 9, so the largest answer is 81.
      q.left = 2 + static_cast<int>(randomBelow(8));
      q.right = 2 + static_cast<int>(randomBelow(8));
      q.answer = q.left * q.right;
  }
  return q;
}

std::string questionText(const CaptchaQuestion& q) {
  std::string op = q.op == 'x' ? "×" : std::string(1, q.op);
  return std::to_string(q.left) + op + std::to_string(q.right) + "=?";
}

std::string renderCaptchaSvg(const CaptchaQuestion& q, const RandomBelow& randomBelow) {
  static const char* const kInk[] = {"#3b4a8c", "#8c3b5a", "#2f6f5e", "#6b4c9a", "#9a5b2f"};
  std::vector<std::string> glyphs;
  for (char c : std::to_string(q.left)) glyphs.emplace_back(1, c);
  // Glyphs are strings because "×" takes more than one byte in UTF-8.
  glyphs.push_back(q.op == 'x' ? "×" : std::string(1, q.op));
  for (char c : std::to_string(q.right)) glyphs.emplace_back(1, c);
  glyphs.emplace_back("=");
  glyphs.emplace_back("?");

  const int width = 150;
  const int height = 50;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"150\" height=\"50\" "
                    "viewBox=\"0 0 150 50\"><rect width=\"150\" height=\"50\" fill=\"#f3f5fa\"/>";
  char buf[256];
  for (int i = 0; i < 4; ++i) {
    // Each curve starts in the left 30 units and ends in the right 30, so it crosses the
    // characters.
    std::snprintf(buf, sizeof buf,
                  "<path d=\"M%u %u Q%u %u %u %u\" stroke=\"%s\" stroke-width=\"1\" fill=\"none\" "
                  "opacity=\"0.5\"/>",
                  randomBelow(30), randomBelow(height), 30 + randomBelow(90), randomBelow(height),
                  120 + randomBelow(30), randomBelow(height), kInk[randomBelow(5)]);
    svg += buf;
  }
  // Spreads the characters by their count: "7×3=?" has 5 and a step of 26, "20+20=?" has 7 and a
  // step of 18, with the last one at x = 120.
  const int step = (width - 20) / static_cast<int>(glyphs.size());
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    int x = 12 + static_cast<int>(i) * step;
    // Gives a baseline of 28 to 35; the tilt below is -15 to 15 degrees around the character's own
    // position.
    int y = 32 + static_cast<int>(randomBelow(8)) - 4;
    int angle = static_cast<int>(randomBelow(31)) - 15;
    std::snprintf(buf, sizeof buf,
                  "<text x=\"%d\" y=\"%d\" font-family=\"Arial, sans-serif\" font-size=\"24\" "
                  "font-weight=\"bold\" fill=\"%s\" transform=\"rotate(%d %d %d)\">",
                  x, y, kInk[randomBelow(5)], angle, x, y);
    svg += buf;
    svg += glyphs[i];
    svg += "</text>";
  }
  svg += "</svg>";
  return svg;
}

bool answerMatches(const std::string& typed, int answer) {
  auto text = util::trim(typed);
  // Six characters are ample for answers up to 81.
  if (text.empty() || text.size() > 6) return false;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must use up the whole text: "12a" parses as 12 but stops early and is refused,
  // while "007" counts as 7.
  return ec == std::errc() && end == text.data() + text.size() && value == answer;
}

}  // namespace velmoria::service::accounts
