/*
 * Tests the lookup, decompression and index checks of the embedded asset table, and the media
 * types chosen by file ending. The fixture compresses four small files into one blob with an entry
 * for each; a test may spoil the entries before assets() hands them to a new AssetTable. Some
 * damage must throw on construction, some only when the asset is read.
 */
#include "asset_table.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace velmoria::shell {
namespace {

// A hand-made asset set in the shape the build tool generates.
class AssetFixture {
 public:
  void add(std::string_view path, const std::string& content) {
    // On input the room offered to the encoder, on return the bytes it used, to which the buffer
    // is then cut.
    size_t size = BrotliEncoderMaxCompressedSize(content.size()) + 16;
    std::string packed(size, '\0');
    EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                                      reinterpret_cast<const uint8_t*>(content.data()), &size,
                                      reinterpret_cast<uint8_t*>(packed.data())));
    packed.resize(size);
    // Recorded before the blob grows, so its present size is this entry's offset.
    entries_.push_back({path, static_cast<uint32_t>(blob_.size()),
                        static_cast<uint32_t>(packed.size()),
                        static_cast<uint32_t>(content.size())});
    blob_.insert(blob_.end(), packed.begin(), packed.end());
  }
  EmbeddedAssets assets() const { return {entries_, blob_}; }
  std::vector<AssetEntry>& entries() { return entries_; }

 private:
  std::vector<AssetEntry> entries_;
  std::vector<unsigned char> blob_;
};

class AssetTableTest : public testing::Test {
 protected:
  // Added in ascending path order, which the table insists on. The entry page comes last, and a
  // test below removes it with pop_back().
  void SetUp() override {
    fixture_.add("/assets/app-1a2b.js", "console.log(1);");
    fixture_.add("/desktop-widget.html", "<p>widget</p>");
    fixture_.add("/downloads/read me.txt", "spaced");
    fixture_.add("/index.html", "<!doctype html><p>entry</p>");
  }
  AssetFixture fixture_;
};

TEST_F(AssetTableTest, ServesANamedAssetDecompressed) {
  AssetTable table(fixture_.assets());
  const AssetEntry& entry = table.resolve("/assets/app-1a2b.js");
  EXPECT_EQ(entry.path, "/assets/app-1a2b.js");
  EXPECT_EQ(table.read(entry), "console.log(1);");
}

TEST_F(AssetTableTest, AnswersEveryOtherPathWithTheEntryPage) {
  AssetTable table(fixture_.assets());
  // Near misses count as unknown too: a shortened ending, a trailing slash after a real name, and
  // the empty path.
  for (const char* path : {"/", "/settings", "/wechat-bind", "/assets/missing.js", "/index.htm",
                           "/desktop-widget.html/", ""}) {
    EXPECT_EQ(table.resolve(path).path, "/index.html") << path;
  }
  EXPECT_EQ(table.read(table.resolve("/todo")), "<!doctype html><p>entry</p>");
}

TEST_F(AssetTableTest, IgnoresQueryAndDecodesEscapesBeforeLookingUp) {
  AssetTable table(fixture_.assets());
  EXPECT_EQ(table.resolve("/desktop-widget.html?x=1#y").path, "/desktop-widget.html");
  EXPECT_EQ(table.resolve("/downloads/read%20me.txt").path, "/downloads/read me.txt");
}

TEST_F(AssetTableTest, RefusesAnIndexWithoutEntryPage) {
  fixture_.entries().pop_back();
  EXPECT_THROW(AssetTable{fixture_.assets()}, std::runtime_error);
}

TEST_F(AssetTableTest, RefusesAnUnsortedIndex) {
  std::swap(fixture_.entries()[0], fixture_.entries()[1]);
  EXPECT_THROW(AssetTable{fixture_.assets()}, std::runtime_error);
}

TEST_F(AssetTableTest, RefusesAnEntryReachingPastTheBlob) {
  // The first entry starts at 0 and the whole blob is far below 4096 bytes, so its end now lies
  // outside.
  fixture_.entries()[0].compressedSize += 4096;
  EXPECT_THROW(AssetTable{fixture_.assets()}, std::runtime_error);
}

TEST_F(AssetTableTest, ReportsAnAssetWhoseSizeDoesNotMatch) {
  // The stored bytes are still in range, so construction succeeds and the mismatch shows only once
  // read() has unpacked them.
  fixture_.entries()[0].size += 1;
  AssetTable table(fixture_.assets());
  EXPECT_THROW(table.read(table.resolve("/assets/app-1a2b.js")), std::runtime_error);
}

TEST(MediaType, FollowsTheFileKind) {
  // The ending is matched without regard to case, and only in the last path segment:
  // "/dir.js/file" has none and falls back to the general type.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/app.JS", "text/javascript; charset=utf-8"},
      {"/assets/app.css", "text/css; charset=utf-8"},
      {"/desktop-build.json", "application/json; charset=utf-8"},
      {"/logo.svg", "image/svg+xml"},
      {"/img/a.png", "image/png"},
      {"/img/a.jpeg", "image/jpeg"},
      {"/fonts/a.woff2", "font/woff2"},
      {"/favicon.ico", "image/x-icon"},
      {"/downloads/app.exe", "application/octet-stream"},
      {"/noextension", "application/octet-stream"},
      {"/dir.js/file", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases)
    EXPECT_EQ(mediaTypeFor(path), type) << path;
}

}  // namespace
}  // namespace velmoria::shell
