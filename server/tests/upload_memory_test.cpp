// Large uploads go to disk as they arrive: eight parallel uploads of 80 MiB
// each leave the service's memory close to its idle size. The service runs as
// its own program so that its memory is measured alone (from /proc), and the
// uploads are streamed from a small buffer so the test holds none of them.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "support/service_fixture.h"

namespace velmoria::testing {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;
constexpr int kUploads = 8;
constexpr int kImagesPerUpload = 8;
// That is 10,481,664 bytes. Eight pictures come to just under 80 MiB per upload and eight uploads
// to about 640 MiB, well above the growth allowed at the end, so a service that kept them in
// memory would fail.
constexpr std::size_t kImageBytes = 10 * kMiB - 4096;  // just under the 10 MiB a picture may have

// Handle to the child process. Whoever launches it has to signal it and wait for it, as nothing
// here does so on destruction.
struct Program {
  pid_t pid = -1;
  int port = 0;
};

// Starts the service with its output on a pipe and blocks until the first line arrives. The port
// is passed as 0, so the real one is read from that line.
Program launchService(const std::filesystem::path& dataDir) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    std::string bin = VELMORIA_SERVICE_BIN;
    std::string dir = dataDir.string();
    execl(bin.c_str(), bin.c_str(), "--port", "0", "--data-dir", dir.c_str(), "--quiet", nullptr);
    // Reached only if execl fails. _exit skips the exit handlers and buffered output that the
    // child copied from the test process.
    _exit(127);
  }
  // The parent must drop its copy of the write end, or fgets would wait forever if the child died
  // without printing.
  close(out[1]);
  FILE* f = fdopen(out[0], "r");
  char line[256] = {};
  if (!fgets(line, sizeof line, f)) throw std::runtime_error("the service printed nothing");
  fclose(f);
  std::string text(line);
  // Takes the number after the last colon, so earlier colons in an address do no harm: a line
  // ending in :40123 gives 40123, and stoi stops at the newline.
  auto colon = text.rfind(':');
  return Program{pid, std::stoi(text.substr(colon + 1))};
}

// Resident and peak resident size of a process, in bytes.
std::size_t statusField(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (in >> key) {
    if (key == name + ":") {
      std::size_t kb = 0;
      in >> kb;
      // The kernel reports these fields in kB, so 2048 becomes 2,097,152 bytes.
      return kb * 1024;
    }
    in.ignore(1 << 12, '\n');
  }
  // Zero means the field or the process was not found; the test checks the idle figure for it.
  return 0;
}

// Sends one multipart upload of `images` pictures from a 64 KiB buffer and
// returns the reply's status line.
std::string streamUpload(int port, const std::string& token, int images, std::size_t imageBytes) {
  const std::string boundary = "velmoriaMemoryTestBoundary";
  std::string partHead = "--" + boundary +
                         "\r\nContent-Disposition: form-data; name=\"images\"; filename=\"a.png\"\r\n"
                         "Content-Type: image/png\r\n\r\n";
  std::string tail = "--" + boundary + "--\r\n";
  // The length is announced before any picture is sent, so it must match the bytes exactly. The 2
  // is the line break after each picture.
  std::size_t length = static_cast<std::size_t>(images) * (partHead.size() + imageBytes + 2) + tail.size();
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return "no connection";
  }
  auto sendAll = [fd](std::string_view bytes) {
    while (!bytes.empty()) {
      // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection
      // closed by the service into an error return instead of a SIGPIPE that would end the test.
      auto n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  };
  std::string head = "POST /api/upload/images HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                     token + "\r\nContent-Type: multipart/form-data; boundary=" + boundary +
                     "\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n";
  std::string chunk(64 * 1024, 'x');
  std::string first = chunk;
  // Overwrites the first eight bytes in place, so the chunk stays 64 KiB and the picture begins
  // with a PNG signature.
  first.replace(0, 8, "\x89PNG\r\n\x1a\n");
  bool ok = sendAll(head);
  for (int i = 0; ok && i < images; ++i) {
    ok = sendAll(partHead);
    for (std::size_t sent = 0; ok && sent < imageBytes; sent += chunk.size()) {
      // The last chunk is cut to fit: a full-size picture takes 159 whole chunks and one of 61,440
      // bytes.
      auto n = std::min(chunk.size(), imageBytes - sent);
      ok = sendAll(std::string_view(sent == 0 ? first : chunk).substr(0, n));
    }
    ok = ok && sendAll("\r\n");
  }
  ok = ok && sendAll(tail);
  char reply[64] = {};
  // Waits for 63 bytes or the end of the connection, enough for the status line. After a failed
  // send nothing is read and the result is empty, which fails the caller's comparison.
  auto n = ok ? ::recv(fd, reply, sizeof reply - 1, MSG_WAITALL) : 0;
  ::close(fd);
  std::string text(reply, n > 0 ? static_cast<std::size_t>(n) : 0);
  return text.substr(0, text.find("\r\n"));
}

TEST(UploadMemory, EightParallelUploadsOf80MiBKeepTheServiceNearItsIdleSize) {
  std::filesystem::path dataDir;
  std::string token;
  // This service only creates the account and the data directory. It is stopped before the
  // separate program opens the same directory, where the token must still be valid.
  auto fixture = std::make_unique<RunningService>();
  if (fixture->onPostgres()) GTEST_SKIP() << "measured on the desktop's store";
  token = fixture->signUp("memory@example.com").token;
  dataDir = fixture->dataDir();
  fixture->stop();

  auto program = launchService(dataDir);
  // Idle once every path of an upload has run.
  ASSERT_EQ(streamUpload(program.port, token, 1, 64 * 1024), "HTTP/1.1 200 OK");
  auto idle = statusField(program.pid, "VmRSS");
  ASSERT_GT(idle, 0u);

  // Sized before the threads start, so each writes its own element and no lock is needed.
  std::vector<std::string> statuses(kUploads);
  std::vector<std::thread> senders;
  for (int i = 0; i < kUploads; ++i) {
    senders.emplace_back([&, i] {
      statuses[static_cast<std::size_t>(i)] =
          streamUpload(program.port, token, kImagesPerUpload, kImageBytes);
    });
  }
  for (auto& t : senders)
    t.join();
  // VmHWM is the highest resident size so far, so a short spike counts too. It must be read before
  // the process is ended, as its /proc entry goes with it.
  auto peak = statusField(program.pid, "VmHWM");
  kill(program.pid, SIGTERM);
  int status = 0;
  // Waits for the process to finish before the files it left are counted.
  waitpid(program.pid, &status, 0);

  for (const auto& s : statuses)
    EXPECT_EQ(s, "HTTP/1.1 200 OK");
  std::size_t stored = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dataDir / "uploads" / "images")) {
    stored += entry.path().extension() == ".png";
  }
  // One picture from the warm-up and 8 times 8 from the threads make 65.
  EXPECT_EQ(stored, 1u + kUploads * kImagesPerUpload);
  EXPECT_TRUE(std::filesystem::is_empty(dataDir / "uploads" / ".incoming"))
      << "spooled parts were left behind";
  std::printf("service memory: idle %zu MiB, peak %zu MiB\n", idle / kMiB, peak / kMiB);
  EXPECT_LT(peak - idle, 400 * kMiB) << "idle " << idle / kMiB << " MiB, peak " << peak / kMiB
                                     << " MiB";
  fixture.reset();
}

}  // namespace
}  // namespace velmoria::testing
