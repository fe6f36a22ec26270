// Pieces of the records area that routes.cpp wires together.
#pragma once

#include "app/area.h"

namespace velmoria::service::records {

// Statistics, day counts and the tag lists of the record page.
void registerSummaryRoutes(app::Area& area);
// The written plan-versus-actual analysis of the week and day views.
void registerComparisonRoutes(app::Area& area);
// Lets tag moves, merges and deletions rewrite the tags of records.
void registerRecordsCarrier();

}  // namespace velmoria::service::records
