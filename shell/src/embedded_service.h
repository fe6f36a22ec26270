// The local service inside the desktop process. It starts on its own thread
// while the shell builds its context, so start-up does not wait twice.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "page_scripts.h"
#include "velmoria/service.h"

namespace velmoria::shell {

inline constexpr int kLocalServicePort = 3000;

class EmbeddedService {
 public:
  enum class State { Off, Running, SharedWithAnotherCopy, Failed };
  struct Outcome {
    State state = State::Off;
    std::string error;  // for the user, when Failed
    // Failed because another program holds the port and could not prove,
    // with service.key, that it is this account's service.
    bool portTaken = false;
  };

  // What the pages are told: a running or proven service is theirs to call.
  static bool verified(const Outcome& outcome) {
    return outcome.state == State::Running || outcome.state == State::SharedWithAnotherCopy;
  }
  static LocalServiceProblem problemOf(const Outcome& outcome) {
    if (verified(outcome)) return LocalServiceProblem::None;
    if (outcome.state == State::Off) return LocalServiceProblem::NotStarted;
    return outcome.portTaken ? LocalServiceProblem::PortTaken : LocalServiceProblem::Failed;
  }

  explicit EmbeddedService(std::filesystem::path dataDir, int port = kLocalServicePort);
  ~EmbeddedService();

  // The web client the service serves at its own address (for mailed links
  // opened in a browser); set before startInBackground().
  void serveClient(service::ClientFileSource files) { clientFiles_ = std::move(files); }
  void startInBackground();
  // Waits for the start begun by startInBackground(); Off when never started.
  Outcome waitForStart();
  // Stops a service this process started; requests in flight finish first.
  void stop();

 private:
  std::filesystem::path dataDir_;
  int port_;
  service::ClientFileSource clientFiles_;
  std::unique_ptr<service::Service> service_;
  std::thread starter_;
  Outcome outcome_;
};

}  // namespace velmoria::shell
