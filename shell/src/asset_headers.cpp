/*
 * Builds the header list anew on each call, because the content policy depends on the local origin
 * passed in.
 */
#include "asset_headers.h"

namespace velmoria::shell {

HeaderList assetSecurityHeaders(std::string_view verifiedLocalOrigin) {
  // The leading blank separates the origin from the source before it in `img-src` and
  // `connect-src`; with no origin both lists simply go without it.
  std::string local = verifiedLocalOrigin.empty() ? "" : " " + std::string(verifiedLocalOrigin);
  // Styles may be inline: the editor and the charts set them.
  std::string policy = "default-src 'self'; script-src 'self'; object-src 'none'; "
                       "base-uri 'none'; frame-ancestors 'none'; form-action 'self'; "
                       "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob: https:" +
                       local + "; font-src 'self' data:; connect-src 'self' blob: data:" + local +
                       " https:; worker-src 'self' blob:";
  return {{"Content-Security-Policy", policy},
          {"X-Frame-Options", "DENY"},
          {"Referrer-Policy", "no-referrer"},
          {"X-Content-Type-Options", "nosniff"}};
}

}  // namespace velmoria::shell
