// Uploaded pictures: files with generated names under <data>/uploads/<folder>/,
// each recorded with its owner. A path from a request is only ever matched
// against the generated form, so it can never name a file elsewhere.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmoria::service::db {
class Connection;
}

namespace velmoria::service::shared {

enum class ImageKind { Png, Jpeg, Gif, Webp };

// Recognises a picture by its first bytes, whatever the sender declared.
std::optional<ImageKind> sniffImage(std::string_view bytes);

struct StoredUpload {
  std::string path;  // "/uploads/images/<32 hex>.png", as the client stores it
  std::string originalName;
  std::int64_t size = 0;
};

// "/uploads/<folder>/<name>" split into its parts when it has the generated form.
struct UploadPath {
  std::string folder;
  std::string name;
};
std::optional<UploadPath> parseUploadPath(std::string_view publicPath);
bool isGeneratedName(std::string_view name);
// Pictures of a folder that is private are never served or removed under
// /uploads/: their area decides who sees them (community posts under review).
bool isPrivateFolder(std::string_view folder);

class UploadStore {
 public:
  explicit UploadStore(std::filesystem::path uploadsDir) : root_(std::move(uploadsDir)) {}

  // Writes the file and records it for `owner` (inside the caller's
  // transaction, when there is one). Throws on a full disk.
  StoredUpload save(db::Connection& conn, std::int64_t owner, std::string_view folder,
                    ImageKind kind, std::string_view bytes, std::string_view originalName);
  // The same for a file already written (an upload spooled while it arrived):
  // it is moved into place, so it must lie on the same file system.
  StoredUpload adopt(db::Connection& conn, std::int64_t owner, std::string_view folder,
                     ImageKind kind, const std::filesystem::path& written,
                     std::string_view originalName);
  // Removes the record of an upload of `owner`; false when the path is not
  // one of theirs. The file goes with removeFiles once the caller committed.
  bool forget(db::Connection& conn, std::int64_t owner, std::string_view publicPath);
  std::vector<std::string> pathsOf(db::Connection& conn, std::int64_t owner);
  void removeFiles(const std::vector<std::string>& publicPaths) const;
  // The file of a generated public path ("images", "a1...f.png").
  std::optional<std::filesystem::path> fileOf(std::string_view folder, std::string_view name) const;

 private:
  std::filesystem::path root_;
};

// Content type of a generated name's extension.
std::string_view contentTypeOf(std::string_view name);

}  // namespace velmoria::service::shared
