// The diary's HTML cleaner and word count, without a running service.
#include <gtest/gtest.h>

#include <string>

#include "diary/html_cleaner.h"

namespace velmoria::service::diary {
namespace {

// Table-driven tests pass HTML fragments and plain strings to cleanHtml, hasVisibleContent and
// countWords and compare the results. What cleanHtml returns carries the cleaned markup, its plain
// text and its first image, and hasVisibleContent judges that result rather than raw HTML, so
// cleaning has to come first. The tests share no state and can run in any order. Each row of this
// struct pairs a label for failure messages with an input and a fragment that must be missing from
// the cleaned markup.
struct Hostile {
  const char* name;
  const char* html;
  // Matched as an exact, case-sensitive substring of the whole output, visible text included, so
  // it must not occur in text that may stay. "ticky" matches both "Sticky" and "sticky"; "ascript"
  // matches whether the entity tab survives or is dropped.
  const char* mustNotContain;
};

// Every piece that could run script or load something foreign is gone, from
// the cleaned HTML and from its plain text alike.
TEST(DiaryHtmlCleaner, HostilePiecesAreRemoved) {
  // The backslash rows exist because browsers read a backslash in a web URL as a slash and drop
  // tabs: "/\host" then means "//host", which leaves the site although it looks like a local path.
  const Hostile cases[] = {
      {"script element", "<p>a</p><script>alert(1)</script>", "alert"},
      {"event handler", "<p onclick=\"alert(1)\">a</p>", "onclick"},
      {"image error handler", "<img src=x onerror=alert(1)>", "onerror"},
      {"javascript link", "<a href=\"javascript:alert(1)\">a</a>", "javascript"},
      {"link with an entity tab", "<a href=\"jav&#x09;ascript:alert(1)\">a</a>", "ascript"},
      {"protocol-relative link", "<a href=\"//evil.example/x\">a</a>", "evil"},
      {"backslash as a second slash", "<a href=\"/\\evil.example/phish\">a</a>", "evil"},
      {"backslashes for both slashes", "<a href=\"\\\\evil.example/phish\">a</a>", "evil"},
      {"backslash then slash", "<a href=\"\\/evil.example/phish\">a</a>", "evil"},
      {"backslash with a tab between", "<a href=\"/&#9;\\evil.example/x\">a</a>", "evil"},
      {"backslash image", "<img src=\"/\\evil.example/x.png\">", "evil"},
      {"upload path climbing out", "<img src=\"/uploads/images\\..\\..\\x.png\">", ".."},
      {"fixed overlay", "<div style=\"position:fixed;inset:0;z-index:9999\">a</div>", "position"},
      {"sticky overlay", "<div style=\"POSITION: Sticky; top: 0\">a</div>", "ticky"},
      {"iframe srcdoc", "<iframe srcdoc=\"<script>alert(1)</script>\"></iframe><p>b</p>", "srcdoc"},
      {"svg with handler", "<svg><animate onbegin=alert(1) attributeName=x></animate></svg>",
       "onbegin"},
      {"svg script", "<svg><script>alert(1)</script></svg>", "alert"},
      {"mathml link", "<math><mi xlink:href=\"javascript:alert(1)\">x</mi></math>", "javascript"},
      {"mathml style escape", "<math><mtext><table><mglyph><style><img src=x onerror=alert(1)>",
       "onerror"},
      {"noscript trick", "<noscript><p title=\"</noscript><img src=x onerror=alert(1)>\">",
       "onerror"},
      {"style url", "<p style=\"background:url(javascript:alert(1))\">a</p>", "url("},
      {"style expression", "<p style=\"width:expression(alert(1))\">a</p>", "expression"},
      {"data image", "<img src=\"data:image/svg+xml;base64,PHN2Zz4=\">", "data:"},
      {"form action", "<form action=\"https://evil.example\"><input value=x></form>", "action"},
      {"meta refresh", "<meta http-equiv=refresh content=\"0;url=https://evil.example\">", "evil"},
      {"template", "<template><img src=x onerror=alert(1)></template>", "onerror"},
      {"comment", "<!-- <script>alert(1)</script> -->ok", "alert"},
  };
  for (const auto& c : cases) {
    auto clean = cleanHtml(c.html);
    EXPECT_EQ(clean.html.find(c.mustNotContain), std::string::npos) << c.name << ": " << clean.html;
    // These three checks run on every row, so an element that survives without its handler still
    // fails: the "svg with handler" row itself only looks for "onbegin".
    EXPECT_EQ(clean.html.find("<script"), std::string::npos) << c.name;
    EXPECT_EQ(clean.html.find("<svg"), std::string::npos) << c.name;
    EXPECT_EQ(clean.html.find("<iframe"), std::string::npos) << c.name;
  }
}

TEST(DiaryHtmlCleaner, KeepsWhatTheEditorWrites) {
  const std::string html =
      "<h4>今日成就</h4><ul><li><p>写完<strong>报告</strong></p></li></ul>"
      "<p><span data-review-highlight=\"true\" style=\"background-color: #fff3cd; padding: 2px "
      "4px; "
      "border-radius: 3px\">高亮</span> <em>i</em> <u>u</u></p>"
      "<div class=\"image-container\" data-image-container=\"true\" style=\"text-align: center\">"
      "<img src=\"/uploads/images/abc.png\" alt=\"复盘图片\" data-scale=\"75\"></div>"
      "<blockquote><p>引用</p></blockquote><ol start=\"3\"><li>x</li></ol><a "
      "href=\"https://a.example/\">link</a>";
  auto clean = cleanHtml(html);
  // Fragments are looked up one by one, so the cleaner may reformat a style or add attributes
  // without breaking the test.
  for (const char* kept :
       {"<h4>今日成就</h4>", "<strong>报告</strong>", "data-review-highlight=\"true\"",
        "background-color: #fff3cd", "<img src=\"/uploads/images/abc.png\"", "data-scale=\"75\"",
        "<blockquote>", "<ol start=\"3\">", "href=\"https://a.example/\""}) {
    EXPECT_NE(clean.html.find(kept), std::string::npos) << kept << " in " << clean.html;
  }
  EXPECT_EQ(clean.firstImage, "/uploads/images/abc.png");
  // Neighbouring blocks are parted by one newline, even where li and p nest, and the image between
  // two blocks adds neither text nor an empty line.
  EXPECT_EQ(clean.plainText, "今日成就\n写完报告\n高亮 i u\n引用\nx\nlink");
  // Cleaning what was cleaned changes nothing.
  EXPECT_EQ(cleanHtml(clean.html).html, clean.html);
}

TEST(DiaryHtmlCleaner, TextIsEscapedAndVisibilityJudged) {
  // The entities stand for literal angle brackets. They must be escaped again on output, or the
  // user's text would turn into a real script element.
  auto clean = cleanHtml("<p>&lt;script&gt;alert(1)&lt;/script&gt; &amp; \"q\"</p>");
  EXPECT_EQ(clean.html, "<p>&lt;script&gt;alert(1)&lt;/script&gt; &amp; \"q\"</p>");
  // An image counts as content without any text, whereas a non-breaking space, a line break or an
  // empty list item does not.
  EXPECT_TRUE(hasVisibleContent(
      cleanHtml("<div class=\"image-container\"><img src=\"/uploads/images/a.png\"></div>")));
  EXPECT_FALSE(hasVisibleContent(cleanHtml("<p>&nbsp;</p><p><br></p><ul><li></li></ul>")));
  EXPECT_FALSE(hasVisibleContent(cleanHtml("<script>x</script>")));
}

TEST(DiaryHtmlCleaner, DeepNestingIsCutNotFollowed) {
  std::string html;
  for (int i = 0; i < 5000; ++i)
    html += "<span>";
  // This text sits inside all 5000 open spans, so its absence shows that content below the depth
  // limit is dropped, not moved up to a shallower level.
  html += "deep";
  auto clean = cleanHtml(html);
  EXPECT_EQ(clean.html.find("deep"), std::string::npos);
  // "<span></span>" is 13 characters, so 65000 is the size if every level were kept and closed; a
  // smaller result means levels were cut.
  EXPECT_LT(clean.html.size(), 5000u * 13);
}

TEST(DiaryWordCount, ChineseCharactersAndWords) {
  // Each Chinese character counts as one and each run of other non-space characters as one: 4 +
  // "3" + "pages" gives 6. A run also ends at a Chinese character, so 2 + "mixed" + 2 gives 5. The
  // literal with the non-breaking space is split because "b" would otherwise be read as another
  // hex digit of the escape.
  const std::pair<const char*, std::int64_t> cases[] = {
      {"今天写了 3 pages", 6},
      {"", 0},
      {"hello world", 2},
      {"读书", 2},
      {"a\xC2\xA0"
       "b",
       2},
      {"混合mixed文字", 5},
      {"  \n ", 0},
  };
  for (const auto& [text, words] : cases)
    EXPECT_EQ(countWords(text), words) << text;
}

}  // namespace
}  // namespace velmoria::service::diary
