// Connections wait here, on one thread, until a whole request head has
// arrived; only then do they reach a worker. A client that sends its head a
// byte at a time, or keeps a connection open and says nothing, holds no
// worker: the head has a deadline, an idle kept-alive connection a shorter
// one, and each client address may keep only so many connections waiting.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace velmoria::service::http {

struct GateOptions {
  // From a connection's first byte (or its opening) to the end of the head.
  std::chrono::milliseconds headDeadline{10000};
  // A kept-alive connection that sends nothing for this long is closed.
  std::chrono::milliseconds idleTimeout{5000};
  // Waiting connections per client address; a further one closes that
  // address's longest-waiting connection, so a flood cannot keep a newcomer out.
  std::size_t waitingPerAddress = 64;
  // A head longer than this is refused (431).
  std::size_t maxHeadBytes = 64 * 1024;
};

// One client connection and the bytes read from it but not yet consumed.
struct GatedConnection {
  int fd = -1;
  std::string address;   // the peer's IP address
  std::string buffered;  // read ahead by the gate: the start of the next request
  std::size_t served = 0;  // requests answered on this connection
};

class ConnectionGate {
 public:
  // Called on the gate's thread with a connection whose head is complete;
  // hand it to a worker and give it back with `wait` or `close`.
  using Ready = std::function<void(std::unique_ptr<GatedConnection>)>;

  ConnectionGate(GateOptions options, Ready onReady);
  ~ConnectionGate();
  ConnectionGate(const ConnectionGate&) = delete;
  ConnectionGate& operator=(const ConnectionGate&) = delete;

  // A newly accepted socket; the gate owns it from here.
  void admit(int fd);
  // A connection whose reply was sent and that stays open for the next request.
  void wait(std::unique_ptr<GatedConnection> connection);
  // Closes every waiting connection and ends the gate's thread; connections
  // given back afterwards are closed at once.
  void stop();

  // Connections now waiting (for tests and the log).
  std::size_t waiting() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Whether `bytes` holds a whole request head (up to its blank line).
bool headComplete(std::string_view bytes);

// Shuts a socket down and closes it.
void closeSocket(int fd);

}  // namespace velmoria::service::http
