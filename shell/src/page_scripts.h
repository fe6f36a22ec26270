// Scripts the shell puts into its pages at document start.
//
// The page-facing bridge API (top frame of every page, main world):
//
//   window.__velmoriaDesktop.invoke(command, args) -> Promise
//       Calls a native command with one object of named arguments. Resolves
//       with the command's JSON value (null when it returns nothing); rejects
//       with the command's failure text (a string).
//   window.__velmoriaDesktop.openUrl(address) -> Promise
//       Opens a mailto:, tel:, http:// or https:// address with the system's
//       default handler.
//   window.__velmoriaDesktop.listen(event, handler) -> () => void
//       Receives events the shell sends to the page; returns the unlistener.
//
// Requests travel as JSON text in DOM events to a relay in an isolated script
// world, the only world that can reach the native message handler; iframes
// get neither script.
#pragma once

#include <string>
#include <string_view>

namespace velmoria::shell {

inline constexpr std::string_view kBridgeHandlerName = "velmoria";
inline constexpr std::string_view kBridgeWorldName = "velmoria-bridge";
inline constexpr std::string_view kIsolatedPreviewVariable = "VELMORIA_ISOLATED_PREVIEW";
inline constexpr std::string_view kIsolatedPreviewMessage = "Isolated preview: network disabled";

// Main world: replaces fetch, XMLHttpRequest.open and sendBeacon so that no
// http(s) request leaves for a host other than the two local ones.
std::string isolatedPreviewScript(std::string_view assetHost, std::string_view bridgeHost);
// Isolated world: sends links with target _blank, or clicked with Ctrl or
// Shift, to the system's default handler.
std::string linkInterceptionScript();
// Isolated world: forwards page requests to the native handler.
std::string bridgeRelayScript();
// Main world: window.__velmoriaDesktop.
std::string pageBridgeScript();
// Main world: points the client at the embedded local service unless the
// user has chosen otherwise.
std::string localApiEnvironmentScript();

// Why the pages have no local service, when they have none.
enum class LocalServiceProblem {
  None,       // verified: started here, or proved with service.key
  PortTaken,  // another program holds the port and cannot prove it is ours
  Failed,     // it did not start
  NotStarted  // --remote: none was started
};
// Main world: window.__VELMORIA_LOCAL_SERVICE__ = {origin, problem, detail},
// read-only. `origin` is the verified service's origin, or null; the client
// calls no local address the shell has not verified.
std::string localServiceScript(std::string_view verifiedOrigin, LocalServiceProblem problem,
                               std::string_view detail);
// Main world, document windows: hands the page its document record as the
// global __VELMORIA_DOCUMENT__ ({html, autoPrint}) before the page's own script.
std::string documentRecordScript(std::string_view html, bool autoPrint);

}  // namespace velmoria::shell
