// Sentences per second of the assistant's local reader, on one thread, side
// by side for three kinds of text. Prints figures; asserts nothing.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "assistant/free_text_reader.h"
#include "records/zone_clock.h"

namespace {

using velmoria::service::assistant::readFreeText;
using velmoria::service::assistant::ReadRequest;

// Order matters for the first five entries: main joins them into the "five things" text. The label
// there also states 20 kinds, so it has to follow the length of this list.
const std::vector<std::string> kShort = {
    "上午写了2小时方案",
    "昨天晚上8点复习了一个半小时",
    "明天下午3点开会",
    "今晚11点半打游戏，大概两个小时",
    "记个想法：做个周报自动生成功能",
    "9:00-10:30 读书",
    "上午9点到11点开会",
    "8点半到9点一刻吃早饭",
    "从8点开始学了两小时英语",
    "昨晚11点到凌晨1点看电影",
    "前天下午4点跑步40分钟",
    "下周一上午10点交报告",
    "下个月1号交房租",
    "提醒我明早8点吃药",
    "这周六去爬山",
    "11月20日下午3点体检",
    "我吃了一点东西",
    "跑步30分钟，记到#健康/跑步",
    "2026-11-03 14:00-15:00 面试了一个候选人",
    "晚上11点半到12点半洗澡",
};

// The rate counts texts, not the items found in them: one joined text over 20000 rounds counts as
// 20000. Copying `base` for each text falls inside the timed span.
double perSecond(const std::vector<std::string>& texts, const ReadRequest& base, int rounds) {
  std::size_t items = 0;
  auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r) {
    for (const auto& text : texts) {
      ReadRequest request = base;
      request.text = text;
      items += readFreeText(request).items.size();
    }
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (items == 0) std::fprintf(stderr, "no items read\n");
  return static_cast<double>(texts.size()) * rounds / seconds;
}

}  // namespace

int main() {
  ReadRequest base;
  base.today = {2026, 11, 5};
  // `today` and this instant must name the same day in `zone`, or relative words such as 昨天 would
  // have two reference days.
  base.nowMs = 1793851200000;  // 2026-11-05 12:00 in Shanghai
  base.zone = velmoria::service::records::ZoneClock::of("Asia/Shanghai");
  base.library = {"工作", "工作/会议", "学习", "健康", "健康/跑步", "娱乐", "生活"};

  std::string several;
  for (std::size_t i = 0; i < 5; ++i)
    several += (i ? "，" : "") + kShort[i];
  std::string longText;
  // The limit is in bytes. The sentence has 37 characters of 3 UTF-8 bytes, 111 in all, so the
  // loop stops after 64 copies at 7104 bytes, or 2368 characters.
  while (longText.size() < 7000)
    longText += "今天上午开了两小时会，下午三点要去健身房练一小时，昨晚还复习了一个半小时。";

  std::printf("%-34s %14s\n", "text", "sentences/s");
  std::printf("%-34s %14.0f\n", "one short sentence (20 kinds)", perSecond(kShort, base, 2000));
  std::printf("%-34s %14.0f\n", "five things in one text", perSecond({several}, base, 20000));
  std::printf("%-34s %14.0f\n", "a text of about 2,300 characters",
              perSecond({longText}, base, 200));
  return 0;
}
