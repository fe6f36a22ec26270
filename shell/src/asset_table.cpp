/*
 * Serves the web client's files out of a compressed blob inside the executable. The constructor
 * checks the whole index once and the other methods rely on those checks: find searches by
 * bisection, resolve turns a request path into an entry or the entry page, and read unpacks that
 * entry. The table holds only views, so the index and the blob must outlive it.
 */
#include "asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "url.h"

namespace velmoria::shell {

AssetTable::AssetTable(EmbeddedAssets assets) : assets_(assets) {
  const auto& entries = assets_.entries;
  for (size_t i = 0; i < entries.size(); ++i) {
    const AssetEntry& entry = entries[i];
    if (entry.path.empty() || entry.path.front() != '/')
      throw std::runtime_error("asset path is not absolute: " + std::string(entry.path));
    // Strict order also refuses duplicate paths, and find's binary search could miss entries
    // without it.
    if (i > 0 && !(entries[i - 1].path < entry.path))
      throw std::runtime_error("asset index is not sorted at " + std::string(entry.path));
    // Summed in 64 bits, since offset 4294967295 plus size 1 would wrap to 0 in 32 bits and pass.
    if (uint64_t{entry.offset} + entry.compressedSize > assets_.blob.size())
      throw std::runtime_error("asset lies outside the blob: " + std::string(entry.path));
  }
  // Points into the index, not into this object, so it stays valid when the table is copied or
  // moved.
  entryPage_ = find(kEntryPagePath);
  if (!entryPage_) throw std::runtime_error("asset table has no entry page /index.html");
}

const AssetEntry* AssetTable::find(std::string_view path) const {
  const auto& entries = assets_.entries;
  auto it = std::lower_bound(entries.begin(), entries.end(), path,
                             [](const AssetEntry& e, std::string_view p) { return e.path < p; });
  return it != entries.end() && it->path == path ? &*it : nullptr;
}

const AssetEntry& AssetTable::resolve(std::string_view requestPath) const {
  // The query is cut before decoding so that an escaped question mark stays part of the name:
  // "/a%3Fb?x=1" becomes "/a%3Fb", then "/a?b".
  requestPath = requestPath.substr(0, requestPath.find_first_of("?#"));
  std::string decoded = percentDecode(requestPath, false);
  const AssetEntry* entry = find(decoded);
  return entry ? *entry : *entryPage_;
}

std::string AssetTable::read(const AssetEntry& entry) const {
  std::string out(entry.size, '\0');
  // Goes in as the buffer's capacity and comes back as the bytes written, so a result shorter than
  // entry.size is caught below.
  size_t decodedSize = out.size();
  auto result = BrotliDecoderDecompress(entry.compressedSize, assets_.blob.data() + entry.offset,
                                        &decodedSize, reinterpret_cast<uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decodedSize != entry.size)
    throw std::runtime_error("embedded asset is corrupt: " + std::string(entry.path));
  return out;
}

std::string_view mediaTypeFor(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 27> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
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
      {".avif", "image/avif"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".wasm", "application/wasm"},
      {".mp3", "audio/mpeg"},
      {".wav", "audio/wav"},
      {".mp4", "video/mp4"},
      {".pdf", "application/pdf"},
  }};
  // Only the last path segment is searched for a dot, so "/v1.2/readme" gets the fallback type,
  // while "/app.js.MAP" is looked up as ".map".
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    std::string extension(name.substr(dot));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [kind, type] : kTypes)
      if (kind == extension) return type;
  }
  return "application/octet-stream";
}

}  // namespace velmoria::shell
