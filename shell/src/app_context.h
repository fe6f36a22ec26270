// Everything the shell builds once before any window exists.
#pragma once

#include "access_table.h"
#include "asset_table.h"

namespace velmoria::shell {

struct AppContext {
  AssetTable assets;
  AccessTable access;
};

// From the generated asset index; throws when the index is inconsistent.
AppContext buildAppContext(EmbeddedAssets assets);

}  // namespace velmoria::shell
