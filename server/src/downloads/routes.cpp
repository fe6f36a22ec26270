// The downloads area: the release catalogue of the other clients, their icons,
// checksums and packages, served from a folder the operator names
// (--downloads-dir). Without one the catalogue is empty and the icons are the
// built-in ones. Paths from requests only ever name a file directly inside
// the folder's own subfolders.
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "app/area.h"
#include "http/envelope.h"

namespace velmoria::service::downloads {

namespace {

// A complete, valid catalogue with no platforms, so clients parse it like any other.
constexpr std::string_view kEmptyCatalogue = R"({"schemaVersion":1,"platforms":{}})";

// Plain shapes standing for each platform, drawn in the page's text colour.
constexpr std::string_view kIconHead =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#5b5248" )"
    R"(stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round">)";
const std::map<std::string, std::string, std::less<>>& builtInIcons() {
  // Built on the first call and shared afterwards. Each call returns the same map, which is what
  // lets icon() compare an iterator from one call with end() from another.
  static const std::map<std::string, std::string, std::less<>> icons = {
      {"apple.svg", std::string(kIconHead) +
                        R"(<rect x="3" y="4" width="18" height="12" rx="2"/><path d="M8 20h8M12 16v4"/></svg>)"},
      {"windows.svg", std::string(kIconHead) +
                          R"(<rect x="3" y="4" width="8" height="7"/><rect x="13" y="4" width="8" height="7"/>)"
                          R"(<rect x="3" y="13" width="8" height="7"/><rect x="13" y="13" width="8" height="7"/></svg>)"},
      {"app-store.svg", std::string(kIconHead) +
                            R"(<rect x="6" y="2" width="12" height="20" rx="3"/><path d="M10 18h4"/></svg>)"},
      {"android.svg", std::string(kIconHead) +
                          R"(<rect x="6" y="8" width="12" height="11" rx="2"/><path d="M8 8a4 4 0 0 1 8 0"/>)"
                          R"(<path d="M9 4l1 2M15 4l-1 2"/></svg>)"},
  };
  return icons;
}

// On false `out` is untouched, since it is assigned only after the whole file has been read into
// memory. An empty file is a success with an empty body.
bool readFile(const std::filesystem::path& file, std::string& out) {
  std::error_code error;
  // The error_code form turns a missing or unreachable path into false instead of an exception,
  // and directories are turned away as well.
  if (!std::filesystem::is_regular_file(file, error)) return false;
  // Binary mode keeps the bytes as they are on disk, which published checksums depend on.
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  out = std::move(content).str();
  return true;
}

// A plain file name: no separators, no leading dot, so it cannot leave its folder.
bool plainName(const std::string& name) {
  static const std::regex kName("^[A-Za-z0-9_][A-Za-z0-9._-]{0,127}$");
  // The pattern already bars slashes and a leading dot; this also bars double dots further in.
  // "app-1.2.apk" passes, "a..b" and ".env" do not. The longest name is 128 characters.
  return std::regex_match(name, kName) && name.find("..") == std::string::npos;
}

// Goes by the text after the last dot and is case-sensitive: "a.svg" is an image, while "a.SVG"
// and a name without a dot fall through to the binary type.
std::string_view typeOf(std::string_view name) {
  auto dot = name.rfind('.');
  auto ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (ext == "svg") return "image/svg+xml";
  if (ext == "png") return "image/png";
  if (ext == "json") return "application/json; charset=utf-8";
  if (ext == "txt") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

// The type comes from the name, never from the content, and nosniff tells browsers to accept it as
// given. Callers add their own caching headers.
http::Response file(std::string body, std::string_view name) {
  http::Response res;
  res.contentType = std::string(typeOf(name));
  res.body = std::move(body);
  res.setHeader("X-Content-Type-Options", "nosniff");
  // An icon opened on its own must not run anything at the service's origin.
  res.setHeader("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
  return res;
}

// Returns a response only in its signature, so that handlers can write `return notFound()`; the
// refusal itself does not come back.
http::Response notFound() {
  http::refuse(404, "文件不存在", "NOT_FOUND");
}

http::Response catalogue(const app::Context& ctx) {
  std::string body;
  // The folder is tested first because joining a file name to an empty path would look in the
  // working directory. A missing file is answered with the empty catalogue, not with 404.
  if (ctx.downloadsDir.empty() || !readFile(ctx.downloadsDir / "releases.json", body))
    body = std::string(kEmptyCatalogue);
  auto res = file(std::move(body), "releases.json");
  // Keeps caches from storing the catalogue, so a replaced releases.json shows on the next
  // request.
  res.setHeader("Cache-Control", "no-store");
  return res;
}

http::Response checksums(const app::Context& ctx) {
  std::string body;
  // Unlike the catalogue there is no fallback here: without the file the answer is 404.
  if (ctx.downloadsDir.empty() || !readFile(ctx.downloadsDir / "SHA256SUMS.txt", body))
    return notFound();
  auto res = file(std::move(body), "SHA256SUMS.txt");
  // Caches may keep a copy but must check back before using it.
  res.setHeader("Cache-Control", "no-cache");
  return res;
}

http::Response icon(const app::Context& ctx, const http::Request& req) {
  const auto& name = req.param("name");
  // Must come before the name is joined to a path below.
  if (!plainName(name)) return notFound();
  std::string body;
  // An icon in the operator's folder wins over the built-in one of the same name.
  if (!ctx.downloadsDir.empty() && readFile(ctx.downloadsDir / "icons" / name, body))
    return file(std::move(body), name);
  auto builtIn = builtInIcons().find(name);
  if (builtIn == builtInIcons().end()) return notFound();
  auto res = file(builtIn->second, name);
  // One day, in seconds. Only built-in icons get this, as they change only with the program, while
  // the operator's files can be replaced at any time.
  res.setHeader("Cache-Control", "public, max-age=86400");
  return res;
}

http::Response package(const app::Context& ctx, const http::Request& req) {
  const auto& name = req.param("name");
  std::string body;
  // The conditions run left to right, so no path is built from a name that has not passed
  // plainName.
  if (ctx.downloadsDir.empty() || !plainName(name) ||
      !readFile(ctx.downloadsDir / "packages" / name, body))
    return notFound();
  auto res = file(std::move(body), name);
  // Overrides the type file() chose, so a package is a binary download whatever its extension.
  res.contentType = "application/octet-stream";
  // The name can stand inside the quotes without escaping because plainName admits no quote,
  // backslash or line break.
  res.setHeader("Content-Disposition", "attachment; filename=\"" + name + "\"");
  return res;
}

}  // namespace

void registerArea(app::Area& area) {
  // The handlers keep this reference, so the context must outlive the routes. All four are open
  // without signing in.
  const auto& ctx = area.context;
  auto& r = area.routes;
  r.addOutsideApi("GET", "/download/releases.json", {.signedIn = false},
                  [&ctx](const http::Request&) { return catalogue(ctx); });
  r.addOutsideApi("GET", "/download/SHA256SUMS.txt", {.signedIn = false},
                  [&ctx](const http::Request&) { return checksums(ctx); });
  r.addOutsideApi("GET", "/download/icons/:name", {.signedIn = false},
                  [&ctx](const http::Request& req) { return icon(ctx, req); });
  r.addOutsideApi("GET", "/download/packages/:name", {.signedIn = false},
                  [&ctx](const http::Request& req) { return package(ctx, req); });
}

}  // namespace velmoria::service::downloads
