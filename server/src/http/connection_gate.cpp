/*
 * Holds connections that have no complete request head yet, so that waiting for one occupies no
 * worker. admit and wait add connections from other threads, and a single epoll thread reads them,
 * enforces deadlines and passes each one to onReady once its head is whole. The mutex guards the
 * two indexes they share. A connection leaves both indexes and epoll before it is closed or handed
 * on, because the system may reuse its descriptor number at once. stop ends the thread before
 * closing what still waits.
 */
#include "http/connection_gate.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include "http/envelope.h"

namespace velmoria::service::http {

namespace {

using Clock = std::chrono::steady_clock;

// The port is left out, so connections from one host share a count. Failed lookups and other
// address families give an empty string and so share one group.
std::string peerAddress(int fd) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return {};
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&addr)->sin_addr, text, sizeof text);
  } else if (addr.ss_family == AF_INET6) {
    ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&addr)->sin6_addr, text, sizeof text);
  }
  return text;
}

// Never blocks, as it is called with the gate's mutex held; whatever the socket won't take at once
// is dropped. MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE.
void sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    auto n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Written out by hand because no worker handles this request. The length is in bytes, which
// matters for the non-ASCII text in the body.
std::string headTooLarge() {
  auto body = refusalEnvelope(431, "请求头过大", "HEADERS_TOO_LARGE").body;
  return "HTTP/1.1 431 Request Header Fields Too Large\r\n"
         "Content-Type: application/json; charset=utf-8\r\nConnection: close\r\n"
         "Content-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

// Leading line breaks are removed first, or "\r\n\r\nGET" would pass as a finished head. Bare line
// feeds are accepted too.
bool headComplete(std::string_view bytes) {
  // Blank lines before a request line are allowed and skipped by the parser.
  std::size_t start = 0;
  while (start < bytes.size() && (bytes[start] == '\r' || bytes[start] == '\n'))
    ++start;
  bytes.remove_prefix(start);
  return bytes.find("\r\n\r\n") != std::string_view::npos ||
         bytes.find("\n\n") != std::string_view::npos;
}

void closeSocket(int fd) {
  if (fd < 0) return;
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

struct ConnectionGate::Impl {
  struct Entry {
    std::unique_ptr<GatedConnection> connection;
    // Set on entry and moved once, at the first byte. Later bytes don't extend it, so a head sent
    // in a slow trickle still runs out of time.
    Clock::time_point deadline;
    std::uint64_t order = 0;  // when it began waiting, for eviction
    bool heardFrom = false;   // a byte of the current head has arrived
  };

  GateOptions options;
  Ready onReady;
  int epoll = -1;
  int wake = -1;
  mutable std::mutex mutex;  // entries and byAddress: admit/wait run on other threads
  std::unordered_map<int, Entry> entries;
  // Each set sorts by order first, so its first element is the connection that has waited longest.
  std::map<std::string, std::set<std::pair<std::uint64_t, int>>> byAddress;
  std::uint64_t nextOrder = 0;
  std::atomic<bool> stopping{false};
  std::thread thread;

  // Wakes epoll_wait so that the loop works out its timeout again; otherwise a new, earlier
  // deadline could go unnoticed during a long or endless wait.
  void signal() const {
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wake, &one, sizeof one);
  }

  // Under the lock. Removes the entry from every index and returns its connection.
  std::unique_ptr<GatedConnection> take(int fd) {
    auto it = entries.find(fd);
    if (it == entries.end()) return nullptr;
    auto connection = std::move(it->second.connection);
    auto slot = byAddress.find(connection->address);
    if (slot != byAddress.end()) {
      // The pair must match the one inserted, which is why the entry keeps its order number.
      slot->second.erase({it->second.order, fd});
      if (slot->second.empty()) byAddress.erase(slot);
    }
    entries.erase(it);
    ::epoll_ctl(epoll, EPOLL_CTL_DEL, fd, nullptr);
    return connection;
  }

  // Under the lock. Returns the connections pushed out by the cap.
  std::vector<std::unique_ptr<GatedConnection>> enter(std::unique_ptr<GatedConnection> c,
                                                      Clock::duration wait, bool heardFrom) {
    std::vector<std::unique_ptr<GatedConnection>> evicted;
    int fd = c->fd;
    auto& waitingHere = byAddress[c->address];
    while (!waitingHere.empty() && waitingHere.size() >= options.waitingPerAddress) {
      int oldest = waitingHere.begin()->second;
      evicted.push_back(take(oldest));
    }
    auto order = nextOrder++;
    byAddress[c->address].insert({order, fd});
    entries[fd] = Entry{std::move(c), Clock::now() + wait, order, heardFrom};
    epoll_event ev{};
    // Without edge triggering, unread bytes are reported again, so one read per event is enough.
    ev.events = EPOLLIN | EPOLLRDHUP;
    ev.data.fd = fd;
    ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &ev);
    return evicted;
  }

  // Closes the connection when stopping, hands it on when its buffered head is already whole, and
  // otherwise parks it. In the second case onReady runs on the calling thread.
  void place(std::unique_ptr<GatedConnection> c, Clock::duration wait) {
    if (stopping) {
      closeSocket(c->fd);
      return;
    }
    bool heard = !c->buffered.empty();
    if (heard && headComplete(c->buffered)) {
      // A pipelined request already read: straight back to a worker.
      onReady(std::move(c));
      return;
    }
    std::vector<std::unique_ptr<GatedConnection>> evicted;
    {
      std::lock_guard lock(mutex);
      // Bytes already buffered mean a head has begun, so the head deadline replaces the wait the
      // caller asked for.
      evicted = enter(std::move(c), heard ? Clock::duration(options.headDeadline) : wait, heard);
    }
    for (auto& e : evicted)
      closeSocket(e->fd);
    signal();
  }

  // A readable connection: reads what is there; hands it on once its head is whole.
  void readFrom(int fd) {
    std::unique_ptr<GatedConnection> ready;
    bool drop = false;
    {
      std::lock_guard lock(mutex);
      auto it = entries.find(fd);
      // An earlier step may have taken the connection after epoll reported it, so a missing entry
      // is normal.
      if (it == entries.end()) return;
      auto& entry = it->second;
      auto& buffer = entry.connection->buffered;
      char chunk[4096];
      // Allows one byte past the limit, which is how an oversized head is noticed. With a limit of
      // 8192 and 8000 bytes buffered, room is 193. It can't fall below 1, as a zero-length read
      // would look like a closed peer.
      auto room = options.maxHeadBytes + 1 - std::min(buffer.size(), options.maxHeadBytes);
      auto n = ::recv(fd, chunk, std::min(sizeof chunk, room), MSG_DONTWAIT);
      // Nothing to read right now is no failure; the connection keeps waiting.
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
      if (n <= 0) {
        drop = true;
      } else {
        buffer.append(chunk, static_cast<std::size_t>(n));
        if (!entry.heardFrom) {
          entry.heardFrom = true;
          entry.deadline = Clock::now() + options.headDeadline;
        }
        // Completeness is tested before size, so a head that ends within this read is accepted.
        // The buffer may then also hold the start of a body.
        if (headComplete(buffer)) {
          ready = take(fd);
        } else if (buffer.size() > options.maxHeadBytes) {
          sendAll(fd, headTooLarge());
          drop = true;
        }
      }
      if (drop) ready = take(fd);
    }
    // drop is tested first because ready is filled in both cases.
    if (drop) {
      closeSocket(fd);
    } else if (ready) {
      // Called after the lock is released, so the callback may use the gate again without a
      // deadlock.
      onReady(std::move(ready));
    }
  }

  // Closes what is past its deadline; returns how long until the next one.
  int expire() {
    std::vector<std::unique_ptr<GatedConnection>> expired;
    auto now = Clock::now();
    auto next = Clock::time_point::max();
    {
      std::lock_guard lock(mutex);
      // Descriptors are collected first because take erases from entries, which would invalidate
      // the running iteration.
      std::vector<int> due;
      for (const auto& [fd, entry] : entries) {
        if (entry.deadline <= now) {
          due.push_back(fd);
        } else {
          next = std::min(next, entry.deadline);
        }
      }
      for (int fd : due)
        expired.push_back(take(fd));
    }
    for (auto& c : expired)
      closeSocket(c->fd);
    // No deadline left means -1, which lets epoll_wait sleep until an event or a signal.
    if (next == Clock::time_point::max()) return -1;
    // Rounds up, since a remainder of 0.4 ms cut to 0 would make the loop spin until the deadline
    // passed.
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
    return static_cast<int>(std::max<std::int64_t>(ms, 1));
  }

  void run() {
    std::vector<epoll_event> events(256);
    while (!stopping) {
      int timeout = expire();
      int n = ::epoll_wait(epoll, events.data(), static_cast<int>(events.size()), timeout);
      for (int i = 0; i < n && !stopping; ++i) {
        int fd = events[static_cast<std::size_t>(i)].data.fd;
        if (fd == wake) {
          std::uint64_t count;
          // Reading resets the eventfd counter; left unread, it would wake the loop again and
          // again.
          [[maybe_unused]] auto r = ::read(wake, &count, sizeof count);
          continue;
        }
        readFrom(fd);
      }
    }
  }
};

ConnectionGate::ConnectionGate(GateOptions options, Ready onReady)
    : impl_(std::make_unique<Impl>()) {
  auto& s = *impl_;
  s.options = options;
  // A cap of 0 would leave no place even for the newcomer, so it becomes 1.
  if (s.options.waitingPerAddress == 0) s.options.waitingPerAddress = 1;
  s.onReady = std::move(onReady);
  s.epoll = ::epoll_create1(EPOLL_CLOEXEC);
  s.wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = s.wake;
  ::epoll_ctl(s.epoll, EPOLL_CTL_ADD, s.wake, &ev);
  // Started last, because run uses the descriptors, options and callback set above.
  s.thread = std::thread([&s] { s.run(); });
}

ConnectionGate::~ConnectionGate() {
  // Joins the thread before the descriptors it waits on are closed.
  stop();
  ::close(impl_->epoll);
  ::close(impl_->wake);
}

// A new connection is on the head deadline from the start, not the longer or shorter idle one, and
// its first byte starts that period afresh.
void ConnectionGate::admit(int fd) {
  auto c = std::make_unique<GatedConnection>();
  c->fd = fd;
  c->address = peerAddress(fd);
  impl_->place(std::move(c), impl_->options.headDeadline);
}

void ConnectionGate::wait(std::unique_ptr<GatedConnection> connection) {
  impl_->place(std::move(connection), impl_->options.idleTimeout);
}

void ConnectionGate::stop() {
  auto& s = *impl_;
  // Only the first call does the work; later ones return at once, perhaps before it has finished.
  if (s.stopping.exchange(true)) return;
  s.signal();
  // After the join no callback or read from the loop can touch the entries. Called from the gate's
  // own thread, this would be a thread joining itself, so onReady must not call stop.
  if (s.thread.joinable()) s.thread.join();
  std::lock_guard lock(s.mutex);
  for (auto& [fd, entry] : s.entries)
    closeSocket(fd);
  s.entries.clear();
  s.byAddress.clear();
}

std::size_t ConnectionGate::waiting() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->entries.size();
}

}  // namespace velmoria::service::http
