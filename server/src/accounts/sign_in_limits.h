// Growing delays after failed passwords and codes, counted per account (and
// kind of secret) and per client address, in the database so that every
// instance of the service sees the same counts.
//
// An attempt is counted before the secret is checked and taken back when it
// was right: parallel guesses then see each other and cannot slip through
// together before the first failure is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmoria::service::db {
class Connection;
}

namespace velmoria::service::accounts {

struct LimitSubject {
  std::string key;       // "password:<email>", "code:<email>", "address:<ip>"
  int freeFailures = 5;  // failures allowed before delays begin
  bool forgetOnSuccess;  // an account's count ends with a right secret; an address's only shrinks
};

// The subjects of a sign-in with `kind` ("password", "code") for `email` from `address`.
std::vector<LimitSubject> signInSubjects(const std::string& kind, const std::string& email,
                                         const std::string& address);

// Seconds to wait before the next attempt after `failures` failures.
std::int64_t delayAfter(int failures, int freeFailures);

// Refuses with 429 ("…请N秒后再试") while a subject waits out its delay;
// otherwise counts this attempt as failed. Runs in its own transaction.
void beginSignInAttempt(db::Connection& conn, const std::vector<LimitSubject>& subjects,
                        std::int64_t now);
// The secret was right: the attempt is taken back.
void signInAttemptSucceeded(db::Connection& conn, const std::vector<LimitSubject>& subjects);

}  // namespace velmoria::service::accounts
