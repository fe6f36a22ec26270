// Whether a port is already served by this account's Velmoria service (a
// second copy of the desktop app uses that one instead of failing).
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "app/service_key.h"
#include "util/crypto.h"
#include "velmoria/service.h"

namespace velmoria::service {

bool isOwnServiceAt(const std::string& host, int port, const std::filesystem::path& dataDir) {
  util::initCrypto();
  auto key = app::readServiceKey(dataDir.empty() ? defaultDataDir() : dataDir);
  // No key to check against: nothing that answers can prove it is ours.
  if (!key) return false;
  auto challenge = util::randomHex(32);
  httplib::Client client(host, port);
  client.set_connection_timeout(1, 0);
  client.set_read_timeout(2, 0);
  auto res = client.Get("/api/health", {{"X-Velmoria-Challenge", challenge}});
  if (!res || res->status != 200) return false;
  auto body = nlohmann::json::parse(res->body, nullptr, false);
  if (!body.is_object() || body.value("success", false) != true) return false;
  auto data = body.find("data");
  if (data == body.end() || !data->is_object() || data->value("service", "") != "velmoria") {
    return false;
  }
  return util::constantTimeEquals(data->value("proof", ""), app::probeProof(*key, challenge));
}

}  // namespace velmoria::service
