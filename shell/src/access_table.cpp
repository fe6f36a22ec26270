/*
 * Decides whether a calling page may use a facility operation or a native command. `standard`
 * fills the table once, and `allows` then only reads it: window label, origin, facility, operation
 * and address scope must all match within one grant, and whatever matches nothing is refused.
 * `refuseCommandCaller` is a separate gate that does not consult the table; it looks only at the
 * caller's origin and whether it is the top frame.
 */
#include "access_table.h"

#include <algorithm>

#include "url.h"

namespace velmoria::shell {
namespace {

// A trailing star is cut off and the rest compared as a prefix: `desktop-document-*` accepts
// `desktop-document-7` and also the bare `desktop-document-`. Without a star the label must be
// equal, so `main` does not accept `main2`. A star elsewhere is an ordinary character.
bool labelMatches(std::string_view pattern, std::string_view label) {
  if (pattern.ends_with('*')) return label.starts_with(pattern.substr(0, pattern.size() - 1));
  return pattern == label;
}

bool inScope(AddressScope scope, std::string_view address, std::string_view serviceHost) {
  switch (scope) {
    case AddressScope::Any:
      return true;
    case AddressScope::ServiceHttps: {
      // Forms that parsers read differently (user information, backslashes,
      // blanks) are refused here; the facility checks the address again as
      // the parser that sends it reads it.
      auto authorityEnd = address.find_first_of("/?#", address.find("//") + 2);
      // Holds the scheme as well as the host part, up to the first slash, question mark or hash
      // after the "//". An @ later in the path or query is therefore still allowed. Without such
      // an end the whole address is taken.
      auto authority = address.substr(0, authorityEnd);
      if (authority.find('@') != std::string_view::npos) return false;
      // The unsigned type matters: where char is signed, bytes from 0x80 up would be negative and
      // count as <= 0x20.
      for (unsigned char c : address)
        if (c == '\\' || c <= 0x20 || c == 0x7f) return false;
      auto url = parseUrl(address);
      // The host must be equal, so subdomains do not pass. A missing port and an explicit 443 are
      // the same to this check; 8443 is refused.
      return url && url->scheme == "https" && url->host == serviceHost &&
             (!url->port || *url->port == 443);
    }
    case AddressScope::OpenableLink: {
      // Eight characters are enough for the longest prefix tested, the seven of "mailto:". Lower
      // case lets "MAILTO:" pass too.
      std::string lower(address.substr(0, 8));
      // std::tolower is undefined for negative values other than EOF, hence the unsigned
      // parameter.
      std::transform(lower.begin(), lower.end(), lower.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      if (lower.starts_with("mailto:") || lower.starts_with("tel:")) return true;
      auto url = parseUrl(address);
      return url && (url->scheme == "http" || url->scheme == "https");
    }
  }
  // Reached only with a value outside the enumeration, which is refused.
  return false;
}

}  // namespace

AccessTable AccessTable::standard(std::string_view assetOrigin, std::string_view serviceHost) {
  AccessTable table;
  // Host and origin are copied into strings because the table may outlive the arguments. The
  // labels, facilities and operations stay views, which is fine only as long as they are literals.
  table.serviceHost_ = std::string(serviceHost);
  // A scope covers all operations of its entry. That is why `opener` is listed twice: `open_url`
  // needs a link check, while `reveal_item_in_dir` takes the default scope `Any`. It also means
  // that the later steps of a fetch are checked against the service address just like `fetch`
  // itself.
  table.grants_.push_back(AccessGrant{
      .windows = {"main", "widget", "desktop-document-*"},
      .origins = {std::string(assetOrigin)},
      .facilities =
          {
              {"app",
               {"bundle_type", "identifier", "version", "runtime_version", "register_listener",
                "remove_listener"}},
              {"dialog", {"ask", "confirm", "message", "open", "save"}},
              {"event", {"emit", "emit_to", "listen", "unlisten"}},
              {"http",
               {"fetch", "fetch_send", "fetch_read_body", "fetch_cancel", "fetch_cancel_body"},
               AddressScope::ServiceHttps},
              {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
              {"menu",
               {"create_default",
                "append",
                "prepend",
                "insert",
                "remove",
                "remove_at",
                "items",
                "text",
                "set_text",
                "set_icon",
                "set_accelerator",
                "set_enabled",
                "is_enabled",
                "set_checked",
                "is_checked",
                "popup",
                "set_as_app_menu",
                "set_as_window_menu",
                "set_as_help_menu_for_nsapp",
                "set_as_windows_menu_for_nsapp"}},
              {"opener", {"open_url"}, AddressScope::OpenableLink},
              {"opener", {"reveal_item_in_dir"}},
              {"path",
               {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                "resolve_directory"}},
              {"resources", {"close"}},
              {"tray",
               {"get_by_id", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
                "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
                "set_visible"}},
              {"webview",
               {"get_all_webviews", "webview_position", "webview_size", "toggle_devtools"}},
              {"window",
               {"get_all_windows",
                "scale_factor",
                "inner_position",
                "outer_position",
                "inner_size",
                "outer_size",
                "current_monitor",
                "primary_monitor",
                "available_monitors",
                "monitor_from_point",
                "cursor_position",
                "theme",
                "title",
                "is_fullscreen",
                "is_minimized",
                "is_maximized",
                "is_focused",
                "is_decorated",
                "is_resizable",
                "is_maximizable",
                "is_minimizable",
                "is_closable",
                "is_visible",
                "is_enabled",
                "is_always_on_top",
                "start_dragging",
                "show",
                "hide",
                "close",
                "minimize",
                "maximize",
                "unmaximize",
                "toggle_maximize",
                "set_title"}},
          },
  });
  return table;
}

bool AccessTable::allows(const Caller& caller, std::string_view facility,
                         std::string_view operation, std::string_view address) const {
  for (const AccessGrant& grant : grants_) {
    bool windowOk = std::any_of(grant.windows.begin(), grant.windows.end(), [&](auto pattern) {
      return labelMatches(pattern, caller.windowLabel);
    });
    // Origins are compared whole, without wildcards, so scheme and port have to agree as well.
    bool originOk =
        std::find(grant.origins.begin(), grant.origins.end(), caller.origin) != grant.origins.end();
    if (!windowOk || !originOk) continue;
    for (const FacilityGrant& facilityGrant : grant.facilities) {
      // A miss moves on to the next entry instead of refusing, since a facility may have several.
      // For `reveal_item_in_dir` the first `opener` entry lacks the operation and the second one
      // grants it.
      if (facilityGrant.facility != facility) continue;
      const auto& ops = facilityGrant.operations;
      if (std::find(ops.begin(), ops.end(), operation) == ops.end()) continue;
      // An address out of scope does not end the search either; a later entry may still allow it.
      if (inScope(facilityGrant.scope, address, serviceHost_)) return true;
    }
  }
  return false;
}

std::string refuseCommandCaller(const Caller& caller, std::string_view command,
                                std::string_view assetOrigin) {
  // The origin is tested first, so a framed page of another site is told about its origin and not
  // about the frame. An empty origin never equals the asset origin and is reported as unknown.
  if (caller.origin != assetOrigin)
    return "command " + std::string(command) + " refused: pages of " +
           (caller.origin.empty() ? std::string("an unknown origin") : caller.origin) +
           " may not call native commands";
  // A page of the right origin is still refused when it runs inside a frame.
  if (!caller.topFrame)
    return "command " + std::string(command) + " refused: only top-level pages may call it";
  return {};
}

}  // namespace velmoria::shell
