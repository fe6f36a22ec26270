// Pieces the diary's two route files share.
#pragma once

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

// The day from a path, refused with 400 unless a real "YYYY-MM-DD" date.
std::string dayParam(const http::Request& req, const std::string& name = "date");
bool isCalendarDate(std::string_view text);
std::size_t codePointCount(std::string_view text);

http::Json reviewJson(const Review& review);

// The imprint stream routes (stream_routes.cpp); registered before the
// routes whose ":date" would otherwise catch their literal paths.
void registerStreamRoutes(app::Area& area, const DiaryAdvisor& advisor);

}  // namespace velmoria::service::diary
