// Whether a port is already served by a Velmoria service (a second copy of the
// desktop app uses that one instead of failing).
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "velmoria/service.h"

namespace velmoria::service {

bool isVelmoriaServiceAt(const std::string& host, int port) {
  httplib::Client client(host, port);
  client.set_connection_timeout(1, 0);
  client.set_read_timeout(2, 0);
  auto res = client.Get("/api/health");
  if (!res || res->status != 200) return false;
  auto body = nlohmann::json::parse(res->body, nullptr, false);
  if (!body.is_object() || body.value("success", false) != true) return false;
  auto data = body.find("data");
  return data != body.end() && data->is_object() && data->value("service", "") == "velmoria";
}

}  // namespace velmoria::service
