// The main window's navigation rule: the service's sign-in return pages are
// kept inside the application by loading the same route from the asset origin;
// pages of the local service's own origin (where mailed links lead) open in
// the system browser instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "url.h"

namespace velmoria::shell {

bool isSignInReturnPage(const Url& url, std::string_view serviceHost);

struct NavigationDecision {
  bool cancel = false;
  // Where the main window goes instead; empty when nothing should happen.
  std::string redirectTo;
  // An address handed to the system browser; empty when none.
  std::string openExternally;
};

// Decides about one navigation of the main window. Addresses that do not parse
// are not sign-in return pages and proceed.
// `localServiceOrigin` (e.g. "http://127.0.0.1:3000") serves the web client
// too; its pages, but not its API or uploaded files, go to the system browser.
NavigationDecision decideMainWindowNavigation(std::string_view address,
                                              std::string_view serviceHost,
                                              std::string_view assetOrigin,
                                              std::string_view localServiceOrigin = {});

// A document window loads only http(s) pages whose host is "localhost" or the
// asset host; every other address (another site, data:, about:, file:) is refused.
bool documentWindowMayLoad(std::string_view address, std::string_view assetHost);

}  // namespace velmoria::shell
