/*
 * Keeps uploaded pictures as files and their owners as database rows, and holds the two in step.
 * save writes bytes to a temporary file and hands it to adopt, which gives it a random name, moves
 * it into its folder and inserts the row. Removal takes two calls: forget deletes the row, and
 * removeFiles deletes the file after the caller has committed. Paths and names coming back from
 * outside pass through knownFolder and isGeneratedName before they become file paths.
 */
#include "shared/upload_store.h"

#include <stdexcept>

#include "db/database.h"
#include "util/clock.h"
#include "util/crypto.h"
#include "util/private_files.h"

namespace velmoria::service::shared {

namespace {

// The folders that save, adopt, parseUploadPath and fileOf accept; a new one must be added here
// first.
constexpr std::string_view kFolders[] = {"images", "avatars", "community"};

// These extensions must match the lists in isGeneratedName and contentTypeOf, or a stored picture
// could not be found again or would be served with a generic type.
std::string_view extensionOf(ImageKind kind) {
  switch (kind) {
    case ImageKind::Png:
      return "png";
    case ImageKind::Jpeg:
      return "jpg";
    case ImageKind::Gif:
      return "gif";
    case ImageKind::Webp:
      return "webp";
  }
  return "bin";
}

bool knownFolder(std::string_view folder) {
  for (auto f : kFolders) {
    if (f == folder) return true;
  }
  return false;
}

// substr stops at the end of the data, so input shorter than the prefix compares unequal instead
// of failing.
bool startsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool isPrivateFolder(std::string_view folder) { return folder == "community"; }

std::optional<ImageKind> sniffImage(std::string_view b) {
  using namespace std::string_view_literals;
  if (startsWith(b, "\x89PNG\r\n\x1a\n"sv)) return ImageKind::Png;
  if (startsWith(b, "\xff\xd8\xff"sv)) return ImageKind::Jpeg;
  if (startsWith(b, "GIF87a"sv) || startsWith(b, "GIF89a"sv)) return ImageKind::Gif;
  // A WebP file is a RIFF container with its type at bytes 8 to 11; bytes 4 to 7 hold a length and
  // are passed over. The size test comes first because substr throws when it starts beyond the
  // end.
  if (b.size() >= 12 && startsWith(b, "RIFF"sv) && b.substr(8, 4) == "WEBP"sv)
    return ImageKind::Webp;
  return std::nullopt;
}

bool isGeneratedName(std::string_view name) {
  // The first dot must sit at index 32, after the digits that randomHex(16) yields for 16 bytes.
  // With only 0-9 and a-f before it and an exact extension after it, no slash or ".." can get
  // through.
  auto dot = name.find('.');
  if (dot != 32) return false;
  for (std::size_t i = 0; i < 32; ++i) {
    char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  auto ext = name.substr(33);
  return ext == "png" || ext == "jpg" || ext == "gif" || ext == "webp";
}

std::optional<UploadPath> parseUploadPath(std::string_view path) {
  constexpr std::string_view prefix = "/uploads/";
  if (!startsWith(path, prefix)) return std::nullopt;
  auto rest = path.substr(prefix.size());
  auto slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  auto folder = rest.substr(0, slash);
  // Further slashes stay in the name, where isGeneratedName refuses them.
  auto name = rest.substr(slash + 1);
  if (!knownFolder(folder) || !isGeneratedName(name)) return std::nullopt;
  return UploadPath{std::string(folder), std::string(name)};
}

std::string_view contentTypeOf(std::string_view name) {
  auto dot = name.rfind('.');
  auto ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (ext == "png") return "image/png";
  if (ext == "jpg") return "image/jpeg";
  if (ext == "gif") return "image/gif";
  if (ext == "webp") return "image/webp";
  if (ext == "svg") return "image/svg+xml";
  return "application/octet-stream";
}

StoredUpload UploadStore::save(db::Connection& conn, std::int64_t owner, std::string_view folder,
                               ImageKind kind, std::string_view bytes,
                               std::string_view originalName) {
  if (!knownFolder(folder)) throw std::invalid_argument("unknown upload folder");
  auto dir = root_ / std::string(folder);
  util::makePrivateDir(dir);
  // The temporary file lies in the target folder, so the later rename stays on one file system.
  // Its ".part" ending fails isGeneratedName, so fileOf never gives out a half-written file.
  auto partial = dir / (util::randomHex(16) + ".part");
  try {
    util::writePrivateFile(partial, bytes);
  } catch (const std::exception&) {
    // The error_code form does not throw, so a failed cleanup cannot replace the error reported
    // below.
    std::error_code ec;
    std::filesystem::remove(partial, ec);
    throw std::runtime_error("the upload could not be written");
  }
  return adopt(conn, owner, folder, kind, partial, originalName);
}

StoredUpload UploadStore::adopt(db::Connection& conn, std::int64_t owner, std::string_view folder,
                                ImageKind kind, const std::filesystem::path& written,
                                std::string_view originalName) {
  if (!knownFolder(folder)) throw std::invalid_argument("unknown upload folder");
  std::string name = util::randomHex(16) + "." + std::string(extensionOf(kind));
  auto dir = root_ / std::string(folder);
  util::makePrivateDir(dir);
  auto file = dir / name;
  // The size is read before the rename, after which nothing is left at `written`.
  auto size = static_cast<std::int64_t>(std::filesystem::file_size(written));
  std::filesystem::rename(written, file);
  std::string path = "/uploads/" + std::string(folder) + "/" + name;
  try {
    conn.prepare(
            "INSERT INTO uploads (user_id, path, original_name, size, created_at)"
            " VALUES (?, ?, ?, ?, ?)")
        .bindAll(owner, path, originalName, size, util::nowMs())
        .run();
  } catch (...) {
    // Without its row the file would have no owner and could not be deleted through forget. Once
    // adopt has returned, a caller that rolls back must remove the file itself.
    std::error_code ec;
    std::filesystem::remove(file, ec);
    throw;
  }
  return StoredUpload{path, std::string(originalName), size};
}

bool UploadStore::forget(db::Connection& conn, std::int64_t owner, std::string_view publicPath) {
  if (!parseUploadPath(publicPath)) return false;
  conn.prepare("DELETE FROM uploads WHERE user_id = ? AND path = ?")
      .bindAll(owner, publicPath)
      .run();
  // Zero changed rows means the path is unknown or belongs to another user; the result does not
  // tell which.
  return conn.changes() > 0;
}

std::vector<std::string> UploadStore::pathsOf(db::Connection& conn, std::int64_t owner) {
  std::vector<std::string> out;
  auto s = conn.prepare("SELECT path FROM uploads WHERE user_id = ?");
  s.bindAll(owner);
  while (s.step())
    out.push_back(s.text(0));
  return out;
}

void UploadStore::removeFiles(const std::vector<std::string>& publicPaths) const {
  for (const auto& p : publicPaths) {
    auto parsed = parseUploadPath(p);
    // Paths without the generated form are passed over, and a missing file or failed removal is
    // not reported, so one bad entry does not stop the rest.
    if (!parsed) continue;
    std::error_code ec;
    std::filesystem::remove(root_ / parsed->folder / parsed->name, ec);
  }
}

std::optional<std::filesystem::path> UploadStore::fileOf(std::string_view folder,
                                                         std::string_view name) const {
  if (!knownFolder(folder) || !isGeneratedName(name)) return std::nullopt;
  return root_ / std::string(folder) / std::string(name);
}

}  // namespace velmoria::service::shared
