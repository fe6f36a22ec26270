/*
 * Serialises a user as one JSON object, into a writer the caller already holds or as a finished
 * string.
 */
#include "accounts/user_json.h"

#include "accounts/repository.h"
#include "http/json_writer.h"
#include "util/clock.h"

namespace velmoria::service::accounts {

// Clients learn whether a password is set, but not its hash. Raw columns skip escaping, so invalid
// JSON there would spoil the whole object.
void writeUser(http::JsonWriter& w, const User& u) {
  w.beginObject()
      .field("id", u.id)
      .field("email", u.email)
      .field("nickname", u.nickname)
      .field("avatar", u.avatar)
      .field("createdAt", util::isoUtc(u.createdAt))
      .field("hasPassword", u.passwordHash.has_value())
      .field("emailVerified", u.emailVerified)
      .field("timezone", u.timezone);
  // Both columns only ever receive serialised JSON objects.
  w.key("settings").raw(u.settingsJson);
  w.key("tagColors").raw(u.tagColorsJson);
  w.endObject();
}

std::string userJson(const User& user) {
  http::JsonWriter w;
  writeUser(w, user);
  return w.take();
}

}  // namespace velmoria::service::accounts
