// A real service for HTTP-level tests: started on a free port over a fresh
// data folder, spoken to with a plain HTTP client. With VELMORIA_TEST_STORE set
// to "postgres", its store is a fresh database on the PostgreSQL server named by
// VELMORIA_TEST_DATABASE_URL (see scripts/with-postgres.sh), dropped afterwards. Also helpers that walk the
// sign-up flow the way the client does (captcha from the SVG, links and codes
// from the outbox).
#pragma once

#include <httplib.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "db/database.h"
#include "velmoria/service.h"

namespace velmoria::testing {

using Json = nlohmann::json;

struct Reply {
  int status = 0;
  Json body;        // null when the body is not JSON
  std::string raw;  // the body as received
  httplib::Headers headers;
  std::string message() const { return body.is_object() ? body.value("message", "") : ""; }
  std::string code() const { return body.is_object() ? body.value("code", "") : ""; }
};

struct Mail {
  std::string to;
  std::string subject;
  std::string text;
};

struct Account {
  std::int64_t id = 0;
  std::string email;
  std::string password;
  std::string token;
};

class RunningService {
 public:
  explicit RunningService(service::ServiceConfig extra = {});
  ~RunningService();

  void restart();
  void stop();
  int port() const { return port_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  bool onPostgres() const { return service::db::isPostgresAddress(config_.databaseUrl); }
  const std::string& databaseUrl() const { return config_.databaseUrl; }

  // The service's store opened beside it, as an operator (or a clock moving
  // on) would change it: runs one statement, or reads the first column of
  // its first row as text.
  std::unique_ptr<service::db::Database> openStore() const;
  void execSql(const std::string& sql) const;
  // On PostgreSQL: the database refuses every connection (as when its server
  // is down) until called again with false.
  void cutOffStore(bool cut) const;
  std::string sqlText(const std::string& sql) const;

  Reply get(const std::string& path, const std::string& token = "");
  Reply post(const std::string& path, const Json& body, const std::string& token = "");
  Reply postRaw(const std::string& path, const std::string& body, const std::string& token = "",
                const std::string& contentType = "application/json");
  Reply put(const std::string& path, const Json& body, const std::string& token = "");
  Reply del(const std::string& path, const Json& body, const std::string& token = "");
  Reply upload(const std::string& path, const httplib::MultipartFormDataItems& items,
               const std::string& token);
  Reply request(const std::string& method, const std::string& path, const std::string& body,
                const httplib::Headers& headers, const std::string& contentType = "application/json");

  std::string log() const;
  std::vector<Mail> mails() const;
  std::optional<Mail> lastMailTo(const std::string& to) const;

  // Captcha as the client gets it, answered by reading the SVG's text.
  std::pair<std::string, std::string> solvedCaptcha();
  // Pre-register, open the mailed link, complete with a captcha.
  Account signUp(const std::string& email, const std::string& password = "secret-pass-1",
                 const std::string& nickname = "Tester");
  std::string passwordLogin(const std::string& email, const std::string& password);

 private:
  void start();
  service::ServiceConfig config_;
  std::filesystem::path dataDir_;
  std::string databaseName_;  // on PostgreSQL
  std::unique_ptr<service::Service> service_;
  int port_ = 0;
};

// "12+7=?" read from the <text> elements of a captcha picture, and its value.
std::string captchaQuestion(const std::string& svg);
int solveCaptcha(const std::string& svg);
// The value of `name=` in the first link of a mail.
std::string linkParameter(const std::string& mailText, const std::string& name);
// The six-digit code in a mail.
std::string mailedCode(const std::string& mailText);

}  // namespace velmoria::testing
