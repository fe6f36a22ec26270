// The user record as the client reads it.
#pragma once

#include <string>

namespace velmoria::service::http {
class JsonWriter;
}

namespace velmoria::service::accounts {

struct User;

void writeUser(http::JsonWriter& w, const User& user);
std::string userJson(const User& user);

}  // namespace velmoria::service::accounts
