#include "accounts/migrations.h"

namespace velmoria::service::accounts {

// Tokens, codes and links are stored only as SHA-256 digests; passwords only
// as argon2id strings.
std::vector<db::Migration> migrations() {
  return {
      {1, R"sql(
CREATE TABLE users (
  id INTEGER PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  nickname TEXT NOT NULL DEFAULT '',
  password_hash TEXT,
  avatar TEXT NOT NULL DEFAULT '',
  settings TEXT NOT NULL DEFAULT '{}',
  tag_colors TEXT NOT NULL DEFAULT '{}',
  timezone TEXT NOT NULL DEFAULT '',
  email_verified INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE sessions (
  token_hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  refreshed_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL
);
CREATE INDEX sessions_user ON sessions(user_id);
CREATE TABLE pending_registrations (
  email TEXT PRIMARY KEY,
  token_hash TEXT NOT NULL UNIQUE,
  verified INTEGER NOT NULL DEFAULT 0,
  sent_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL
);
CREATE TABLE one_time_secrets (
  id INTEGER PRIMARY KEY,
  purpose TEXT NOT NULL CHECK (purpose IN ('login_code', 'password_reset')),
  email TEXT NOT NULL,
  secret_hash TEXT NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  used INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL
);
CREATE INDEX one_time_secrets_lookup ON one_time_secrets(purpose, email, created_at);
CREATE INDEX one_time_secrets_hash ON one_time_secrets(secret_hash);
CREATE TABLE captchas (
  id TEXT PRIMARY KEY,
  answer INTEGER NOT NULL,
  expires_at INTEGER NOT NULL
);
)sql"},
      // A registration is finished only with the ticket handed to whoever
      // asked for the mail (or the link itself), within a while of the link
      // being opened. Failed sign-ins are counted per account and address.
      {2, R"sql(
ALTER TABLE pending_registrations ADD COLUMN ticket_hash TEXT NOT NULL DEFAULT '';
ALTER TABLE pending_registrations ADD COLUMN verified_at INTEGER NOT NULL DEFAULT 0;
CREATE TABLE sign_in_failures (
  subject TEXT PRIMARY KEY,
  failures INTEGER NOT NULL,
  last_failure_at INTEGER NOT NULL
);
CREATE INDEX sessions_expiry ON sessions(expires_at);
DELETE FROM one_time_secrets WHERE purpose = 'login_code';
)sql"},
  };
}

}  // namespace velmoria::service::accounts
