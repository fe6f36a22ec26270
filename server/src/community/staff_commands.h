// The community's staff commands (`velmoria-service staff …`, app/staff.cpp):
// the staff role, the review of posts, suggestions and comments, answers to
// private feedback, and whether comments wait for review.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace velmoria::service::db {
class Connection;
}

namespace velmoria::service::community {

// Whether `command` is one of the community's staff commands.
bool isStaffCommand(const std::string& command);
// The option names the community's commands take (without "--").
bool isStaffOption(const std::string& name);

// Runs one command; `positional` holds the arguments that are not options
// (the e-mail address of grant and revoke). Returns the exit status.
int runStaffCommand(db::Connection& conn, const std::string& command,
                    const std::map<std::string, std::string>& options,
                    const std::vector<std::string>& positional, std::ostream& out,
                    std::ostream& err);

extern const char* const kStaffUsage;

}  // namespace velmoria::service::community
