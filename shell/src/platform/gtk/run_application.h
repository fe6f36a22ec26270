// Runs the desktop application on GTK until its last window closes or the
// process is asked to end.
#pragma once

#include <filesystem>

#include "../../app_context.h"
#include "../../embedded_service.h"

namespace velmoria::shell::gtk {

int runApplication(int& argc, char**& argv, AppContext& context, EmbeddedService& service,
                   const std::filesystem::path& dataDir);

}  // namespace velmoria::shell::gtk
