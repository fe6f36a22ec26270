// Pieces of the tags area that routes.cpp wires together.
#pragma once

#include <vector>

#include "app/area.h"
#include "db/migrations.h"

namespace velmoria::service::tags {

std::vector<db::Migration> migrations();
// GET /analytics/tag-usage.
void registerUsageRoutes(app::Area& area);
// The tag coach and its saved reports.
void registerCoachRoutes(app::Area& area);

}  // namespace velmoria::service::tags
