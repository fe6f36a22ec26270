// The web client's files, Brotli-compressed into the executable at build time.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velmoria::shell {

struct AssetEntry {
  std::string_view path;  // absolute, e.g. "/assets/index-3f2a.js"
  uint32_t offset;        // into the blob
  uint32_t compressedSize;
  uint32_t size;  // after decompression
};

// Index sorted by path plus the blob holding every compressed file.
struct EmbeddedAssets {
  std::span<const AssetEntry> entries;
  std::span<const unsigned char> blob;
};

// Defined by the code the asset tool generates for the linked asset set.
EmbeddedAssets embeddedAssets();

inline constexpr std::string_view kEntryPagePath = "/index.html";

class AssetTable {
 public:
  // Checks the index against the blob; throws std::runtime_error naming the
  // first inconsistency, so a broken build fails at start-up, not per request.
  explicit AssetTable(EmbeddedAssets assets);

  const AssetEntry* find(std::string_view path) const;
  // The asset named by a request path (percent-escapes decoded), or the entry
  // page for every other path so that the client's own routes load.
  const AssetEntry& resolve(std::string_view requestPath) const;
  // Throws std::runtime_error when the stored bytes do not decode to `size`.
  std::string read(const AssetEntry& entry) const;
  size_t size() const { return assets_.entries.size(); }

 private:
  EmbeddedAssets assets_;
  const AssetEntry* entryPage_ = nullptr;
};

// Media type by file kind; text kinds carry charset=utf-8.
std::string_view mediaTypeFor(std::string_view path);

}  // namespace velmoria::shell
