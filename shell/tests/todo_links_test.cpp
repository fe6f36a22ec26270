/*
 * Exercises a slot that holds at most one pending link: update fills it, pending reads it without
 * emptying it, and acknowledge clears it when given the matching request number.
 */
#include "todo_links.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velmoria::shell {
namespace {

// The EXPECT only records a failure; on an unavailable slot std::get then throws, which ends the
// test.
std::optional<TodoLink> pendingOf(TodoLinks& links) {
  auto pending = links.pending();
  EXPECT_TRUE(std::holds_alternative<std::optional<TodoLink>>(pending));
  return std::get<0>(pending);
}

TEST(TodoLinks, StartsEmptyAndReadsAsNull) {
  TodoLinks links;
  EXPECT_EQ(pendingOf(links), std::nullopt);
  EXPECT_EQ(todoLinkJson(std::nullopt).dump(), "null");
}

TEST(TodoLinks, ReadingDoesNotConsumeThePendingLink) {
  TodoLinks links;
  links.update([](auto& slot) { slot = TodoLink{7, "/todo"}; });
  EXPECT_EQ(pendingOf(links), (TodoLink{7, "/todo"}));
  EXPECT_EQ(pendingOf(links), (TodoLink{7, "/todo"}));
}

TEST(TodoLinks, OnlyItsOwnNumberAcknowledgesALink) {
  TodoLinks links;
  links.update([](auto& slot) { slot = TodoLink{7, "/todo"}; });
  EXPECT_FALSE(std::get<bool>(links.acknowledge(5)));
  EXPECT_EQ(pendingOf(links), (TodoLink{7, "/todo"}));
  EXPECT_TRUE(std::get<bool>(links.acknowledge(7)));
  EXPECT_EQ(pendingOf(links), std::nullopt);
  EXPECT_FALSE(std::get<bool>(links.acknowledge(7)));
}

TEST(TodoLinks, JsonFormPutsRequestIdBeforePath) {
  // The number is the largest 64-bit unsigned value, which a signed integer or a double could not
  // carry exactly. Comparing the dumped text also fixes the key order.
  EXPECT_EQ(todoLinkJson(TodoLink{18446744073709551615ull, "/todo"}).dump(),
            R"({"requestId":18446744073709551615,"path":"/todo"})");
}

// The exception reaches the caller, and afterwards both reading and acknowledging report the slot
// as unavailable.
TEST(TodoLinks, AnUpdateThatFailedMidwayMakesTheSlotUnavailable) {
  TodoLinks links;
  EXPECT_THROW(links.update([](auto&) { throw std::runtime_error("interrupted"); }),
               std::runtime_error);
  EXPECT_TRUE(std::holds_alternative<TodoLinks::Unavailable>(links.pending()));
  EXPECT_TRUE(std::holds_alternative<TodoLinks::Unavailable>(links.acknowledge(1)));
}

}  // namespace
}  // namespace velmoria::shell
