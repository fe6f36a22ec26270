// The main window's navigation rule: the service's sign-in return pages are
// kept inside the application by loading the same route from the asset origin.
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
};

// Decides about one navigation of the main window. Addresses that do not parse
// are not sign-in return pages and proceed.
NavigationDecision decideMainWindowNavigation(std::string_view address,
                                              std::string_view serviceHost,
                                              std::string_view assetOrigin);

}  // namespace velmoria::shell
