/*
 * Answers browser requests with the files of the client's build, taken from a packed table in
 * memory or from a folder on disk. Both sources are functions from a path starting with "/" to the
 * bytes and a flag telling whether they are Brotli-compressed. serve checks the request path, asks
 * the source and passes a hit to file, which sets the headers and unpacks the bytes when the
 * browser did not offer Brotli. A path without a file gets a 404 or the entry page, depending on
 * whether its last segment has a dot.
 */
#include "web/client_pages.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "http/router.h"

namespace velmoria::service {

namespace {

// "/a/b.js" from the request path, or nothing when a segment could step out
// of the build (".", "..", hidden names, separators inside a segment).
std::optional<std::string> buildPath(std::string_view requestPath) {
  std::string path;
  for (const auto& segment : http::splitPath(requestPath)) {
    // The emptiness test must come before front(). The separator list is given its length of 3
    // because its last character is a NUL, which would end a plain literal early.
    if (segment.empty() || segment.front() == '.' ||
        segment.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
      return std::nullopt;
    path += "/" + segment;
  }
  return path.empty() ? "/" : path;
}

}  // namespace

// The binary search needs entries sorted by path in byte order, or it misses files that are there.
// The returned function keeps just the spans, so the table and the blob must outlive it.
ClientFileSource packedClientFiles(std::span<const PackedFile> entries,
                                   std::span<const unsigned char> blob) {
  return [entries, blob](std::string_view path) -> std::optional<ClientFile> {
    auto it = std::lower_bound(entries.begin(), entries.end(), path,
                               [](const PackedFile& e, std::string_view p) { return e.path < p; });
    if (it == entries.end() || it->path != path) return std::nullopt;
    // The cast comes first so that the sum is made in size_t. An entry reaching past the end of
    // the blob counts as missing.
    if (std::size_t(it->offset) + it->compressedSize > blob.size()) return std::nullopt;
    ClientFile file;
    file.bytes.assign(reinterpret_cast<const char*>(blob.data()) + it->offset, it->compressedSize);
    file.brotli = true;
    return file;
  };
}

ClientFileSource folderClientFiles(std::filesystem::path folder) {
  std::error_code ignored;
  auto root = std::filesystem::weakly_canonical(folder, ignored);
  return [root](std::string_view path) -> std::optional<ClientFile> {
    std::error_code error;
    // The leading slash is cut off because joining an absolute path would replace root instead of
    // extending it. The path must therefore not be empty.
    auto file = std::filesystem::weakly_canonical(root / std::string(path.substr(1)), error);
    if (error) return std::nullopt;
    // A link inside the folder may not lead out of it.
    auto [rootEnd, fileIt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (rootEnd != root.end() || !std::filesystem::is_regular_file(file, error))
      return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return ClientFile{content.str(), false};
  };
}

namespace web {

std::string_view mediaTypeFor(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json; charset=utf-8"},
      {".map", "application/json; charset=utf-8"},
      {".webmanifest", "application/manifest+json; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".xml", "application/xml; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".wasm", "application/wasm"},
      {".mp3", "audio/mpeg"},
      {".pdf", "application/pdf"},
  }};
  // Only the last segment counts, so a dot in a folder name is ignored. Without a slash, npos + 1
  // wraps to 0 and the whole path is kept.
  auto name = path.substr(path.rfind('/') + 1);
  auto dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    // Takes the part from the last dot in lower case: "Logo.PNG" gives ".png" and "app.js.map"
    // gives ".map".
    std::string extension(name.substr(dot));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [kind, type] : kTypes)
      if (kind == extension) return type;
  }
  return "application/octet-stream";
}

std::string markedEntryPage(std::string html) {
  auto head = html.find("<head>");
  // 6 is the length of "<head>". A page without exactly this tag gets the marker at its very
  // start.
  auto at = head == std::string::npos ? 0 : head + 6;
  html.insert(at, kSameOriginMarker);
  return html;
}

ClientPages::ClientPages(ClientFileSource files) : files_(std::move(files)) {}

http::Response ClientPages::file(const ClientFile& found, std::string_view path,
                                 bool acceptsBrotli) const {
  http::Response res;
  res.contentType = std::string(mediaTypeFor(path));
  // Build files under /assets/ carry a hash of their content in their name.
  res.setHeader("Cache-Control",
                path.starts_with("/assets/") ? "public, max-age=31536000, immutable" : "no-cache");
  if (found.brotli) {
    // Set for both forms of the answer, so that a cache keeps the compressed and the plain one
    // apart.
    res.setHeader("Vary", "Accept-Encoding");
    if (acceptsBrotli) {
      res.setHeader("Content-Encoding", "br");
      res.body = found.bytes;
      return res;
    }
  }
  res.body = found.bytes;
  if (found.brotli) {
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    std::string out;
    std::size_t available = found.bytes.size();
    auto* next = reinterpret_cast<const uint8_t*>(found.bytes.data());
    // This start value lets the loop run once. The whole input is handed over at the beginning, so
    // a request for more input means a cut-off stream; it ends the loop and counts as failure.
    BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
      std::size_t outSize = 0;
      result = BrotliDecoderDecompressStream(state, &available, &next, &outSize, nullptr, nullptr);
      // The decoder was given no output buffer and keeps its output inside; 0 asks for all that is
      // ready. The chunk belongs to the decoder, so it is copied before the next call.
      std::size_t n = 0;
      while (const uint8_t* chunk = BrotliDecoderTakeOutput(state, &n)) {
        if (n == 0) break;
        out.append(reinterpret_cast<const char*>(chunk), n);
      }
    }
    // Released before the result is checked, so the throw below does not leak it.
    BrotliDecoderDestroyInstance(state);
    if (result != BROTLI_DECODER_RESULT_SUCCESS)
      throw std::runtime_error("a packed client file does not decode");
    res.body = std::move(out);
  }
  return res;
}

http::Response ClientPages::entryPage() const {
  auto index = files_("/index.html");
  if (!index) {
    http::Response res;
    res.status = 404;
    res.contentType = "text/plain; charset=utf-8";
    res.body = "The web client is not part of this build of the service.\n";
    return res;
  }
  // Asks for the plain form whatever the browser accepts, because the marker cannot be inserted
  // into compressed bytes.
  auto res = file(*index, "/index.html", false);
  res.body = markedEntryPage(std::move(res.body));
  return res;
}

http::Response ClientPages::serve(const http::Request& req) const {
  auto path = buildPath(req.path);
  // The entry page is left out here even when asked for by name, since the plain file would lack
  // the marker.
  if (path && *path != "/" && *path != "/index.html") {
    if (auto found = files_(*path)) {
      auto accepted = req.header("accept-encoding");
      return file(*found, *path, accepted.find("br") != std::string_view::npos);
    }
    // A missing build file is a 404; any other path is a route of the client.
    if (path->substr(path->rfind('/')).find('.') != std::string::npos) {
      // "/login" has no dot and goes on to the entry page, while a missing "/assets/old.js" ends
      // here; the browser would otherwise get HTML where it wanted a script.
      http::Response res;
      res.status = 404;
      res.contentType = "text/plain; charset=utf-8";
      res.setHeader("Cache-Control", "no-cache");
      res.body = "Not found\n";
      return res;
    }
  }
  // Also reached when buildPath refuses the path, so "/.env" gets the entry page and no file
  // lookup.
  return entryPage();
}

}  // namespace web
}  // namespace velmoria::service
