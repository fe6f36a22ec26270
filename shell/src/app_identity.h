// Fixed identity of the desktop application and the names of its local hosts.
#pragma once

#include <string_view>

#ifndef VELMORIA_SERVICE_HOST
#define VELMORIA_SERVICE_HOST "velmoria.example"
#endif

namespace velmoria::shell {

inline constexpr std::string_view kApplicationId = "com.corvalesse.desktop";
inline constexpr std::string_view kShellVersion = "3.0.6";
inline constexpr std::string_view kWebVersion = "3.0.2";
inline constexpr std::string_view kMainWindowTitle = "栗舟Velmoria";
inline constexpr std::string_view kMainWindowLabel = "main";

// Both hosts sit under `localhost` so that the webview treats them as
// potentially trustworthy and no DNS lookup ever leaves the machine.
inline constexpr std::string_view kAssetHost = "velmoria.localhost";
inline constexpr std::string_view kAssetOrigin = "http://velmoria.localhost";
inline constexpr std::string_view kBridgeHost = "ipc.velmoria.localhost";

// The local service (embedded, or a second copy's) on loopback: it also serves
// the web client, at the address that mailed links lead to.
inline constexpr std::string_view kLocalServiceOrigin = "http://127.0.0.1:3000";
// Where pages without a verified local service send what they would have sent
// it: the asset server answers 503 there, so nothing leaves the process.
inline constexpr std::string_view kNoLocalServicePath = "/no-local-service/";

// The public service; a build setting so that staging builds can point elsewhere.
inline constexpr std::string_view kServiceHost = VELMORIA_SERVICE_HOST;

}  // namespace velmoria::shell
