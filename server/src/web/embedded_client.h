// The web client packed into the `velmoria-service` program at build time by
// the asset packer (an empty table when the client was not built).
#pragma once

#include <span>

#include "velmoria/service.h"

namespace velmoria::service::web {

using AssetEntry = PackedFile;

struct EmbeddedAssets {
  std::span<const AssetEntry> entries;
  std::span<const unsigned char> blob;
};

// Defined by the code the packer generates.
EmbeddedAssets embeddedAssets();

}  // namespace velmoria::service::web
