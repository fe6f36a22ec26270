// Build step: packs the web client's build output into the `velmoria`
// executable. Every file is Brotli-compressed into one blob that an assembler
// `.incbin` links in, with a small generated index beside it; two build
// records describing this build are packed with the pages.
//
//   velmoria-embed-assets --dist DIR --out DIR [--web-sources DIR]
//                         [--adapter-sources DIR] [--service-host HOST]
//                         [--namespace NS] [--header FILE] [--symbol NAME] [--optional]
//
// --namespace, --header and --symbol let another program (the service) link a
// table of its own; --optional packs an empty table when DIST holds no build.
#include <brotli/encode.h>
#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kShellVersion = "3.0.6";
constexpr const char* kWebVersion = "3.0.2";
constexpr const char* kReleaseDate = "2026-11-16";

struct Options {
  fs::path dist;
  fs::path out;
  fs::path webSources;
  fs::path adapterSources;
  std::string serviceHost = "velmoria.example";
  std::string nameSpace = "velmoria::shell";
  std::string header = "asset_table.h";
  std::string symbol = "velmoria_assets_blob";
  bool optional = false;
};

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "velmoria-embed-assets: " << message << "\n";
  std::exit(1);
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path.string());
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) fail("cannot write " + path.string());
}

bool isExcludedSource(const fs::path& relative) {
  auto first = relative.begin();
  if (first != relative.end() && (*first == "dist" || *first == "coverage")) return true;
  return std::any_of(relative.begin(), relative.end(),
                     [](const fs::path& part) { return part == "node_modules"; });
}

// Relative paths (with "/") of the regular files under `root`, byte-sorted so
// that the order never depends on the file system.
std::vector<std::string> listFiles(const fs::path& root, bool sourcesOnly) {
  std::vector<std::string> files;
  if (!fs::is_directory(root)) return files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    fs::path relative = fs::relative(it->path(), root);
    if (sourcesOnly && isExcludedSource(relative)) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) files.push_back(relative.generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// SHA-256 over a folder: for each file in byte order of its relative path,
// the path, a NUL, the content length as 8 little-endian bytes, the content.
// An absent or empty folder hashes to the SHA-256 of nothing.
std::string hashTree(const fs::path& root) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  for (const std::string& relative : listFiles(root, true)) {
    std::string content = readFile(root / relative);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(relative.c_str()),
                      relative.size() + 1);
    uint64_t length = content.size();
    guchar lengthBytes[8];
    for (int i = 0; i < 8; ++i)
      lengthBytes[i] = static_cast<guchar>(length >> (8 * i));
    g_checksum_update(checksum, lengthBytes, sizeof lengthBytes);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(content.data()), content.size());
  }
  std::string hex = g_checksum_get_string(checksum);
  g_checksum_free(checksum);
  return hex;
}

bool isText(const std::string& path) {
  static const char* kTextKinds[] = {".html", ".js",  ".mjs", ".css", ".json",
                                     ".map",  ".svg", ".txt", ".xml", ".webmanifest"};
  return std::any_of(std::begin(kTextKinds), std::end(kTextKinds),
                     [&](const char* kind) { return path.ends_with(kind); });
}

std::string compress(const std::string& path, const std::string& content) {
  size_t size = BrotliEncoderMaxCompressedSize(content.size());
  if (size == 0) size = content.size() + 1024;
  std::string out(size, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW,
                             isText(path) ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC, content.size(),
                             reinterpret_cast<const uint8_t*>(content.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data())))
    fail("Brotli compression failed for " + path);
  out.resize(size);
  return out;
}

std::string cppStringLiteral(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    if (flag == "--optional") {
      options.optional = true;
      continue;
    }
    if (i + 1 >= argc) fail("missing value for " + flag);
    std::string value = argv[++i];
    if (flag == "--dist")
      options.dist = value;
    else if (flag == "--out")
      options.out = value;
    else if (flag == "--web-sources")
      options.webSources = value;
    else if (flag == "--adapter-sources")
      options.adapterSources = value;
    else if (flag == "--service-host")
      options.serviceHost = value;
    else if (flag == "--namespace")
      options.nameSpace = value;
    else if (flag == "--header")
      options.header = value;
    else if (flag == "--symbol")
      options.symbol = value;
    else
      fail("unknown option " + flag);
  }
  if (options.dist.empty() || options.out.empty()) fail("--dist and --out are required");
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parseOptions(argc, argv);
  bool built = fs::is_regular_file(options.dist / "index.html");
  if (!built && !options.optional)
    fail("no web client build at " + options.dist.string() +
         " (index.html missing). Build the client first: `cd client && npx vite build`, "
         "or `make build`.");

  std::map<std::string, std::string> assets;  // path -> content, sorted by path
  if (built)
    for (const std::string& relative : listFiles(options.dist, false))
      assets["/" + relative] = readFile(options.dist / relative);

  if (!options.webSources.empty()) {
    nlohmann::ordered_json build;
    build["version"] = kShellVersion;
    build["webVersion"] = kWebVersion;
    build["webSourceSha256"] = hashTree(options.webSources);
    build["adapterSha256"] = hashTree(options.adapterSources);
    nlohmann::ordered_json version;
    version["version"] = kShellVersion;
    version["releaseDate"] = kReleaseDate;
    version["downloadUrl"] = "https://" + options.serviceHost + "/download";
    assets["/desktop-build.json"] = build.dump(2) + "\n";
    assets["/desktop-version.json"] = version.dump(2) + "\n";
  }

  fs::create_directories(options.out);
  std::string blob;
  std::ostringstream index;
  const std::string& blobStart = options.symbol;
  const std::string blobEnd = options.symbol + "_end";
  index << "// Generated by velmoria-embed-assets from " << options.dist.filename().string()
        << ". Do not edit.\n"
        << "#include \"" << options.header << "\"\n\n"
        << "extern \"C\" const unsigned char " << blobStart << "[];\n"
        << "extern \"C\" const unsigned char " << blobEnd << "[];\n\n"
        << "namespace " << options.nameSpace << " {\nnamespace {\n";
  if (!assets.empty()) index << "constexpr AssetEntry kEntries[] = {\n";
  uint64_t originalTotal = 0;
  for (const auto& [path, content] : assets) {
    std::string packed = compress(path, content);
    if (blob.size() + packed.size() > UINT32_MAX) fail("assets exceed 4 GiB");
    index << "    {" << cppStringLiteral(path) << ", " << blob.size() << "u, " << packed.size()
          << "u, " << content.size() << "u},\n";
    blob += packed;
    // Keep every entry aligned so a future reader may map it directly.
    blob.resize((blob.size() + 15) & ~size_t{15}, '\0');
    originalTotal += content.size();
  }
  if (!assets.empty()) index << "};\n";
  index << "}  // namespace\n\n"
        << "EmbeddedAssets embeddedAssets() {\n"
        << "  return {" << (assets.empty() ? "{}" : "kEntries") << ", {" << blobStart
        << ", static_cast<size_t>(" << blobEnd << " - " << blobStart << ")}};\n}\n\n"
        << "}  // namespace " << options.nameSpace << "\n";

  fs::path blobPath = fs::absolute(options.out / "assets.bin");
  writeFile(blobPath, blob);
  writeFile(options.out / "assets_index.cpp", index.str());
  std::ostringstream assembly;
  assembly << "/* Generated by velmoria-embed-assets. Do not edit. */\n"
           << "  .section .rodata.velmoria_assets,\"a\"\n"
           << "  .balign 16\n"
           << "  .globl " << blobStart << "\n"
           << blobStart << ":\n"
           << "  .incbin " << cppStringLiteral(blobPath.string()) << "\n"
           << "  .globl " << blobEnd << "\n"
           << blobEnd << ":\n"
           << "  .byte 0\n"
           << "  .section .note.GNU-stack,\"\",@progbits\n";
  writeFile(options.out / "assets_blob.S", assembly.str());
  if (assets.contains("/desktop-build.json")) {
    writeFile(options.out / "desktop-build.json", assets["/desktop-build.json"]);
    writeFile(options.out / "desktop-version.json", assets["/desktop-version.json"]);
  }
  std::cout << "embedded " << assets.size() << " assets: " << originalTotal << " bytes, "
            << blob.size() << " compressed\n";
  return 0;
}
