/*
 * Turns HTML from an editor into a restricted form of itself plus a plain-text reading. Gumbo
 * parses the input, and Writer walks the tree once, filling both outputs: listed elements are
 * written anew with filtered attributes, some are dropped with their contents, and others lose
 * only their tags. The first image and the presence of media are noted on the way, and the plain
 * text is tidied at the end. The helpers above Writer judge addresses, styles and classes;
 * countWords and hasVisibleContent are separate questions about text and a cleaned result.
 */
#include "diary/html_cleaner.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <string>

namespace velmoria::service::diary {

namespace {

// Elements kept with their allowed attributes.
constexpr std::array kKeptTags{
    GUMBO_TAG_P,          GUMBO_TAG_BR,    GUMBO_TAG_STRONG, GUMBO_TAG_B,          GUMBO_TAG_EM,
    GUMBO_TAG_I,          GUMBO_TAG_U,     GUMBO_TAG_S,      GUMBO_TAG_STRIKE,     GUMBO_TAG_DEL,
    GUMBO_TAG_INS,        GUMBO_TAG_MARK,  GUMBO_TAG_SPAN,   GUMBO_TAG_DIV,        GUMBO_TAG_H1,
    GUMBO_TAG_H2,         GUMBO_TAG_H3,    GUMBO_TAG_H4,     GUMBO_TAG_H5,         GUMBO_TAG_H6,
    GUMBO_TAG_UL,         GUMBO_TAG_OL,    GUMBO_TAG_LI,     GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_PRE,
    GUMBO_TAG_CODE,       GUMBO_TAG_HR,    GUMBO_TAG_A,      GUMBO_TAG_IMG,        GUMBO_TAG_FIGURE,
    GUMBO_TAG_FIGCAPTION, GUMBO_TAG_TABLE, GUMBO_TAG_THEAD,  GUMBO_TAG_TBODY,      GUMBO_TAG_TFOOT,
    GUMBO_TAG_TR,         GUMBO_TAG_TH,    GUMBO_TAG_TD,     GUMBO_TAG_CAPTION,    GUMBO_TAG_SUB,
    GUMBO_TAG_SUP,        GUMBO_TAG_SMALL};

// Elements dropped together with everything inside them.
constexpr std::array kDroppedTags{
    GUMBO_TAG_SCRIPT,   GUMBO_TAG_STYLE,   GUMBO_TAG_IFRAME,   GUMBO_TAG_FRAME,
    GUMBO_TAG_FRAMESET, GUMBO_TAG_OBJECT,  GUMBO_TAG_EMBED,    GUMBO_TAG_APPLET,
    GUMBO_TAG_NOSCRIPT, GUMBO_TAG_NOEMBED, GUMBO_TAG_NOFRAMES, GUMBO_TAG_TEMPLATE,
    GUMBO_TAG_TEXTAREA, GUMBO_TAG_SELECT,  GUMBO_TAG_OPTION,   GUMBO_TAG_BUTTON,
    GUMBO_TAG_INPUT,    GUMBO_TAG_TITLE,   GUMBO_TAG_HEAD,     GUMBO_TAG_META,
    GUMBO_TAG_LINK,     GUMBO_TAG_BASE,    GUMBO_TAG_VIDEO,    GUMBO_TAG_AUDIO,
    GUMBO_TAG_SOURCE,   GUMBO_TAG_TRACK,   GUMBO_TAG_CANVAS,   GUMBO_TAG_MAP,
    GUMBO_TAG_AREA,     GUMBO_TAG_PARAM,   GUMBO_TAG_XMP,      GUMBO_TAG_PLAINTEXT,
    GUMBO_TAG_SVG,      GUMBO_TAG_MATH,    GUMBO_TAG_MENU};

// These start and end a line in the plain text. Lists are not here because their items already
// break lines.
constexpr std::array kBlockTags{
    GUMBO_TAG_P,          GUMBO_TAG_DIV, GUMBO_TAG_H1,         GUMBO_TAG_H2,
    GUMBO_TAG_H3,         GUMBO_TAG_H4,  GUMBO_TAG_H5,         GUMBO_TAG_H6,
    GUMBO_TAG_LI,         GUMBO_TAG_TR,  GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_PRE,
    GUMBO_TAG_FIGCAPTION, GUMBO_TAG_HR,  GUMBO_TAG_TABLE,      GUMBO_TAG_CAPTION};

// Allowed on every kept element. style and class also have checks of their own, which attributes()
// applies before it looks here.
constexpr std::array<std::string_view, 6> kGlobalAttributes{"style", "class", "title",
                                                            "align", "dir",   "lang"};
constexpr std::array<std::string_view, 7> kDataAttributes{
    "data-image-container", "data-scale",   "data-clickable", "data-review-highlight",
    "data-align",           "data-caption", "data-type"};

// Only names are judged here; values go through isSafeStyleValue. Keep the 34 in step with the
// entries: too many will not compile, and too few leave empty names at the end that would match a
// declaration without a name.
constexpr std::array<std::string_view, 34> kStyleProperties{
    "color",           "background-color", "background",     "text-align",     "font-weight",
    "font-style",      "text-decoration",  "font-size",      "line-height",    "width",
    "max-width",       "min-width",        "height",         "max-height",     "margin",
    "margin-top",      "margin-right",     "margin-bottom",  "margin-left",    "padding",
    "padding-top",     "padding-right",    "padding-bottom", "padding-left",   "border",
    "border-left",     "border-radius",    "display",        "flex-direction", "align-items",
    "justify-content", "vertical-align",   "text-indent",    "letter-spacing"};

// Bounds the recursion of the tree walk. Top-level nodes have depth 0, and an element deeper than
// 200 is dropped with its contents; unwrapped elements count as levels too.
constexpr int kMaxDepth = 200;

template <class List, class T>
bool contains(const List& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (auto& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

// The parser has already decoded entities, so text must be escaped again or a decoded "<" would
// become markup. Double quotes matter only in attributes, which are written between them.
void appendEscaped(std::string& out, std::string_view text, bool attribute) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        if (attribute) {
          out += "&quot;";
        } else {
          out += c;
        }
        break;
      default:
        out += c;
    }
  }
}

// An address is judged after the parser decoded its entities, with every
// blank and control character removed, so "jav&#9;ascript:" is caught too,
// and with a backslash read as the slash browsers take it for ("/\host" is
// another host).
std::string squeezed(std::string_view url) {
  // The result serves only for judging: it is lower-cased and altered, while the output keeps the
  // address as given.
  std::string out;
  for (unsigned char c : url) {
    if (c == '\\') {
      out += '/';
    } else if (c > 0x20 && c != 0x7f) {
      out += static_cast<char>(std::tolower(c));
    }
  }
  return out;
}

bool isSafeLink(std::string_view url) {
  auto s = squeezed(url);
  if (s.empty()) return false;
  // Must come before the single-slash test, which would otherwise accept "//host", an address on
  // another site, as a local path.
  if (s.rfind("//", 0) == 0) return false;
  if (s[0] == '/' || s[0] == '#') return true;
  // Any other scheme is refused, and so is a relative address without a leading slash, such as
  // "page.html".
  return s.rfind("http:", 0) == 0 || s.rfind("https:", 0) == 0 || s.rfind("mailto:", 0) == 0;
}

bool isSafeImageSource(std::string_view url) {
  auto s = squeezed(url);
  // Local images must lie under /uploads/, and any ".." is refused because it could climb out of
  // that folder. Other local paths and data: addresses fail both tests.
  if (s.rfind("/uploads/", 0) == 0) return s.find("..") == std::string::npos;
  return s.rfind("http:", 0) == 0 || s.rfind("https:", 0) == 0;
}

// A style value may hold words, numbers, units, colours and the colour
// functions; anything that could load or run something (url(), expression(),
// escapes, comments, at-rules) is refused.
bool isSafeStyleValue(std::string_view value) {
  if (value.empty() || value.size() > 200) return false;
  std::string word;
  for (std::size_t i = 0; i < value.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(value[i]);
    if (std::isalnum(c) || c == '-' || c == '_') {
      word += static_cast<char>(std::tolower(c));
      continue;
    }
    if (c == '(') {
      // `word` holds the letters directly before the bracket. "rgb(1, 2, 3)" passes; "url(" and
      // "calc(" do not, nor does "rgb (", because the space has already cleared the word.
      if (word != "rgb" && word != "rgba" && word != "hsl" && word != "hsla") return false;
    } else if (!(c == ' ' || c == '#' || c == '%' || c == '.' || c == ',' || c == ')')) {
      return false;
    }
    word.clear();
  }
  return true;
}

// Rebuilds the style from the declarations that pass and skips the rest: "COLOR: red !important;
// position: fixed" gives "color: red !important;". The result is empty when none passes.
std::string cleanStyle(std::string_view style) {
  std::string out;
  std::size_t from = 0;
  while (from <= style.size()) {
    auto end = style.find(';', from);
    if (end == std::string_view::npos) end = style.size();
    auto declaration = style.substr(from, end - from);
    // After the last declaration this moves past the end of the text, which stops the loop even
    // when there is no closing semicolon.
    from = end + 1;
    auto colon = declaration.find(':');
    if (colon == std::string_view::npos) continue;
    auto name = lower(trimmed(declaration.substr(0, colon)));
    auto value = trimmed(declaration.substr(colon + 1));
    bool important = false;
    // The mark is split off first because isSafeStyleValue refuses "!". Anything but "important"
    // after it discards the declaration.
    if (auto bang = value.find('!'); bang != std::string_view::npos) {
      if (lower(trimmed(value.substr(bang + 1))) != "important") continue;
      important = true;
      value = trimmed(value.substr(0, bang));
    }
    if (!contains(kStyleProperties, std::string_view(name)) || !isSafeStyleValue(value)) continue;
    out += name;
    out += ": ";
    out += value;
    if (important) out += " !important";
    out += "; ";
  }
  while (!out.empty() && out.back() == ' ')
    out.pop_back();
  return out;
}

// One character outside the set rejects the whole attribute, not just the class name it stands in.
// An empty value passes.
bool isSafeClass(std::string_view value) {
  return value.size() <= 200 && std::all_of(value.begin(), value.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '-' || c == '_';
         });
}

struct Writer {
  CleanHtml result;
  // Points into this same object, so a copied or moved Writer would go on writing to the old one's
  // text. Use it in place.
  std::string* plain = &result.plainText;

  // Breaks the line only if one is not already broken, so nested blocks do not pile up empty lines
  // and the text does not start with one.
  void newline() {
    if (!plain->empty() && plain->back() != '\n') *plain += '\n';
  }

  void text(std::string_view t) {
    appendEscaped(result.html, t, false);
    // Non-breaking spaces read as spaces.
    std::string readable(t);
    // U+00A0 is the two bytes C2 A0 in UTF-8. The HTML output keeps it as it is.
    for (std::size_t at = 0; (at = readable.find("\xC2\xA0", at)) != std::string::npos;) {
      readable.replace(at, 2, " ");
    }
    *plain += readable;
  }

  // Writes the attributes that pass, each with its value escaped. A name that matches no branch,
  // such as onclick, is left out.
  void attributes(const GumboElement& el) {
    for (unsigned i = 0; i < el.attributes.length; ++i) {
      const auto* attr = static_cast<const GumboAttribute*>(el.attributes.data[i]);
      if (attr->attr_namespace != GUMBO_ATTR_NAMESPACE_NONE) continue;
      std::string name = lower(attr->name);
      std::string value = attr->value;
      bool keep = false;
      // style and class are tested before the global list, which also names them and would keep
      // their values unchecked.
      if (name == "style") {
        value = cleanStyle(value);
        keep = !value.empty();
      } else if (name == "class") {
        keep = isSafeClass(value);
      } else if (contains(kGlobalAttributes, std::string_view(name)) ||
                 contains(kDataAttributes, std::string_view(name))) {
        keep = true;
      } else if (el.tag == GUMBO_TAG_A) {
        keep = name == "href" && isSafeLink(value);
      } else if (el.tag == GUMBO_TAG_IMG) {
        keep = (name == "src" && isSafeImageSource(value)) || name == "alt" || name == "width" ||
               name == "height";
      } else if (el.tag == GUMBO_TAG_OL) {
        keep = name == "start" || name == "type" || name == "reversed";
      } else if (el.tag == GUMBO_TAG_TD || el.tag == GUMBO_TAG_TH) {
        keep = name == "colspan" || name == "rowspan";
      }
      if (!keep) continue;
      result.html += ' ';
      result.html += name;
      result.html += "=\"";
      appendEscaped(result.html, value, true);
      result.html += '"';
    }
  }

  void children(const GumboVector& nodes, int depth) {
    for (unsigned i = 0; i < nodes.length; ++i)
      node(*static_cast<const GumboNode*>(nodes.data[i]), depth);
  }

  void node(const GumboNode& n, int depth) {
    switch (n.type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
        text(n.v.text.text);
        return;
      case GUMBO_NODE_ELEMENT:
        element(n.v.element, depth);
        return;
      default:
        return;  // comments, CDATA, templates, documents
    }
  }

  // Decides between three outcomes: drop the element with its contents, keep the contents without
  // the tags, or write it out. A tag in neither list falls into the middle case, so unknown
  // elements do not lose their text.
  void element(const GumboElement& el, int depth) {
    // Foreign content (SVG, MathML) is where most parser tricks live; none of it is kept.
    if (el.tag_namespace != GUMBO_NAMESPACE_HTML) return;
    if (contains(kDroppedTags, el.tag) || depth > kMaxDepth) return;
    bool block = contains(kBlockTags, el.tag);
    if (!contains(kKeptTags, el.tag)) {
      if (block) newline();
      children(el.children, depth + 1);
      return;
    }
    if (el.tag == GUMBO_TAG_IMG) {
      // The source is checked before anything is written. attributes() alone would remove a bad
      // src but leave an empty image behind. A missing src fails the check as well.
      std::string src;
      for (unsigned i = 0; i < el.attributes.length; ++i) {
        const auto* attr = static_cast<const GumboAttribute*>(el.attributes.data[i]);
        if (lower(attr->name) == "src") src = attr->value;
      }
      // An image that could not be shown safely is left out entirely.
      if (!isSafeImageSource(src)) return;
      // The first accepted image wins, with its address trimmed but otherwise as given.
      if (result.firstImage.empty()) result.firstImage = std::string(trimmed(src));
      result.hasMedia = true;
    }
    if (block) newline();
    // The name comes from the parser's tag table and not from the input's spelling.
    const char* name = gumbo_normalized_tagname(el.tag);
    result.html += '<';
    result.html += name;
    attributes(el);
    result.html += '>';
    if (el.tag == GUMBO_TAG_BR) {
      *plain += '\n';
      return;
    }
    // br, img and hr have no contents, so they get no closing tag.
    if (el.tag == GUMBO_TAG_IMG || el.tag == GUMBO_TAG_HR) return;
    children(el.children, depth + 1);
    result.html += "</";
    result.html += name;
    result.html += '>';
    if (block) newline();
  }
};

struct OutputDeleter {
  void operator()(GumboOutput* output) const {
    // Destroying with the default options is right only while cleanHtml parses with the same
    // allocator; it copies those defaults and leaves the allocator fields alone.
    gumbo_destroy_output(&kGumboDefaultOptions, output);
  }
};

// Trims every line and drops empty ones.
std::string tidyLines(const std::string& text) {
  std::string out;
  std::size_t from = 0;
  while (from <= text.size()) {
    auto end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    auto line = trimmed(std::string_view(text).substr(from, end - from));
    from = end + 1;
    if (line.empty()) continue;
    // The separator goes in front of each line after the first, so the result has no trailing line
    // break: " a \n\n b" becomes "a\nb".
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

}  // namespace

CleanHtml cleanHtml(std::string_view html) {
  GumboOptions options = kGumboDefaultOptions;
  // The input is parsed as if it stood inside a div, so it needs no html or body around it. The
  // nodes hang below a root element, which is why the walk starts at the root's children.
  options.fragment_context = GUMBO_TAG_DIV;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  options.max_errors = 0;
  std::unique_ptr<GumboOutput, OutputDeleter> output(
      gumbo_parse_with_options(&options, html.data(), html.size()));
  Writer writer;
  if (output && output->root && output->root->type == GUMBO_NODE_ELEMENT) {
    writer.children(output->root->v.element.children, 0);
  }
  writer.result.plainText = tidyLines(writer.result.plainText);
  // A member of a local object is not moved implicitly on return; without std::move the strings
  // would be copied.
  return std::move(writer.result);
}

// Counts each Chinese character in the range below as one word and every other unbroken run of
// non-blank characters as one: "ab中文 c" gives 4.
std::int64_t countWords(std::string_view text) {
  std::int64_t count = 0;
  bool inWord = false;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte tells the length of the UTF-8 sequence; a byte that cannot lead one is taken
    // alone.
    std::size_t len = c < 0x80           ? 1
                      : (c >> 5) == 0x6  ? 2
                      : (c >> 4) == 0xe  ? 3
                      : (c >> 3) == 0x1e ? 4
                                         : 1;
    // A sequence cut off at the end is read byte by byte, so the lookups below stay inside the
    // text.
    if (i + len > text.size()) len = 1;
    char32_t cp = c;
    // Only three-byte sequences are decoded, since both the Chinese range and U+3000 need three. 中
    // is E4 B8 AD: 4000 + E00 + 2D = 4E2D in hex.
    if (len == 3) {
      cp = ((c & 0x0f) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3f) << 6) |
           (static_cast<unsigned char>(text[i + 2]) & 0x3f);
    }
    // Besides ASCII blanks, the non-breaking space (C2 A0) and the wide space U+3000 separate
    // words.
    bool blank = (len == 1 && std::isspace(c)) ||
                 (len == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) == 0xA0) ||
                 cp == 0x3000;
    if (len == 3 && cp >= 0x4E00 && cp <= 0x9FA5) {
      ++count;
      inWord = false;  // a Chinese character also ends the word before it
    } else if (blank) {
      inWord = false;
    } else if (!inWord) {
      ++count;
      inWord = true;
    }
    i += len;
  }
  return count;
}

bool hasVisibleContent(const CleanHtml& clean) {
  // An image leaves no plain text, so media is asked about separately. A lone horizontal rule
  // counts as nothing visible.
  return clean.hasMedia || !trimmed(clean.plainText).empty();
}

}  // namespace velmoria::service::diary
