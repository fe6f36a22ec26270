// Builds the application context on its own thread with an 8 MiB stack: the
// generated code has very large stack frames, and the starting thread's stack
// size is not ours to choose.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "app_context.h"

namespace velmoria::shell {

inline constexpr size_t kContextBuilderStackSize = 8 * 1024 * 1024;
inline constexpr int kContextFailedExitStatus = 101;

struct ContextThreadOutcome {
  enum class Status { Finished, ThreadUnavailable, Failed } status;
  std::string error;  // what failed, when not Finished
};

// Runs `work` on the context builder thread and waits for it.
ContextThreadOutcome runOnContextBuilderThread(const std::function<void()>& work,
                                               size_t stackSize = kContextBuilderStackSize);

// Builds the context, or ends the process: "unable to create thread with
// 8MiB stack" (abort) when the thread cannot start, exit status 101 with one
// line on standard error when building fails.
AppContext buildContextOrExit(const std::function<AppContext()>& build);

}  // namespace velmoria::shell
