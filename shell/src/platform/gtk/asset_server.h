// Serves the embedded assets under the asset origin. WebKitGTK cannot take
// over the http scheme in-process, so this small server on 127.0.0.1 is the
// webview's http proxy: it answers the asset host and refuses everything else.
#pragma once

#include <libsoup/soup.h>

#include <string>

#include "../../asset_headers.h"
#include "../../asset_table.h"
#include "glib_ptr.h"

namespace velmoria::shell::gtk {

class AssetServer {
 public:
  explicit AssetServer(const AssetTable& assets);
  // Listens on an ephemeral port of 127.0.0.1; returns false with `error` set.
  bool start(std::string& error);
  // Headers every reply carries (see asset_headers.h); set before pages load.
  void setHeaders(HeaderList headers) { headers_ = std::move(headers); }
  // "http://127.0.0.1:PORT", for the webview's proxy settings.
  const std::string& proxyUri() const { return proxyUri_; }

 private:
  static void handle(SoupServer* server, SoupServerMessage* message, const char* path,
                     GHashTable* query, gpointer self);
  void serve(SoupServerMessage* message);

  const AssetTable& assets_;
  HeaderList headers_;
  GObjectPtr<SoupServer> server_;
  std::string proxyUri_;
};

}  // namespace velmoria::shell::gtk
