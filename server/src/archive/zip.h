// A small ZIP reader and writer for account archives: deflated entries,
// CRC-checked on the way in, with limits that a hostile file cannot get past
// (entry count, each entry's and the whole archive's unpacked size). Names are
// only ever looked up, never used as paths.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmoria::service::archive {

struct ZipError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ZipWriter {
 public:
  // Deflates `bytes` into the archive under `name`.
  void add(std::string_view name, std::string_view bytes);
  // The archive's bytes; the writer is finished afterwards.
  std::string finish();

 private:
  struct Entry {
    std::string name;
    std::uint32_t crc = 0;
    std::uint32_t packed = 0, size = 0, offset = 0;
  };
  std::string out_;
  std::vector<Entry> entries_;
};

struct ZipLimits {
  std::size_t maxEntries = 20'000;
  std::uint64_t maxEntryBytes = 256ull << 20;
  std::uint64_t maxTotalBytes = 1ull << 30;
};

// Every entry of the archive by name. Throws ZipError for anything that is not
// a well-formed archive within the limits.
std::map<std::string, std::string> readZip(std::string_view bytes, const ZipLimits& limits = {});

}  // namespace velmoria::service::archive
