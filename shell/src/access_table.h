// Which platform facility operations pages may use. One grant: the windows
// `main`, `widget` and `desktop-document-*`, pages of the asset origin only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "caller.h"

namespace velmoria::shell {

enum class AddressScope {
  Any,
  ServiceHttps,  // https on the service host, any path
  OpenableLink,  // mailto:, tel:, http://, https://
};

struct FacilityGrant {
  std::string_view facility;
  std::vector<std::string_view> operations;
  AddressScope scope = AddressScope::Any;
};

struct AccessGrant {
  std::vector<std::string_view> windows;  // labels; a trailing "*" matches any rest
  std::vector<std::string> origins;
  std::vector<FacilityGrant> facilities;
};

class AccessTable {
 public:
  static AccessTable standard(std::string_view assetOrigin, std::string_view serviceHost);

  // `address` is checked against the grant's scope when the operation has one.
  bool allows(const Caller& caller, std::string_view facility, std::string_view operation,
              std::string_view address = {}) const;
  const std::vector<AccessGrant>& grants() const { return grants_; }

 private:
  std::vector<AccessGrant> grants_;
  std::string serviceHost_;
};

// Refusal text when a page may not call native commands at all, else empty.
// Commands are only for top-level pages of the asset origin: an iframe or a
// page of another site must never reach the file system or the windows.
std::string refuseCommandCaller(const Caller& caller, std::string_view command,
                                std::string_view assetOrigin);

}  // namespace velmoria::shell
