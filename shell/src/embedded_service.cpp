/*
 * Starts the local service on a worker thread and records how that went. The worker writes
 * service_ and outcome_ without a lock, so joining it is what makes them readable: waitForStart()
 * joins before returning the outcome, and the destructor joins before stopping.
 */
#include "embedded_service.h"

#include <exception>

namespace velmoria::shell {

EmbeddedService::EmbeddedService(std::filesystem::path dataDir, int port)
    : dataDir_(std::move(dataDir)), port_(port) {}

EmbeddedService::~EmbeddedService() {
  if (starter_.joinable()) starter_.join();
  stop();
}

// Needs a joined or unused starter_: assigning over a joinable std::thread ends the process.
void EmbeddedService::startInBackground() {
  starter_ = std::thread([this] {
    try {
      service::ServiceConfig config;
      config.port = port_;
      config.dataDir = dataDir_;
      config.clientFiles = clientFiles_;
      service_ = std::make_unique<service::Service>(config);
      service::StartResult result = service_->start();
      if (result.ok) {
        outcome_ = {State::Running, {}};
        return;
      }
      // Dropped in both cases below, so stop() finds nothing to stop when the answering service
      // belongs to another copy.
      service_.reset();
      // A second copy of the application: its service already answers here.
      if (result.addressInUse && service::isOwnServiceAt("127.0.0.1", port_, dataDir_)) {
        outcome_ = {State::SharedWithAnotherCopy, {}};
        return;
      }
      outcome_ = {State::Failed,
                  result.error.empty() ? "the local service did not start" : result.error,
                  result.addressInUse};
    } catch (const std::exception& error) {
      service_.reset();
      outcome_ = {State::Failed, error.what()};
    }
  });
}

EmbeddedService::Outcome EmbeddedService::waitForStart() {
  if (starter_.joinable()) starter_.join();
  return outcome_;
}

void EmbeddedService::stop() {
  if (service_) {
    service_->stop();
    service_.reset();
  }
}

}  // namespace velmoria::shell
