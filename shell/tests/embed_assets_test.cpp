// Runs the real asset packer on a small client tree.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>

namespace {

namespace fs = std::filesystem;

// Gives each test a private copy of the fixture tree, so it can add, change or delete files
// freely. The built client is placed at client/dist, inside the source folder, which is why the
// source hash has to leave that folder out.
class EmbedAssetsTool : public testing::Test {
 protected:
  void SetUp() override {
    root_ =
        fs::temp_directory_path() / ("velmoria-embed-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    fs::copy(VELMORIA_FIXTURES_DIR "/client-src", root_ / "client", fs::copy_options::recursive);
    fs::copy(VELMORIA_FIXTURES_DIR "/dist", root_ / "client/dist", fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs the tool through the shell and returns its exit code, or -1 if it did not exit normally.
  // An empty adapter stands for client/desktop. Both output streams go to log.txt, which the next
  // run overwrites, so a test must read it before packing again.
  int pack(const fs::path& out, const fs::path& adapter = {}) {
    std::string command = std::string(VELMORIA_EMBED_TOOL) + " --dist " +
                          (root_ / "client/dist").string() + " --out " + out.string() +
                          " --web-sources " + (root_ / "client").string() + " --adapter-sources " +
                          (adapter.empty() ? root_ / "client/desktop" : adapter).string() +
                          " --service-host svc.test >" + (root_ / "log.txt").string() + " 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  nlohmann::json buildRecord(const fs::path& out) {
    std::ifstream in(out / "desktop-build.json");
    return nlohmann::json::parse(in);
  }
  std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  fs::path root_;
};

TEST_F(EmbedAssetsTool, WritesBuildRecordsWithRealHashes) {
  ASSERT_EQ(pack(root_ / "out"), 0) << read(root_ / "log.txt");
  nlohmann::json build = buildRecord(root_ / "out");
  EXPECT_EQ(build["version"], "3.0.6");
  EXPECT_EQ(build["webVersion"], "3.0.2");
  // regex_match has to cover the whole string, so this asks for exactly 64 lowercase hex digits,
  // the length of a SHA-256 value.
  std::regex hex("[0-9a-f]{64}");
  EXPECT_TRUE(std::regex_match(build["webSourceSha256"].get<std::string>(), hex));
  EXPECT_TRUE(std::regex_match(build["adapterSha256"].get<std::string>(), hex));
  EXPECT_NE(build["webSourceSha256"], build["adapterSha256"]);

  std::ifstream versionFile(root_ / "out/desktop-version.json");
  nlohmann::json version = nlohmann::json::parse(versionFile);
  // JSON objects compare without regard to key order, but an additional key would fail. The host
  // in downloadUrl is the one that pack passes as --service-host.
  EXPECT_EQ(version, nlohmann::json({{"version", "3.0.6"},
                                     {"releaseDate", "2026-11-16"},
                                     {"downloadUrl", "https://svc.test/download"}}));
}

TEST_F(EmbedAssetsTool, SourceHashFollowsSourcesButNotPackagesOrBuildOutput) {
  ASSERT_EQ(pack(root_ / "a"), 0);
  write(root_ / "client/node_modules/pkg/index.js", "ignored");
  write(root_ / "client/dist/assets/extra.js", "ignored for the hash");
  ASSERT_EQ(pack(root_ / "b"), 0);
  // The whole records are compared, so nothing in them may depend on the time or on the output
  // folder.
  EXPECT_EQ(buildRecord(root_ / "a"), buildRecord(root_ / "b"));

  write(root_ / "client/core/main.ts", "export const a = 2;\n");
  ASSERT_EQ(pack(root_ / "c"), 0);
  EXPECT_NE(buildRecord(root_ / "c")["webSourceSha256"],
            buildRecord(root_ / "a")["webSourceSha256"]);
  // The changed file lies outside client/desktop, so the adapter hash must stay the same while the
  // web hash moves.
  EXPECT_EQ(buildRecord(root_ / "c")["adapterSha256"], buildRecord(root_ / "a")["adapterSha256"]);

  // Moving content between files changes the hash even when the bytes concatenate alike.
  write(root_ / "client/core/main.ts", "export const a");
  write(root_ / "client/core/more.ts", " = 2;\n");
  ASSERT_EQ(pack(root_ / "d"), 0);
  // Joined together, the two files give the same bytes that main.ts held in run c, so the hash has
  // to take in where one file ends and the next begins.
  EXPECT_NE(buildRecord(root_ / "d")["webSourceSha256"],
            buildRecord(root_ / "c")["webSourceSha256"]);
}

TEST_F(EmbedAssetsTool, AnAbsentAdapterHashesAsNothing) {
  ASSERT_EQ(pack(root_ / "out", root_ / "no-such-folder"), 0);
  // This is the SHA-256 of empty input. A missing adapter folder is accepted and does not make the
  // tool fail.
  EXPECT_EQ(buildRecord(root_ / "out")["adapterSha256"],
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST_F(EmbedAssetsTool, IndexListsEveryFileSortedWithTheRecords) {
  ASSERT_EQ(pack(root_ / "out"), 0);
  std::string index = read(root_ / "out/assets_index.cpp");
  std::vector<std::string> paths;
  // Matches an opening brace, a quoted path that starts with a slash, then a comma and a space;
  // the group captures the path without its quotes.
  std::regex entry("\\{\"(/[^\"]*)\", ");
  for (auto it = std::sregex_iterator(index.begin(), index.end(), entry);
       it != std::sregex_iterator(); ++it)
    paths.push_back((*it)[1]);
  // The paths are compared in the order they appear in the generated source, so this checks the
  // sorting too. The two JSON records must be listed among the client's own files, or the program
  // could not find them in its index.
  EXPECT_EQ(paths, (std::vector<std::string>{"/assets/app-1a2b.js", "/desktop-build.json",
                                             "/desktop-version.json", "/index.html"}));
  EXPECT_NE(read(root_ / "out/assets_blob.S").find(".incbin"), std::string::npos);
}

TEST_F(EmbedAssetsTool, MissingClientBuildFailsWithAClearMessage) {
  // This deletes the test's own copy, not the shared fixture. The tool must stop with exit code 1
  // and say what is missing instead of packing an empty client.
  fs::remove_all(root_ / "client/dist");
  EXPECT_EQ(pack(root_ / "out"), 1);
  EXPECT_NE(read(root_ / "log.txt").find("index.html missing"), std::string::npos);
}

}  // namespace
