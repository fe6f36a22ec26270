// Pieces the diary's two route files share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "diary/repository.h"
#include "http/json.h"

namespace velmoria::service::app {
class Area;
struct Context;
}  // namespace velmoria::service::app

namespace velmoria::service::diary {

class DiaryAdvisor;
struct DayMaterials;
}  // namespace velmoria::service::diary

namespace velmoria::service::records {
class ZoneClock;
}

namespace velmoria::service::diary {

// The day from a path, refused with 400 unless a real "YYYY-MM-DD" date.
std::string dayParam(const http::Request& req, const std::string& name = "date");
bool isCalendarDate(std::string_view text);
std::size_t codePointCount(std::string_view text);

http::Json reviewJson(const Review& review);

// The imprint stream routes (stream_routes.cpp); registered before the
// routes whose ":date" would otherwise catch their literal paths.
void registerStreamRoutes(app::Area& area, const DiaryAdvisor& advisor);

// The local writer the diary's routes and the nightly drafts use.
const DiaryAdvisor& advisor();

// What a draft of `date` is written from: its moments, the records of that day in `clock`'s
// zone and its todos.
DayMaterials materialsOf(DiaryRepository& repo, const std::string& date,
                         const records::ZoneClock& clock);
// A draft as the stream keeps it (JSON of id, html, source and creation time).
std::string composedDraft(const DiaryAdvisor& advisor, const std::string& date,
                          const DayMaterials& materials, const std::string& source,
                          std::int64_t nowMs);

}  // namespace velmoria::service::diary
