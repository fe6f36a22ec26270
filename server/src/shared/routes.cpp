// Endpoints several areas share: picture uploads, serving them, and naming
// the city at a point.
#include <fstream>
#include <sstream>

#include "app/area.h"
#include "db/database.h"
#include "http/envelope.h"
#include "http/json.h"
#include "http/json_writer.h"
#include "shared/cities.h"
#include "shared/upload_store.h"
#include "util/text.h"

namespace velmoria::service::shared {

namespace {

constexpr std::size_t kImageMaxBytes = 10 * 1024 * 1024;
// A picture of a captured moment (a phone photo as taken) may be larger than the other forms'.
constexpr std::size_t kCaptureImageMaxBytes = 50 * 1024 * 1024;
constexpr std::size_t kImagesPerRequest = 9;

// `file` points into the request's own file list, so a CheckedImage must not outlive the request.
struct CheckedImage {
  const http::UploadedFile* file;
  ImageKind kind;
};

// What a single upload is for: `purpose=capture` is the picture of a captured moment.
enum class Purpose { Form, Capture };

// A missing or empty purpose gets the smaller form limit; an unknown one is refused rather than
// treated as a form.
Purpose purposeOf(const http::Request& req) {
  auto purpose = req.queryValue("purpose");
  if (!purpose || purpose->empty()) return Purpose::Form;
  if (*purpose == "capture") return Purpose::Capture;
  http::refuse(400, "图片用途无效", "INVALID_PURPOSE");
}

// The size tests come before the type test, and a file exactly at its limit passes. The kind comes
// from the leading bytes alone, and later decides the stored extension, so the sender's file name
// has no say in it.
CheckedImage checkImage(const http::UploadedFile& file, Purpose purpose = Purpose::Form) {
  if (file.size == 0) http::refuse(400, "图片文件为空", "EMPTY_FILE");
  if (purpose == Purpose::Capture && file.size > kCaptureImageMaxBytes) {
    http::refuse(413, "图片不能超过50MB", "FILE_TOO_LARGE");
  }
  if (purpose == Purpose::Form && file.size > kImageMaxBytes) {
    http::refuse(413, "图片不能超过10MB", "FILE_TOO_LARGE");
  }
  auto kind = sniffImage(file.head);
  if (!kind) http::refuse(400, "只能上传 PNG、JPEG、GIF 或 WebP 图片", "UNSUPPORTED_TYPE");
  return {&file, *kind};
}

// A file name from the sender is only shown back, never used as a path.
std::string displayName(const std::string& name) {
  std::string out = util::isValidUtf8(name) ? name : "image";
  if (out.size() > 200) out.resize(200);
  return out;
}

// `imagePath` and `url` carry the same value, the public path that deleteUpload accepts back.
void writeStored(http::JsonWriter& w, const StoredUpload& u) {
  w.beginObject()
      .field("imagePath", u.path)
      .field("url", u.path)
      .field("originalName", u.originalName)
      .field("size", u.size)
      .endObject();
}

// The purpose is settled first because it selects the size limit for checkImage. adopt then moves
// the spooled file into the images folder, so it is no longer at file->spooled afterwards.
http::Response uploadOne(const app::Context& ctx, const http::Request& req) {
  auto purpose = purposeOf(req);
  const auto* file = req.file("image");
  if (!file) http::refuse(400, "请选择要上传的图片", "FILE_REQUIRED");
  auto image = checkImage(*file, purpose);
  UploadStore store(ctx.uploadsDir);
  auto conn = ctx.db.connection();
  auto stored = store.adopt(*conn, req.userId, "images", image.kind, file->spooled,
                            displayName(file->filename));
  http::JsonWriter w;
  writeStored(w, stored);
  return http::okEnvelope(w.text());
}

http::Response uploadSeveral(const app::Context& ctx, const http::Request& req) {
  std::vector<CheckedImage> images;
  // All pictures are checked before one is moved, so a bad one refuses the request with nothing
  // stored. Files under other field names are ignored and do not count towards the nine.
  for (const auto& f : req.files) {
    // No purpose is passed, so the form limit applies to each picture of a batch.
    if (f.field == "images") images.push_back(checkImage(f));
  }
  if (images.empty()) http::refuse(400, "请选择要上传的图片", "FILE_REQUIRED");
  if (images.size() > kImagesPerRequest) {
    http::refuse(400, "一次最多上传" + std::to_string(kImagesPerRequest) + "张图片", "TOO_MANY_FILES");
  }
  UploadStore store(ctx.uploadsDir);
  // Declared outside the try block so that the handler below can see which files were already
  // moved.
  std::vector<StoredUpload> stored;
  auto conn = ctx.db.connection();
  {
    // All or none: a failure midway leaves no half of the batch behind.
    db::Transaction tx(*conn);
    try {
      for (const auto& image : images) {
        stored.push_back(store.adopt(*conn, req.userId, "images", image.kind,
                                     image.file->spooled, displayName(image.file->filename)));
      }
      tx.commit();
    } catch (...) {
      // Files are not part of the database transaction, so they must be removed by hand. `stored`
      // holds only finished uploads; adopt itself removes the file of an insert that fails. A
      // failing commit ends here too.
      std::vector<std::string> written;
      for (const auto& s : stored) written.push_back(s.path);
      store.removeFiles(written);
      throw;
    }
  }
  http::JsonWriter w;
  w.beginObject().key("images").beginArray();
  // The reply lists the pictures twice, as objects and as bare paths, both in upload order.
  for (const auto& s : stored) writeStored(w, s);
  w.endArray().key("imagePaths").beginArray();
  for (const auto& s : stored) w.value(s.path);
  w.endArray().endObject();
  return http::okEnvelope(w.text());
}

http::Response deleteUpload(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto path = http::requireString(body, "imagePath");
  // A full address of this service is accepted as its path.
  if (auto at = path.find("/uploads/"); at != std::string::npos && at > 0 &&
                                       path.rfind("http", 0) == 0) {
    // Drops everything before "/uploads/". The result still has to pass parseUploadPath, so a
    // query string or extra path segment is refused.
    path = path.substr(at);
  }
  auto parsed = parseUploadPath(path);
  if (!parsed) http::refuse(400, "图片路径无效", "INVALID_PATH");
  // Answered as missing, so the reply does not tell whether such a picture exists.
  if (isPrivateFolder(parsed->folder)) http::refuse(404, "图片不存在", "NOT_FOUND");
  UploadStore store(ctx.uploadsDir);
  {
    // The block ends the use of the connection before the file is touched.
    auto conn = ctx.db.connection();
    // Someone else's picture is answered like a missing one.
    if (!store.forget(*conn, req.userId, path)) http::refuse(404, "图片不存在", "NOT_FOUND");
  }
  // The record goes first: if the file cannot be removed, what remains is an unlisted file, not a
  // record pointing at nothing.
  store.removeFiles({path});
  return http::okMessage("图片已删除");
}

http::Response serveUpload(const app::Context& ctx, const http::Request& req) {
  UploadStore store(ctx.uploadsDir);
  // This route needs no sign-in, so the private folder has to be turned away before a file is
  // looked up.
  if (isPrivateFolder(req.param("folder"))) http::refuse(404, "文件不存在", "NOT_FOUND");
  // fileOf only checks the form of the folder and name and builds the path; whether the file
  // exists shows when it is opened.
  auto file = store.fileOf(req.param("folder"), req.param("name"));
  if (!file) http::refuse(404, "文件不存在", "NOT_FOUND");
  std::ifstream in(*file, std::ios::binary);
  if (!in) http::refuse(404, "文件不存在", "NOT_FOUND");
  std::ostringstream content;
  // The whole file is read into memory before the reply is built.
  content << in.rdbuf();
  http::Response res;
  res.contentType = std::string(contentTypeOf(req.param("name")));
  res.body = std::move(content).str();
  // Names are never reused, so a copy may be kept for good.
  res.setHeader("Cache-Control", "public, max-age=31536000, immutable");
  return res;
}

http::Response reverseGeocode(const http::Request& req) {
  auto body = http::parseObject(req);
  double latitude = http::requireNumber(body, "latitude");
  double longitude = http::requireNumber(body, "longitude");
  // The bounds themselves are valid: latitude 90 and longitude -180 pass.
  if (latitude < -90 || latitude > 90 || longitude < -180 || longitude > 180) {
    http::refuse(400, "坐标超出范围", "INVALID_COORDINATES");
  }
  auto match = nearestCity(latitude, longitude);
  http::JsonWriter w;
  // With no city in range `city` is an empty string and `distanceKm` is left out, while the reply
  // still succeeds.
  w.beginObject().field("city", match ? match->name : std::string());
  // Rounded to one decimal: 12.34 becomes 123.4, then 123, then 12.3.
  if (match) w.field("distanceKm", std::round(match->distanceKm * 10) / 10);
  w.field("source", "offline").endObject();
  return http::okEnvelope(w.text());
}

}  // namespace

void registerArea(app::Area& area) {
  // The cascade covers rows only. Code that deletes a user has to read pathsOf beforehand if the
  // files are to go as well.
  area.addMigrations("shared", {{1, R"sql(
CREATE TABLE uploads (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  path TEXT NOT NULL UNIQUE,
  original_name TEXT NOT NULL DEFAULT '',
  size INTEGER NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX uploads_user ON uploads(user_id);
)sql"}});
  const auto& ctx = area.context;
  auto& r = area.routes;
  // A body over its purpose's limit is refused from its headers; the file itself, which went to
  // disk as it arrived, is checked against the same limit.
  r.post("/upload/image",
         {.maxBody = kImageMaxBytes + 64 * 1024,
          .widerBody = http::RouteOptions::WiderBody{"purpose", "capture",
                                                     kCaptureImageMaxBytes + 64 * 1024}},
         [&ctx](const http::Request& req) { return uploadOne(ctx, req); });
  // Nine pictures of 10 MiB plus 256 KiB of room for the multipart framing, 94,633,984 bytes
  // together; checkImage still limits each picture.
  r.post("/upload/images", {.maxBody = kImagesPerRequest * kImageMaxBytes + 256 * 1024},
         [&ctx](const http::Request& req) { return uploadSeveral(ctx, req); });
  r.del("/upload/image", {}, [&ctx](const http::Request& req) { return deleteUpload(ctx, req); });
  // Registered at the same path that adopt stores, so a stored path can be requested as it stands.
  r.addOutsideApi("GET", "/uploads/:folder/:name", {.signedIn = false},
                  [&ctx](const http::Request& req) { return serveUpload(ctx, req); });
  r.post("/location/reverse-geocode", {}, reverseGeocode);
}

}  // namespace velmoria::service::shared
