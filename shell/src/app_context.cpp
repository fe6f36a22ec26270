/*
 * Validates the asset index, then builds the access rules for the identity's hosts.
 */
#include "app_context.h"

#include "app_identity.h"

namespace velmoria::shell {

AppContext buildAppContext(EmbeddedAssets assets) {
  return AppContext{AssetTable(assets), AccessTable::standard(kAssetOrigin, kServiceHost)};
}

}  // namespace velmoria::shell
