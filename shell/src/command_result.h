// What a native command answers: a JSON value, or one text for the page.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace velmoria::shell {

struct CommandResult {
  bool ok = true;
  nlohmann::json value;  // null when the command returns nothing
  std::string error;

  static CommandResult success(nlohmann::json value = nullptr) {
    return {true, std::move(value), {}};
  }
  static CommandResult failure(std::string text) { return {false, nullptr, std::move(text)}; }
};

}  // namespace velmoria::shell
