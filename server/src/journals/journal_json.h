// Wire shapes of the weekly journals: the journal, its list item, the week's
// facts, and the body a save or publication sends (checked against the
// journal's limits).
#pragma once

#include <string>
#include <vector>

#include "http/json.h"
#include "journals/repository.h"

namespace velmoria::service::journals {

constexpr std::size_t kThemeMax = 200;
constexpr std::size_t kContentMax = 100000;
constexpr std::size_t kVowsMax = 10;
constexpr std::size_t kVowMax = 500;

std::vector<std::string> vowsFromJson(const std::string& text);
std::string vowsToJson(const std::vector<std::string>& vows);

http::Json factsJson(const WeekFacts& facts);
http::Json journalJson(const Journal& journal);
http::Json listItemJson(const Journal& journal);

// Theme, content, vows (blank ones dropped), score and AI draft of a body;
// a field outside its limits is a 400.
void readEditableFields(const http::Json& body, Journal& into);

}  // namespace velmoria::service::journals
