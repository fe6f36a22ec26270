/*
 * Holds the JavaScript put into pages and the functions that turn it into finished script text.
 * Fixed scripts are templates whose @NAME@ marks are filled in by replaceAll(), while values that
 * vary per window are serialized as JSON. The bridge has two halves that meet in DOM events: the
 * page half numbers a call and dispatches it, and the relay half posts it to the native handler
 * and dispatches the reply under the same number.
 */
#include "page_scripts.h"

#include <nlohmann/json.hpp>

namespace velmoria::shell {
namespace {

// The search resumes after the inserted text, so a replacement containing `from` is not expanded
// again: "a" to "aa" turns "aba" into "aabaa". `from` must not be empty, or the loop would never
// end.
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Addresses are resolved against the page first, so a relative one counts as the page's own host.
// Only the host name is compared, so any port of a local host passes, as do schemes other than
// http(s). An address that does not parse goes on to the original function, which reports it. A
// blocked fetch rejects and a blocked open throws, the way callers of each expect errors.
constexpr std::string_view kIsolatedPreview = R"JS((() => {
  const localHosts = new Set(["@ASSET_HOST@", "@BRIDGE_HOST@"]);
  const message = "@MESSAGE@";
  // A URL object has no `url`; reading its href keeps it from slipping past
  // the check as the string "undefined".
  const addressOf = (input) =>
    typeof input === "string" ? input : input instanceof URL ? input.href : input && input.url;
  const isBlocked = (input) => {
    let url;
    try {
      url = new URL(String(addressOf(input)), window.location.href);
    } catch {
      return false;
    }
    return (url.protocol === "http:" || url.protocol === "https:") && !localHosts.has(url.hostname);
  };
  const previousFetch = window.fetch;
  window.fetch = function (input, init) {
    if (isBlocked(input)) return Promise.reject(new Error(message));
    return previousFetch.call(this, input, init);
  };
  const previousOpen = XMLHttpRequest.prototype.open;
  XMLHttpRequest.prototype.open = function (method, url, ...rest) {
    if (isBlocked(url)) throw new Error(message);
    return previousOpen.call(this, method, url, ...rest);
  };
  if (window.navigator && "sendBeacon" in window.navigator) {
    window.navigator.sendBeacon = () => false;
  }
})();
)JS";

// closest() finds the link even when the click lands on an element or text inside it. The default
// action is cancelled only after the scheme check, so a link with another scheme keeps its normal
// behaviour. The message has the same four fields as the relay's, and `top` can be a constant
// because frames have already returned.
constexpr std::string_view kLinkInterception = R"JS((() => {
  if (window !== window.top) return;
  const handler = window.webkit.messageHandlers.@HANDLER@;
  const openable = new Set(["http:", "https:", "mailto:", "tel:"]);
  // Bubble phase on window: anything the page handled itself has either
  // stopped the event or marked it defaultPrevented by now.
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const target = event.target instanceof Element ? event.target : event.target?.parentElement;
    const anchor = target?.closest("a");
    const href = anchor?.getAttribute("href");
    if (!href) return;
    if (anchor.getAttribute("target") !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(href, document.baseURI);
    } catch {
      return;
    }
    if (!openable.has(url.protocol)) return;
    event.preventDefault();
    handler
      .postMessage(JSON.stringify({
        command: "opener:open_url",
        args: { url: url.href },
        origin: window.location.origin,
        top: true,
      }))
      .catch((error) => console.error("[desktop] opening a link failed:", error));
  });
})();
)JS";

// `origin` and `top` are read from the window here, not copied from the request, so page script
// cannot supply them in its event. A request without a numeric id or a text command is dropped
// unanswered. Both outcomes of the native promise become a response with the request's id.
constexpr std::string_view kBridgeRelay = R"JS((() => {
  if (window !== window.top) return;
  const handler = window.webkit.messageHandlers.@HANDLER@;
  const respond = (id, ok, payload) =>
    document.dispatchEvent(new CustomEvent("velmoria-bridge:response", {
      detail: JSON.stringify(ok ? { id, ok, value: payload } : { id, ok, error: payload }),
    }));
  document.addEventListener("velmoria-bridge:request", (event) => {
    let request;
    try {
      request = JSON.parse(event.detail);
    } catch {
      return;
    }
    if (typeof request?.id !== "number" || typeof request.command !== "string") return;
    const message = JSON.stringify({
      command: request.command,
      args: request.args ?? {},
      origin: window.location.origin,
      top: window === window.top,
    });
    handler.postMessage(message).then(
      (reply) => respond(request.id, true, String(reply)),
      (error) => respond(request.id, false, typeof error === "string" ? error : String(error?.message ?? error)),
    );
  });
})();
)JS";

// The call is stored in `pending` before its event is dispatched, because listeners run during
// dispatchEvent. The first invoke("toggle_widget") sends
// {"id":1,"command":"toggle_widget","args":{}}. The entry is removed before the promise settles,
// so a second response with that id is ignored. A successful value is JSON text inside the JSON
// response, hence the second parse. The first line also stops a repeated run from redefining the
// locked property, which would throw.
constexpr std::string_view kPageBridge = R"JS((() => {
  if (window !== window.top || window.__velmoriaDesktop) return;
  let nextId = 0;
  const pending = new Map();
  document.addEventListener("velmoria-bridge:response", (event) => {
    let response;
    try {
      response = JSON.parse(event.detail);
    } catch {
      return;
    }
    const call = pending.get(response?.id);
    if (!call) return;
    pending.delete(response.id);
    if (!response.ok) return call.reject(response.error);
    try {
      call.resolve(JSON.parse(response.value));
    } catch {
      call.reject("malformed reply from the shell");
    }
  });
  const invoke = (command, args = {}) =>
    new Promise((resolve, reject) => {
      const id = ++nextId;
      pending.set(id, { resolve, reject });
      document.dispatchEvent(new CustomEvent("velmoria-bridge:request", {
        detail: JSON.stringify({ id, command, args }),
      }));
    });
  const listen = (name, callback) => {
    const receive = (event) => {
      let message;
      try {
        message = JSON.parse(event.detail);
      } catch {
        return;
      }
      if (message?.event === name) callback({ event: name, payload: message.payload });
    };
    document.addEventListener("velmoria-bridge:event", receive);
    return () => document.removeEventListener("velmoria-bridge:event", receive);
  };
  Object.defineProperty(window, "__velmoriaDesktop", {
    value: Object.freeze({ invoke, openUrl: (url) => invoke("opener:open_url", { url }), listen }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
)JS";

// Only a missing key is filled in, so a stored choice survives, even an empty one. Storage access
// can throw; the page then carries on without the setting.
constexpr std::string_view kLocalApiEnvironment = R"JS((() => {
  try {
    if (window.localStorage.getItem("api_environment") === null) {
      window.localStorage.setItem("api_environment", "local");
    }
  } catch (error) {
    console.error("[desktop] cannot select the local service:", error);
  }
})();
)JS";

}  // namespace

// The values land unescaped inside JavaScript string literals, so they must hold no quotes,
// backslashes or line breaks.
std::string isolatedPreviewScript(std::string_view assetHost, std::string_view bridgeHost) {
  std::string script = replaceAll(std::string(kIsolatedPreview), "@ASSET_HOST@", assetHost);
  script = replaceAll(std::move(script), "@BRIDGE_HOST@", bridgeHost);
  return replaceAll(std::move(script), "@MESSAGE@", kIsolatedPreviewMessage);
}

// The name follows a dot in the script, so it has to be a valid JavaScript identifier.
std::string linkInterceptionScript() {
  return replaceAll(std::string(kLinkInterception), "@HANDLER@", kBridgeHandlerName);
}

std::string bridgeRelayScript() {
  return replaceAll(std::string(kBridgeRelay), "@HANDLER@", kBridgeHandlerName);
}

std::string pageBridgeScript() {
  return std::string(kPageBridge);
}

// JSON serialization escapes quotes and line breaks in the html, so the text stays inside its
// string: "<p>" without printing gives {"autoPrint":false,"html":"<p>"}.
std::string documentRecordScript(std::string_view html, bool autoPrint) {
  nlohmann::json record{{"html", std::string(html)}, {"autoPrint", autoPrint}};
  // Text that is not valid UTF-8 becomes U+FFFD rather than failing the window.
  return "window.__VELMORIA_DOCUMENT__ = " +
         record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ";";
}

std::string localApiEnvironmentScript() {
  return std::string(kLocalApiEnvironment);
}

std::string localServiceScript(std::string_view verifiedOrigin, LocalServiceProblem problem,
                               std::string_view detail) {
  // Indexed by the enumerator's value, so the order must match LocalServiceProblem: PortTaken is 1
  // and gives "port-taken". With any problem set, the origin is null whatever the caller passed.
  const char* names[] = {"", "port-taken", "failed", "not-started"};
  nlohmann::json descriptor{
      {"origin", problem == LocalServiceProblem::None ? nlohmann::json(std::string(verifiedOrigin))
                                                      : nlohmann::json(nullptr)},
      {"problem", names[static_cast<int>(problem)]},
      {"detail", std::string(detail)}};
  return "Object.defineProperty(window, \"__VELMORIA_LOCAL_SERVICE__\", {value: Object.freeze(" +
         descriptor.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
         "), writable: false, configurable: false});";
}

}  // namespace velmoria::shell
