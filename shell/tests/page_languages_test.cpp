/*
 * Runs a table of locale lists through pageLanguages and compares the language tags that come out,
 * order included.
 */
#include "page_languages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmoria::shell {
namespace {

struct Case {
  const char* name;
  std::vector<std::string> locales;
  std::vector<std::string> expected;
};

class PageLanguages : public testing::TestWithParam<Case> {};

TEST_P(PageLanguages, FollowTheProcessLocale) {
  EXPECT_EQ(pageLanguages(GetParam().locales), GetParam().expected);
}

// In the first row zh_CN.UTF-8 loses its encoding and becomes zh-CN, zh_CN repeats that tag and is
// dropped, and C names no language. The zh-CN default appears only when nothing usable remains.
// The names become test-name suffixes, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Locales, PageLanguages,
    testing::Values(Case{"GlibcListForChinese",
                         {"zh_CN.UTF-8", "zh_CN", "zh.UTF-8", "zh", "C"},
                         {"zh-CN", "zh"}},
                    Case{"ModifierDropped", {"en_US@euro", "en_US", "en", "C"}, {"en-US", "en"}},
                    Case{"BareSessionGetsTheAppDefault", {"C"}, {"zh-CN"}},
                    Case{"PosixIsNoLanguageEither", {"POSIX", "C.UTF-8"}, {"zh-CN"}},
                    Case{"NothingAtAll", {}, {"zh-CN"}},
                    Case{"OddNamesSkipped", {"de_DE;rm -rf", "ja_JP.UTF-8"}, {"ja-JP"}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace velmoria::shell
