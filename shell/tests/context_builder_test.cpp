/*
 * Runs work on the context builder thread and checks its stack, its name and how failures are
 * reported. runOnContextBuilderThread has finished the work when it returns and turns an exception
 * into a Failed outcome with the message. buildContextOrExit instead ends the process, so its
 * tests run in a child process.
 */
#include "context_builder.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>

namespace velmoria::shell {
namespace {

TEST(ContextBuilder, RunsOnANamedThreadWithAnEightMebibyteStack) {
  size_t stackSize = 0;
  char name[32] = {};
  bool otherThread = false;
  pthread_t starter = pthread_self();
  auto outcome = runOnContextBuilderThread([&] {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
    pthread_attr_getstacksize(&attributes, &stackSize);
    pthread_attr_destroy(&attributes);
    pthread_getname_np(pthread_self(), name, sizeof name);
    otherThread = !pthread_equal(starter, pthread_self());
  });
  EXPECT_EQ(outcome.status, ContextThreadOutcome::Status::Finished);
  EXPECT_TRUE(otherThread);
  // The system may report a little more than was asked for, hence a lower bound instead of
  // equality.
  EXPECT_GE(stackSize, kContextBuilderStackSize);
  EXPECT_STREQ(name, "context-builder");
}

TEST(ContextBuilder, DeepFramesFitOnTheBuilderStack) {
  // Frames this large overflow a default 2 MiB thread stack.
  auto outcome = runOnContextBuilderThread([] {
    // volatile keeps the writes at both ends of the array, so the whole 6 MiB has to be there.
    volatile char frame[6 * 1024 * 1024];
    frame[0] = 1;
    frame[sizeof frame - 1] = frame[0];
  });
  EXPECT_EQ(outcome.status, ContextThreadOutcome::Status::Finished);
}

TEST(ContextBuilder, ReportsAFailureOfTheWork) {
  auto outcome = runOnContextBuilderThread([] { throw std::runtime_error("index broken"); });
  EXPECT_EQ(outcome.status, ContextThreadOutcome::Status::Failed);
  EXPECT_EQ(outcome.error, "index broken");
}

TEST(ContextBuilderDeathTest, FailedContextEndsTheProcessWithStatus101) {
  // The return type must be spelled out, because a lambda that only throws would be deduced to
  // return void.
  EXPECT_EXIT(buildContextOrExit([]() -> AppContext { throw std::runtime_error("bad index"); }),
              testing::ExitedWithCode(101),
              "generated application context failed during creation: bad index");
}

TEST(ContextBuilderDeathTest, AnInconsistentAssetIndexIsAContextFailure) {
  EXPECT_EXIT(buildContextOrExit([] { return buildAppContext(EmbeddedAssets{}); }),
              testing::ExitedWithCode(101), "no entry page");
}

}  // namespace
}  // namespace velmoria::shell
