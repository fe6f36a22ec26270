// The accounts area: who is signed in, and everything of their account.
#include "accounts/handlers.h"
#include "accounts/migrations.h"
#include "accounts/sessions.h"
#include "db/database.h"

namespace velmoria::service::accounts {

void registerArea(app::Area& area) {
  area.addMigrations("accounts", migrations());
  auto& db = area.context.db;
  // The callback holds a reference to the context's database, so that must outlive the registered
  // routes. An empty result means the token names no live session; otherwise the credential
  // carries just the user's id.
  area.routes.addAuthenticator([&db](std::string_view token) -> std::optional<http::Credential> {
    auto user = authenticate(db, token);
    if (!user) return std::nullopt;
    return http::Credential{.userId = *user};
  });
  registerRegistrationRoutes(area);
  registerSignInRoutes(area);
  registerProfileRoutes(area);
  registerAvatarRoutes(area);
  registerTagLibraryRoutes(area);
  registerWeChatRoutes(area);
}

}  // namespace velmoria::service::accounts
