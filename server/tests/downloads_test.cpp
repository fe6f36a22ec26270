// The release catalogue and its files under /download/, with and without a
// configured folder.
#include <gtest/gtest.h>

#include <fstream>

#include "support/service_fixture.h"

namespace velmoria::testing {
namespace {

// Requests under /download/ go to a service without a downloads folder and then to one whose
// folder the test fills itself. This helper creates the parent folders first, since opening a
// stream does not, and writes in binary so the served bytes can be compared exactly. The folder is
// filled before the service starts and deleted after the service's scope has ended.
void write(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

TEST(Downloads, WithoutAFolderTheCatalogueIsEmptyAndTheIconsAreBuiltIn) {
  RunningService service;
  auto r = service.get("/download/releases.json");
  ASSERT_EQ(r.status, 200) << r.raw;
  EXPECT_EQ(r.body, Json({{"schemaVersion", 1}, {"platforms", Json::object()}}));
  EXPECT_NE(r.raw.find("schemaVersion"), std::string::npos);
  for (const std::string name : {"apple", "windows", "app-store", "android"}) {
    auto icon = service.get("/download/icons/" + name + ".svg");
    EXPECT_EQ(icon.status, 200) << name;
    EXPECT_NE(icon.raw.find("<svg"), std::string::npos) << name;
  }
  // The fallback covers known icon names only; an unknown one is a 404, as are checksums and
  // packages, which have no built-in version.
  EXPECT_EQ(service.get("/download/icons/linux.svg").status, 404);
  EXPECT_EQ(service.get("/download/SHA256SUMS.txt").status, 404);
  EXPECT_EQ(service.get("/download/packages/app.dmg").status, 404);
}

TEST(Downloads, AConfiguredFolderIsServedAndNothingOutsideIt) {
  // mkdtemp replaces the X characters in place, so this must be a writable array, and it returns
  // null on failure, which stops the test before anything is written.
  char pattern[] = "/tmp/velmoria-downloads-XXXXXX";
  ASSERT_TRUE(mkdtemp(pattern));
  std::filesystem::path folder = pattern;
  write(folder / "releases.json", R"({"schemaVersion":1,"platforms":{"macos":{"published":true}}})");
  write(folder / "SHA256SUMS.txt", "abc  app.dmg\n");
  write(folder / "packages" / "app.dmg", "DMG");
  write(folder / "icons" / "apple.svg", "<svg>own</svg>");
  // Lies directly beside the served files, so it shows that being in the folder is not enough to
  // be reachable.
  write(folder / "secret.txt", "not served");
  service::ServiceConfig config;
  config.downloadsDir = folder;
  {
    RunningService service(config);
    auto r = service.get("/download/releases.json");
    EXPECT_EQ(r.body["platforms"]["macos"]["published"], true);
    EXPECT_EQ(r.headers.find("Cache-Control")->second, "no-store");
    EXPECT_EQ(service.get("/download/SHA256SUMS.txt").raw, "abc  app.dmg\n");
    auto package = service.get("/download/packages/app.dmg");
    EXPECT_EQ(package.raw, "DMG");
    // "attachment" makes a browser save the package instead of displaying it.
    EXPECT_NE(package.headers.find("Content-Disposition")->second.find("attachment"),
              std::string::npos);
    // The text differs from any built-in icon, which proves that the folder's own file wins.
    EXPECT_EQ(service.get("/download/icons/apple.svg").raw, "<svg>own</svg>");
    // The built-in icon stands in for one the folder lacks.
    EXPECT_EQ(service.get("/download/icons/android.svg").status, 200);
    EXPECT_NE(service.get("/download/secret.txt").raw, "not served");
    // %2F is an encoded slash, so each path looks like a single file name until it is decoded;
    // "packages/..%2Fsecret.txt" would then name the real file written above.
    for (const std::string path : {"/download/packages/..%2Fsecret.txt", "/download/packages/.hidden",
                                   "/download/icons/..%2F..%2Fsecret.txt"}) {
      auto refused = service.get(path);
      EXPECT_NE(refused.raw, "not served") << path;
      EXPECT_NE(refused.status, 200) << path;
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace velmoria::testing
