/*
 * Keeps the callable commands in one map by name and runs calls against it. The add methods all
 * produce the same kind of entry, a plain handler being wrapped so that it completes at once. A
 * call then passes fixed gates in dispatch: the caller, the name, the argument object, each
 * declared argument and, for a facility, the access table. The first gate that refuses completes
 * the call with an error text, and the handler does not run.
 */
#include "command_registry.h"

namespace velmoria::shell {
namespace {

// The first test takes numbers stored as unsigned, even above the int64_t range; the second takes
// signed ones that are not negative. So 5 passes, while -1 and 5.0 do not.
bool isUnsignedInteger(const nlohmann::json& value) {
  return value.is_number_unsigned() || (value.is_number_integer() && value.get<int64_t>() >= 0);
}

std::string_view kindProblem(ArgKind kind) {
  switch (kind) {
    case ArgKind::Text:
      return "expected a string";
    case ArgKind::Boolean:
      return "expected a boolean";
    case ArgKind::UnsignedInteger:
      return "expected an unsigned integer";
    case ArgKind::Bytes:
      return "expected an array of integers from 0 to 255";
  }
  return "unexpected value";
}

bool hasKind(const nlohmann::json& value, ArgKind kind) {
  switch (kind) {
    case ArgKind::Text:
      return value.is_string();
    case ArgKind::Boolean:
      return value.is_boolean();
    case ArgKind::UnsignedInteger:
      return isUnsignedInteger(value);
    // An empty array passes, and so does [0, 255]. One 256, -1 or 1.5 fails the whole argument,
    // which lets bytesArgument cast without a range check.
    case ArgKind::Bytes:
      if (!value.is_array()) return false;
      for (const auto& item : value)
        if (!isUnsignedInteger(item) || item.get<uint64_t>() > 255) return false;
      return true;
  }
  return false;
}

}  // namespace

std::string argumentError(std::string_view command, std::string_view key,
                          std::string_view problem) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(problem);
}

std::vector<unsigned char> bytesArgument(const nlohmann::json& value) {
  std::vector<unsigned char> bytes;
  bytes.reserve(value.size());
  for (const auto& item : value)
    bytes.push_back(static_cast<unsigned char>(item.get<uint64_t>()));
  return bytes;
}

CommandRegistry::CommandRegistry(std::string assetOrigin, AccessTable access)
    : assetOrigin_(std::move(assetOrigin)), access_(std::move(access)) {}

void CommandRegistry::add(std::string name, std::vector<ArgSpec> args, CommandHandler handler) {
  addAsync(std::move(name), std::move(args),
           [handler = std::move(handler)](const CommandCall& call, Completion done) {
             done(handler(call));
           });
}

void CommandRegistry::addAsync(std::string name, std::vector<ArgSpec> args,
                               AsyncCommandHandler handler) {
  // Registering a name again replaces its earlier entry.
  entries_[std::move(name)] = Entry{std::move(args), std::move(handler), {}, {}, {}};
}

void CommandRegistry::addFacility(std::string facility, std::string operation,
                                  std::vector<ArgSpec> args, AsyncCommandHandler handler,
                                  std::string scopeKey) {
  // Built before both parts are moved into the entry; "opener" and "open_url" give
  // "opener:open_url".
  std::string name = facility + ":" + operation;
  entries_[std::move(name)] = Entry{std::move(args), std::move(handler), std::move(facility),
                                    std::move(operation), std::move(scopeKey)};
}

void CommandRegistry::dispatch(const Caller& caller, std::string_view name,
                               const nlohmann::json& args, const Completion& done) const {
  if (std::string refusal = refuseCommandCaller(caller, name, assetOrigin_); !refusal.empty())
    return done(CommandResult::failure(std::move(refusal)));

  auto it = entries_.find(name);
  if (it == entries_.end())
    return done(CommandResult::failure("unknown command: " + std::string(name)));
  const Entry& entry = it->second;

  static const nlohmann::json kNoArgs = nlohmann::json::object();
  const nlohmann::json& named = args.is_null() ? kNoArgs : args;
  if (!named.is_object())
    return done(CommandResult::failure("invalid args for command `" + std::string(name) +
                                       "`: expected an object of named arguments"));
  for (const ArgSpec& spec : entry.args) {
    auto value = named.find(spec.key);
    if (value == named.end())
      return done(CommandResult::failure(argumentError(name, spec.key, "missing required key")));
    if (!hasKind(*value, spec.kind))
      return done(CommandResult::failure(argumentError(name, spec.key, kindProblem(spec.kind))));
  }

  if (!entry.facility.empty()) {
    std::string address;
    // scopeKey has to name a declared Text argument. The loop above has then shown it to be
    // present and a string, so neither at nor get throws.
    if (!entry.scopeKey.empty()) address = named.at(entry.scopeKey).get<std::string>();
    if (!access_.allows(caller, entry.facility, entry.operation, address))
      return done(CommandResult::failure(std::string(name) + " not allowed for window " +
                                         caller.windowLabel + " on " + caller.origin));
  }
  // CommandCall holds references and is itself a temporary, so a handler that finishes later must
  // copy what it needs before it returns.
  entry.handler(CommandCall{caller, named}, done);
}

}  // namespace velmoria::shell
