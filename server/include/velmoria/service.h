// The local service as a library: the `velmoria-service` program and the
// desktop shell both start it through this interface.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmoria::service {

namespace http {
class Router;
}

// One file of the web client's build, as the service serves it at its own origin.
struct ClientFile {
  std::string bytes;
  bool brotli = false;  // the bytes are Brotli-compressed
};
// Looks a file of the web client up by its path ("/index.html",
// "/assets/index-3f2a.js"); nothing when the build has no such file.
using ClientFileSource = std::function<std::optional<ClientFile>(std::string_view path)>;

// One entry of a packed, Brotli-compressed file table (see shell/tools).
struct PackedFile {
  std::string_view path;
  std::uint32_t offset;  // into the blob
  std::uint32_t compressedSize;
  std::uint32_t size;  // after decompression
};
// Files of a packed table, sorted by path; the table and blob must outlive the source.
ClientFileSource packedClientFiles(std::span<const PackedFile> entries,
                                   std::span<const unsigned char> blob);
// Files of a build folder (`client/dist`); paths never leave the folder.
ClientFileSource folderClientFiles(std::filesystem::path folder);

// Mail through an SMTP server instead of the outbox folder.
struct SmtpConfig {
  std::string host;
  int port = 0;                       // 0: 587 (starttls), 465 (tls), 25 (none)
  std::string security = "starttls";  // "starttls", "tls" or "none" (a trusted local relay)
  std::string user;                   // empty: no authentication
  std::string password;               // from the environment or a private file only
  std::string from;                   // sender, e.g. "Velmoria <noreply@example.org>"
};
// Reads `key = value` lines (host, port, security, user, password, from) into
// `config`. Refuses (with the reason) a file that others than its owner may
// read or write, since it holds the password.
bool readSmtpConfigFile(const std::filesystem::path& file, SmtpConfig& config, std::string& error);
// "" when the settings can be used, else what is wrong.
std::string checkSmtpConfig(const SmtpConfig& config);

// What a client may hold of the service without sending a whole request.
struct ConnectionLimits {
  int headDeadlineMs = 10000;  // for a whole request head, from its first byte
  int idleTimeoutMs = 5000;    // for a kept-alive connection that sends nothing
  int waitingPerAddress = 64;  // connections of one address waiting for a head
  int uploadsInFlight = 4;     // multipart bodies received at once; others wait their turn
};

struct ServiceConfig {
  std::string bindAddress = "127.0.0.1";
  int port = 3000;                // 0 picks an ephemeral port
  std::filesystem::path dataDir;  // empty: defaultDataDir()
  // "sqlite:PATH" or "postgresql://…"; empty: the data folder's velmoria.db.
  // Uploads and the outbox stay in the data folder either way: instances that
  // share a database share that folder too.
  std::string databaseUrl;
  int databasePoolSize = 16;  // connections to PostgreSQL per instance
  // Reverse proxies (their addresses) whose X-Forwarded-For names the client.
  std::vector<std::string> trustedProxies;
  std::vector<std::string> allowedOrigins;  // empty: defaultAllowedOrigins()
  // Host names requests may be addressed to, besides IP literals, localhost,
  // the bound address and the hosts of the allowed origins.
  std::vector<std::string> allowedHosts;
  // Origin of the client pages that links in mails open (verification,
  // password reset); empty: publicOrigin, else the service's own address.
  std::string linkOrigin;
  // Where people open the service (behind a proxy), e.g. https://time.example.org.
  std::string publicOrigin;
  // The web client served at the service's own origin: a build folder, else
  // `clientFiles`; with neither, the service answers /api and /uploads only.
  std::filesystem::path clientDir;
  ClientFileSource clientFiles;
  // Mail goes through this server when set, else to <data>/outbox/.
  std::optional<SmtpConfig> smtp;
  // Activities and product events older than this many days are removed.
  int usageRetentionDays = 180;
  // False: product events are answered but not stored.
  bool productEvents = true;
  // The release catalogue, icons, checksums and packages under /download/;
  // empty: an empty catalogue and the built-in icons.
  std::filesystem::path downloadsDir;
  bool logToStderr = true;  // the log also goes to <data>/service.log
  int threads = 16;         // request workers, busy only with requests that have arrived
  ConnectionLimits connections;
  // An SQLite store keeps copies of itself in <data>/backups: one a day, one a
  // week, and one before every schema change.
  bool keepBackups = true;
  // How often jobs that run at a time of day (the nightly diary draft, on `clock`) look at it.
  int scheduleCheckMs = 60000;
  // Routes added after the areas' own (benchmarks and tests).
  std::vector<std::function<void(http::Router&)>> extraRoutes;
  // The instant (ms since the epoch) that areas reading "now" through their
  // context see; empty: the system clock. Tests fix it to a chosen day.
  std::function<std::int64_t()> clock;
};

struct StartResult {
  bool ok = false;
  int port = 0;               // the bound port when ok
  bool addressInUse = false;  // the port was taken by another listener
  std::string error;          // what went wrong, for the user, when not ok
};

// `$XDG_DATA_HOME/velmoria`, else `~/.local/share/velmoria`.
std::filesystem::path defaultDataDir();
// The desktop asset origin and the development origins.
std::vector<std::string> defaultAllowedOrigins();

// True when a Velmoria service answers at host:port and proves that it reads
// `dataDir` (empty: defaultDataDir()), i.e. runs for this same account.
bool isOwnServiceAt(const std::string& host, int port, const std::filesystem::path& dataDir);

// Runs one staff command (`velmoria-service staff announce …`, see
// app/staff.cpp) against the store `config` names, which it migrates first.
// Writes what it did to `out` and problems to `err`; returns the exit status.
int runStaffCommand(const ServiceConfig& config, const std::vector<std::string>& args,
                    std::ostream& out, std::ostream& err);

class Service {
 public:
  explicit Service(ServiceConfig config);
  ~Service();  // stops the service if it runs
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Opens the data folder, migrates the database, binds and starts serving on
  // background threads. Returns once requests are accepted, or with the error.
  StartResult start();
  // Stops accepting, lets requests in flight finish, closes the database.
  void stop();
  bool running() const;
  int port() const;  // the bound port while running, else 0
  const std::filesystem::path& dataDir() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmoria::service
