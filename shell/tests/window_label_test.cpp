/*
 * Checks how document-window labels are recognised and how new ones are numbered.
 */
#include "window_label.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace velmoria::shell {
namespace {

TEST(DocumentWindowLabel, QualifiesOnlyLabelsLongerThanSixteenWithThePrefix) {
  // The prefix with its final hyphen is 17 characters and qualifies even without a number;
  // desktop-documents is as long but lacks the hyphen. Case matters.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"desktop-document-1", true},
      {"desktop-document-42", true},
      {"desktop-document-", true},
      {"desktop-document", false},
      {"desktop-documents", false},
      {"main", false},
      {"widget", false},
      {"", false},
      {"xdesktop-document-1", false},
      {"Desktop-document-1", false},
  };
  for (const auto& [label, expected] : cases)
    EXPECT_EQ(isDocumentWindowLabel(label), expected) << label;
}

TEST(DocumentWindowLabel, NumbersFollowOneAnotherAndAreNeverReused) {
  std::string first = nextDocumentWindowLabel();
  ASSERT_TRUE(first.starts_with("desktop-document-"));
  // 17 skips the prefix. The starting number is read, not assumed, because calls made earlier in
  // the same process would have advanced it.
  const unsigned long n = std::stoul(first.substr(17));
  EXPECT_EQ(nextDocumentWindowLabel(), "desktop-document-" + std::to_string(n + 1));
  EXPECT_EQ(nextDocumentWindowLabel(), "desktop-document-" + std::to_string(n + 2));
}

}  // namespace
}  // namespace velmoria::shell
