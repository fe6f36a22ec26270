// The web client at the service's own origin: its pages, the entry page for
// the client's own routes (the ones mailed links open), cache lifetimes, the
// same-origin marker, Brotli-packed files, and changes sent by those pages.
#include "web/client_pages.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <fstream>

#include "support/service_fixture.h"

namespace velmoria::testing {
namespace {

constexpr const char* kIndex =
    "<!doctype html><html><head><title>Velmoria</title></head><body>"
    "<script type=\"module\" src=\"/assets/index-3f2a91.js\"></script></body></html>";
constexpr const char* kScript = "console.log('velmoria')";

std::string header(const Reply& reply, const char* name) {
  auto it = reply.headers.find(name);
  return it == reply.headers.end() ? "" : it->second;
}

void writeFile(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

class ClientPagesTest : public ::testing::Test {
 protected:
  static service::ServiceConfig withClientFolder(const std::filesystem::path& dist) {
    writeFile(dist / "index.html", kIndex);
    writeFile(dist / "assets" / "index-3f2a91.js", kScript);
    writeFile(dist / "desktop-widget.html", "<html><head></head></html>");
    service::ServiceConfig config;
    config.clientDir = dist;
    return config;
  }
  void TearDown() override { std::filesystem::remove_all(dist); }
  std::filesystem::path dist =
      std::filesystem::temp_directory_path() / ("velmoria-dist-" + std::to_string(::getpid()));
  RunningService service{withClientFolder(dist)};
};

TEST_F(ClientPagesTest, EveryReplyForbidsFramingForeignScriptsAndSniffing) {
  const std::vector<std::pair<std::string, int>> paths = {
      {"/", 200}, {"/login", 200}, {"/assets/index-3f2a91.js", 200}, {"/desktop-widget.html", 200},
      {"/api/health", 200}, {"/api/auth/me", 401}, {"/assets/missing-1234.js", 404}};
  for (const auto& [path, status] : paths) {
    SCOPED_TRACE(path);
    auto reply = service.get(path);
    EXPECT_EQ(reply.status, status);
    EXPECT_EQ(header(reply, "X-Frame-Options"), "DENY");
    EXPECT_EQ(header(reply, "Referrer-Policy"), "no-referrer");
    EXPECT_EQ(header(reply, "X-Content-Type-Options"), "nosniff");
    for (const char* name : {"Content-Security-Policy", "X-Frame-Options", "Referrer-Policy",
                             "X-Content-Type-Options"}) {
      EXPECT_EQ(reply.headers.count(name), 1u) << name << " sent other than once";
    }
    auto csp = header(reply, "Content-Security-Policy");
    for (const char* directive : {"script-src 'self';", "object-src 'none'", "base-uri 'none'",
                                  "frame-ancestors 'none'"}) {
      EXPECT_NE(csp.find(directive), std::string::npos) << directive << " missing in " << csp;
    }
    auto scripts = csp.substr(csp.find("script-src"));
    scripts = scripts.substr(0, scripts.find(';'));
    EXPECT_EQ(scripts, "script-src 'self'") << "scripts from elsewhere or inline";
    EXPECT_EQ(csp.find("default-src 'self'"), 0u) << csp;
    EXPECT_EQ(csp.find("unsafe-eval"), std::string::npos) << csp;
  }
}

TEST_F(ClientPagesTest, TheClientsRoutesGetTheMarkedEntryPageThatIsNeverCached) {
  for (std::string path : {"/", "/login", "/verify-email?token=abc123", "/reset-password?token=abc",
                           "/app/records/2026-12-16", "/index.html"}) {
    SCOPED_TRACE(path);
    auto reply = service.get(path);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.raw.find("<head>" + std::string(service::web::kSameOriginMarker)),
              std::string(kIndex).find("<head>"));
    EXPECT_NE(reply.raw.find("/assets/index-3f2a91.js"), std::string::npos);
    EXPECT_EQ(header(reply, "Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(header(reply, "Cache-Control"), "no-cache");
  }
}

TEST_F(ClientPagesTest, BuildFilesAreServedAndHashedOnesCachedForAYear) {
  struct Case {
    std::string path;
    int status;
    std::string type, cache;
  };
  for (const auto& c : std::vector<Case>{
           {"/assets/index-3f2a91.js", 200, "text/javascript; charset=utf-8",
            "public, max-age=31536000, immutable"},
           {"/desktop-widget.html", 200, "text/html; charset=utf-8", "no-cache"},
           {"/assets/index-000000.js", 404, "text/plain; charset=utf-8", "no-cache"},
           {"/favicon.ico", 404, "text/plain; charset=utf-8", "no-cache"},
       }) {
    SCOPED_TRACE(c.path);
    auto reply = service.get(c.path);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(header(reply, "Content-Type"), c.type);
    EXPECT_EQ(header(reply, "Cache-Control"), c.cache);
  }
  EXPECT_EQ(service.get("/assets/index-3f2a91.js").raw, kScript);
  // Only the entry page carries the marker.
  EXPECT_EQ(service.get("/desktop-widget.html").raw.find("velmoria-api"), std::string::npos);
}

TEST_F(ClientPagesTest, TheApiAndFilesOutsideTheBuildStayOutOfReach) {
  auto api = service.get("/api/no-such-thing");
  EXPECT_EQ(api.status, 404);
  EXPECT_EQ(api.body["success"], false);
  writeFile(dist.parent_path() / "velmoria-outside.txt", "secret");
  for (std::string path : {"/../velmoria-outside.txt", "/%2e%2e/velmoria-outside.txt",
                           "/assets/..%2f..%2fvelmoria-outside.txt", "/.hidden.txt"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(service.get(path).raw.find("secret"), std::string::npos);
  }
  std::filesystem::remove(dist.parent_path() / "velmoria-outside.txt");
}

TEST_F(ClientPagesTest, ChangesFromTheServicesOwnPagesAreAcceptedAndForeignOnesNot) {
  auto own = "http://127.0.0.1:" + std::to_string(service.port());
  auto send = [&](const std::string& origin) {
    return service.request("POST", "/api/auth/pre-register", R"({"email":"o@example.com"})",
                           {{"Origin", origin}});
  };
  EXPECT_EQ(send(own).status, 200);
  EXPECT_EQ(send("http://evil.example").status, 403);
  // Same host, another port: another origin.
  EXPECT_EQ(send("http://127.0.0.1:1").status, 403);
}

// A Brotli table as the asset packer writes it.
struct Packed {
  std::vector<service::PackedFile> entries;
  std::string blob;
  std::vector<std::string> paths;
};

Packed pack(const std::vector<std::pair<std::string, std::string>>& files) {
  Packed out;
  out.paths.reserve(files.size());
  for (const auto& [path, content] : files) {
    std::string compressed(BrotliEncoderMaxCompressedSize(content.size()) + 64, '\0');
    std::size_t size = compressed.size();
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                          content.size(), reinterpret_cast<const uint8_t*>(content.data()), &size,
                          reinterpret_cast<uint8_t*>(compressed.data()));
    out.paths.push_back(path);
    out.entries.push_back({out.paths.back(), static_cast<std::uint32_t>(out.blob.size()),
                           static_cast<std::uint32_t>(size),
                           static_cast<std::uint32_t>(content.size())});
    out.blob += compressed.substr(0, size);
  }
  return out;
}

TEST(PackedClientPages, BrotliFilesGoOutCompressedToBrowsersThatTakeThemAndPlainOtherwise) {
  auto packed = pack({{"/assets/app-1a2b.js", kScript}, {"/index.html", kIndex}});
  service::ServiceConfig config;
  config.clientFiles = service::packedClientFiles(
      packed.entries,
      {reinterpret_cast<const unsigned char*>(packed.blob.data()), packed.blob.size()});
  RunningService service(config);

  auto plain = service.request("GET", "/assets/app-1a2b.js", "", {{"Accept-Encoding", "identity"}});
  EXPECT_EQ(plain.raw, kScript);
  EXPECT_EQ(header(plain, "Content-Encoding"), "");
  EXPECT_EQ(header(plain, "Vary"), "Accept-Encoding");

  // Sent as stored, and not compressed a second time on the way out.
  httplib::Client client("127.0.0.1", service.port());
  client.set_decompress(false);
  auto br = client.Get("/assets/app-1a2b.js", {{"Accept-Encoding", "gzip, deflate, br"}});
  ASSERT_TRUE(br);
  EXPECT_EQ(br->get_header_value("Content-Encoding"), "br");
  EXPECT_EQ(br->body,
            packed.blob.substr(packed.entries[0].offset, packed.entries[0].compressedSize));

  // The entry page is decoded to carry the marker, whatever the browser takes.
  httplib::Client browser("127.0.0.1", service.port());
  auto entry = browser.Get("/login", {{"Accept-Encoding", "gzip, deflate, br"}});
  ASSERT_TRUE(entry);
  EXPECT_NE(entry->body.find(std::string(service::web::kSameOriginMarker)), std::string::npos);
}

TEST(PackedClientPages, WithoutAClientOnlyTheApiAnswers) {
  RunningService service;
  EXPECT_EQ(service.get("/login").status, 404);
  EXPECT_EQ(service.get("/api/health").status, 200);
}

}  // namespace
}  // namespace velmoria::testing
