// One registry of everything pages may call: the shell's commands and the
// platform facility operations ("facility:operation"). Arguments are checked
// before any handler runs; the caller comes from the bridge, not the page.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "access_table.h"
#include "caller.h"
#include "command_result.h"

namespace velmoria::shell {

enum class ArgKind { Text, Boolean, UnsignedInteger, Bytes };

struct ArgSpec {
  std::string key;
  ArgKind kind;
};

struct CommandCall {
  const Caller& caller;
  const nlohmann::json& args;  // an object whose declared keys have been checked
};

using Completion = std::function<void(CommandResult)>;
using CommandHandler = std::function<CommandResult(const CommandCall&)>;
// For operations that finish later (a dialog the user answers).
using AsyncCommandHandler = std::function<void(const CommandCall&, Completion)>;

class CommandRegistry {
 public:
  CommandRegistry(std::string assetOrigin, AccessTable access);

  void add(std::string name, std::vector<ArgSpec> args, CommandHandler handler);
  void addAsync(std::string name, std::vector<ArgSpec> args, AsyncCommandHandler handler);
  // `scopeKey` names the argument holding the address the access table checks.
  void addFacility(std::string facility, std::string operation, std::vector<ArgSpec> args,
                   AsyncCommandHandler handler, std::string scopeKey = {});

  // Completes exactly once, synchronously unless the handler is asynchronous.
  void dispatch(const Caller& caller, std::string_view name, const nlohmann::json& args,
                const Completion& done) const;

 private:
  struct Entry {
    std::vector<ArgSpec> args;
    AsyncCommandHandler handler;
    std::string facility;  // empty for the shell's own commands
    std::string operation;
    std::string scopeKey;
  };
  std::string assetOrigin_;
  AccessTable access_;
  std::map<std::string, Entry, std::less<>> entries_;
};

// The argument error the page sees, naming the command and the key.
std::string argumentError(std::string_view command, std::string_view key, std::string_view problem);

// The bytes of an argument already checked as ArgKind::Bytes.
std::vector<unsigned char> bytesArgument(const nlohmann::json& value);

}  // namespace velmoria::shell
