// The web client at the service's own origin: every GET outside /api and
// /uploads is a file of the client's build or, for the client's own routes
// (/login, /verify-email …), its entry page. Hashed build files (/assets/)
// may be cached for a year; everything else is checked again on every load.
// The entry page carries a marker that makes the client call /api on the
// origin it was loaded from.
#pragma once

#include <string>
#include <string_view>

#include "http/message.h"
#include "velmoria/service.h"

namespace velmoria::service::web {

inline constexpr std::string_view kSameOriginMarker =
    R"(<meta name="velmoria-api" content="same-origin">)";

class ClientPages {
 public:
  explicit ClientPages(ClientFileSource files);
  http::Response serve(const http::Request& req) const;

 private:
  http::Response file(const ClientFile& file, std::string_view path, bool acceptsBrotli) const;
  http::Response entryPage() const;

  ClientFileSource files_;
};

// Media type by file kind; text kinds carry charset=utf-8.
std::string_view mediaTypeFor(std::string_view path);
// The entry page with the same-origin marker at the start of its <head>.
std::string markedEntryPage(std::string html);

}  // namespace velmoria::service::web
