// Headers of every reply of the asset origin: scripts only from the asset
// origin itself and no inline script, no plugins, no <base>, never framed,
// no referrer, no sniffing. Connections may go to the verified local service
// and to https services; a local address the shell has not verified is not
// allowed, so even a page that tried could not reach it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmoria::shell {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// `verifiedLocalOrigin` is empty when the pages have no local service.
HeaderList assetSecurityHeaders(std::string_view verifiedLocalOrigin);

}  // namespace velmoria::shell
