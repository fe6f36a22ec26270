// The account area's route groups, one file each; routes.cpp calls them.
#pragma once

#include "app/area.h"

namespace velmoria::service::accounts {

void registerRegistrationRoutes(app::Area& area);
void registerSignInRoutes(app::Area& area);
void registerProfileRoutes(app::Area& area);
void registerAvatarRoutes(app::Area& area);
void registerTagLibraryRoutes(app::Area& area);
void registerWeChatRoutes(app::Area& area);

}  // namespace velmoria::service::accounts
