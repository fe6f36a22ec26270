// Diary HTML as the service stores it. Every review, draft and template body
// is parsed by a real HTML parser and written out again from an allow-list of
// elements, attributes, style properties and address schemes, because
// personal API tokens and other clients write without the web client's own
// sanitiser. Whatever is not on the lists is dropped (scripts, event
// handlers, frames, SVG and MathML with their contents) or unwrapped
// (unknown elements keep their cleaned children).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmoria::service::diary {

struct CleanHtml {
  std::string html;        // safe to show as it is
  std::string plainText;   // the text a reader sees, blocks on their own lines
  std::string firstImage;  // src of the first image, empty when none
  bool hasMedia = false;   // holds at least one image
};

CleanHtml cleanHtml(std::string_view html);

// Chinese characters (U+4E00–U+9FA5) plus whitespace-separated words of the rest.
std::int64_t countWords(std::string_view plainText);

// Whether an entry has something a reader would see: text other than blanks
// and non-breaking spaces, or an image.
bool hasVisibleContent(const CleanHtml& clean);

}  // namespace velmoria::service::diary
