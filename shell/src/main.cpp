// Process entry of the desktop application.
#include <iostream>
#include <vector>

#include "app_context.h"
#include "asset_table.h"
#include "command_line.h"
#include "context_builder.h"
#include "embedded_service.h"
#include "platform/gtk/run_application.h"

// Exit status: 0 after the usage text, 2 for a bad command line, 101 from buildContextOrExit()
// when building fails, otherwise what the GTK application returns.
int main(int argc, char** argv) {
  using namespace velmoria::shell;
  CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (line.help) {
    std::cout << kUsage;
    return 0;
  }
  if (!line.error.empty()) {
    std::cerr << "velmoria: " << line.error << "\n" << kUsage;
    return 2;
  }
  std::filesystem::path dataDir =
      line.dataDir.empty() ? velmoria::service::defaultDataDir() : line.dataDir;

  EmbeddedService service(dataDir);
  // The same pages as the window's, at the service's own address: a mailed
  // link opened in the system browser works there.
  static const std::vector<velmoria::service::PackedFile> packedPages = [] {
    std::vector<velmoria::service::PackedFile> files;
    EmbeddedAssets assets = embeddedAssets();
    for (const AssetEntry& entry : assets.entries)
      files.push_back({entry.path, entry.offset, entry.compressedSize, entry.size});
    return files;
  }();
  EmbeddedAssets assets = embeddedAssets();
  // packedPages is static and so outlives `service`, whatever the file source keeps of it.
  service.serveClient(velmoria::service::packedClientFiles(packedPages, assets.blob));
  // Started before the context is built so that both run at the same time. With line.remote set
  // the thread never starts and waitForStart() reports Off.
  if (!line.remote) service.startInBackground();
  AppContext context = buildContextOrExit([] { return buildAppContext(embeddedAssets()); });
  int status = gtk::runApplication(argc, argv, context, service, dataDir);
  // The destructor calls stop() again, which then finds no service and does nothing.
  service.stop();
  return status;
}
