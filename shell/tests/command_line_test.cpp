/*
 * Checks that parseCommandLine reports problems through the error field of its result: an empty
 * error means the arguments were understood, while a missing or empty value, an unknown option or
 * a stray word must fill it.
 */
#include "command_line.h"

#include <gtest/gtest.h>

namespace velmoria::shell {
namespace {

TEST(CommandLine, ReadsDataDirAndRemote) {
  CommandLine line = parseCommandLine({"--data-dir", "/tmp/v", "--remote"});
  EXPECT_EQ(line.error, "");
  EXPECT_EQ(line.dataDir, "/tmp/v");
  EXPECT_TRUE(line.remote);
  EXPECT_EQ(parseCommandLine({"--data-dir=/x"}).dataDir, "/x");
  EXPECT_FALSE(parseCommandLine({}).remote);
}

TEST(CommandLine, RejectsWhatItDoesNotUnderstand) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--data-dir"}, {"--data-dir", ""}, {"--data-dir="}, {"--port", "1"}, {"extra"}}) {
    EXPECT_NE(parseCommandLine(args).error, "") << args[0];
  }
}

}  // namespace
}  // namespace velmoria::shell
