// Who calls a command. Filled in by the bridge from what the webview reports,
// never from anything the page sends.
#pragma once

#include <string>

namespace velmoria::shell {

struct Caller {
  std::string windowLabel;
  std::string origin;  // scheme://host[:port] of the calling page
  bool topFrame = false;
};

}  // namespace velmoria::shell
