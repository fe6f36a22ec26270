/*
 * Builds the application context on a thread of its own with a chosen stack size, while the
 * starting thread waits. Exceptions are caught on the new thread and carried back as an outcome,
 * which buildContextOrExit turns into a context or the end of the process.
 */
#include "context_builder.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

namespace velmoria::shell {
namespace {

// Lives on the starting thread's stack, which works because that thread joins before it returns.
struct ThreadJob {
  const std::function<void()>* work;
  ContextThreadOutcome outcome{ContextThreadOutcome::Status::Finished, {}};
};

void* runJob(void* raw) {
  auto* job = static_cast<ThreadJob*>(raw);
  // Named from inside, so the name is in place before any work runs.
  pthread_setname_np(pthread_self(), "context-builder");
  // An exception that left a thread's start function would end the process without the message
  // reaching the caller.
  try {
    (*job->work)();
  } catch (const std::exception& error) {
    job->outcome = {ContextThreadOutcome::Status::Failed, error.what()};
  } catch (...) {
    job->outcome = {ContextThreadOutcome::Status::Failed, "unknown error"};
  }
  return nullptr;
}

}  // namespace

ContextThreadOutcome runOnContextBuilderThread(const std::function<void()>& work,
                                               size_t stackSize) {
  ThreadJob job{&work};
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0)
    return {ContextThreadOutcome::Status::ThreadUnavailable, "pthread_attr_init failed"};
  pthread_t thread;
  // A refused stack size skips creation, and its error code takes the same exit as a failed
  // pthread_create.
  int created = pthread_attr_setstacksize(&attributes, stackSize);
  if (created == 0) created = pthread_create(&thread, &attributes, runJob, &job);
  pthread_attr_destroy(&attributes);
  if (created != 0)
    return {ContextThreadOutcome::Status::ThreadUnavailable, "pthread_create failed"};
  // The outcome may be read only after the join, when the other thread has finished writing it.
  pthread_join(thread, nullptr);
  return job.outcome;
}

AppContext buildContextOrExit(const std::function<AppContext()>& build) {
  // Optional because AssetTable, and so AppContext, has no default constructor; the thread fills
  // it in place.
  std::optional<AppContext> context;
  auto outcome = runOnContextBuilderThread([&] { context.emplace(build()); });
  switch (outcome.status) {
    case ContextThreadOutcome::Status::Finished:
      // Finished means that build returned without throwing, so the optional holds a value.
      return std::move(*context);
    case ContextThreadOutcome::Status::ThreadUnavailable:
      std::fputs("velmoria: unable to create thread with 8MiB stack\n", stderr);
      std::abort();
    case ContextThreadOutcome::Status::Failed:
      std::fprintf(stderr,
                   "velmoria: the generated application context failed during creation: %s\n",
                   outcome.error.c_str());
      std::fflush(stderr);
      std::exit(kContextFailedExitStatus);
  }
  std::abort();
}

}  // namespace velmoria::shell
