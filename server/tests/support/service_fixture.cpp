/*
 * Runs the service inside the test process on a loopback port and drives it over HTTP as a client
 * would. Construction makes a temporary data folder and, for a PostgreSQL run, a database of its
 * own; start() then records the port that later requests connect to. Replies of every kind pass
 * through toReply(), which also covers requests that got no answer. The sign-up and login helpers
 * walk the public endpoints, taking tokens from mails in the outbox folder and captcha answers
 * from the SVG. Teardown stops the service before its folder and database are removed.
 */
#include "support/service_fixture.h"

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include <unistd.h>


namespace velmoria::testing {

namespace {

// A request that got no response becomes status -1, so a test fails on its status check instead of
// reading a missing response. Bodies that are not JSON, such as a served picture, leave body null,
// while raw keeps the bytes either way.
Reply toReply(const httplib::Result& res) {
  Reply r;
  if (!res) {
    r.status = -1;
    return r;
  }
  r.status = res->status;
  r.raw = res->body;
  r.headers = res->headers;
  r.body = Json::parse(res->body, nullptr, false);
  if (r.body.is_discarded()) r.body = nullptr;
  return r;
}

// An empty token sends no Authorization header at all, which differs from sending a wrong one.
httplib::Headers bearer(const std::string& token) {
  httplib::Headers h;
  if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
  return h;
}

// A file that cannot be opened reads as empty text, not as an error.
std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

namespace {

// Turns an unset variable into empty text, because building a std::string from a null pointer is
// undefined.
const char* testStore() {
  const char* store = std::getenv("VELMORIA_TEST_STORE");
  return store ? store : "";
}

// "postgresql://u@h:p/postgres?x" with another database name.
std::string withDatabase(const std::string& url, const std::string& name) {
  auto query = url.find('?');
  auto path = url.rfind('/', query == std::string::npos ? url.size() : query);
  return url.substr(0, path + 1) + name + (query == std::string::npos ? "" : url.substr(query));
}

// Runs one statement on a fresh connection to the database named in the environment. PostgreSQL
// cannot drop the database a session is connected to, so this must not be the test's own.
void onMaintenanceDatabase(const std::string& sql) {
  const char* url = std::getenv("VELMORIA_TEST_DATABASE_URL");
  if (!url || !*url) {
    throw std::runtime_error("VELMORIA_TEST_STORE=postgres needs VELMORIA_TEST_DATABASE_URL (scripts/with-postgres.sh)");
  }
  service::db::openDatabase(url, {}, 1)->connection()->exec(sql);
}

}  // namespace

RunningService::RunningService(service::ServiceConfig extra) : config_(std::move(extra)) {
  // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/velmoria-test-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
  dataDir_ = pattern;
  config_.dataDir = dataDir_;
  // A url given by the caller is kept and databaseName_ stays empty. That is how a second instance
  // joins the first one's store, and why its destructor does not drop a database it did not
  // create.
  if (std::string(testStore()) == "postgres" && config_.databaseUrl.empty()) {
    // "velmoria-test-" is 14 characters long, so the rest is the random part: process 4711 with
    // the suffix aB3xYz gives velmoria_test_4711_ab3xyz after the next line. Changing the folder
    // pattern means changing this number.
    databaseName_ = "velmoria_test_" + std::to_string(getpid()) + "_" + dataDir_.filename().string().substr(14);
    // PostgreSQL folds unquoted names to lower case. Without this, CREATE DATABASE would make a
    // lower-case database while the url and the datname comparison in cutOffStore() still asked
    // for the mixed-case one.
    for (auto& c : databaseName_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    onMaintenanceDatabase("CREATE DATABASE " + databaseName_);
    config_.databaseUrl = withDatabase(std::getenv("VELMORIA_TEST_DATABASE_URL"), databaseName_);
  }
  // Port 0 lets the system pick a free one, so several instances can run side by side; start()
  // notes which it was.
  config_.port = 0;
  // VELMORIA_TEST_LOG=1 shows the service's log (faults name their cause there).
  config_.logToStderr = std::getenv("VELMORIA_TEST_LOG") != nullptr;
  if (config_.linkOrigin.empty()) config_.linkOrigin = "http://127.0.0.1:4173";
  start();
}

// The service goes first so that it no longer uses the files and connections being removed.
// Nothing may throw out of a destructor, hence the error_code form of remove_all and the catch.
// FORCE ends sessions still open on the database, which would otherwise block the drop.
RunningService::~RunningService() {
  stop();
  std::error_code ec;
  std::filesystem::remove_all(dataDir_, ec);
  if (!databaseName_.empty()) {
    try {
      onMaintenanceDatabase("DROP DATABASE IF EXISTS " + databaseName_ + " WITH (FORCE)");
    } catch (const std::exception&) {
      // The cluster goes away with the test run anyway.
    }
  }
}

// New connections are forbidden before the existing ones are ended; the other way round, the
// service could reconnect in between. ALLOW_CONNECTIONS alone leaves open sessions running.
// Passing false only lets connections in again, and the service has to reopen its own.
void RunningService::cutOffStore(bool cut) const {
  if (databaseName_.empty()) throw std::logic_error("only a PostgreSQL store can be cut off");
  onMaintenanceDatabase("ALTER DATABASE " + databaseName_ + " ALLOW_CONNECTIONS " +
                        (cut ? "false" : "true"));
  if (cut) {
    onMaintenanceDatabase("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                          databaseName_ + "'");
  }
}

// Opens the store separately instead of borrowing the service's connections, so tests can look
// into it while the service is running.
std::unique_ptr<service::db::Database> RunningService::openStore() const {
  return service::db::openDatabase(config_.databaseUrl, dataDir_ / "velmoria.db", 2);
}

void RunningService::execSql(const std::string& sql) const { openStore()->connection()->exec(sql); }

// Gives the first column of the first row. No row also gives empty text, so a query that may find
// nothing is better asked with COUNT(*).
std::string RunningService::sqlText(const std::string& sql) const {
  auto store = openStore();
  auto conn = store->connection();
  auto s = conn->prepare(sql);
  return s.step() ? s.text(0) : "";
}

// Builds a new service from the same configuration, so the data folder and database carry over.
// The port may differ each time.
void RunningService::start() {
  service_ = std::make_unique<service::Service>(config_);
  auto started = service_->start();
  if (!started.ok) throw std::runtime_error("service did not start: " + started.error);
  port_ = started.port;
}

// Does nothing when the service is already stopped, so a test may stop it early and the destructor
// can still call this.
void RunningService::stop() {
  if (service_) service_->stop();
  service_.reset();
}

void RunningService::restart() {
  stop();
  start();
}

// Each call makes its own client from the current port_, so requests keep working after restart()
// and share no connection. GET and OPTIONS ignore the body and content type. A service that stays
// silent for 10 seconds ends as status -1.
Reply RunningService::request(const std::string& method, const std::string& path,
                              const std::string& body, const httplib::Headers& headers,
                              const std::string& contentType) {
  httplib::Client client("127.0.0.1", port_);
  client.set_read_timeout(10, 0);
  if (method == "GET") return toReply(client.Get(path.c_str(), headers));
  if (method == "POST") return toReply(client.Post(path.c_str(), headers, body, contentType.c_str()));
  if (method == "PUT") return toReply(client.Put(path.c_str(), headers, body, contentType.c_str()));
  if (method == "PATCH") return toReply(client.Patch(path.c_str(), headers, body, contentType.c_str()));
  if (method == "DELETE") return toReply(client.Delete(path.c_str(), headers, body, contentType.c_str()));
  if (method == "OPTIONS") return toReply(client.Options(path.c_str(), headers));
  throw std::invalid_argument("method");
}

Reply RunningService::get(const std::string& path, const std::string& token) {
  return request("GET", path, "", bearer(token));
}

Reply RunningService::post(const std::string& path, const Json& body, const std::string& token) {
  return request("POST", path, body.dump(), bearer(token));
}

// Sends the body exactly as given, which allows malformed JSON or another content type; post() can
// only send what Json can dump.
Reply RunningService::postRaw(const std::string& path, const std::string& body,
                              const std::string& token, const std::string& contentType) {
  return request("POST", path, body, bearer(token), contentType);
}

Reply RunningService::put(const std::string& path, const Json& body, const std::string& token) {
  return request("PUT", path, body.dump(), bearer(token));
}

// A null body sends no content, whereas Json::object() sends "{}".
Reply RunningService::del(const std::string& path, const Json& body, const std::string& token) {
  return request("DELETE", path, body.is_null() ? "" : body.dump(), bearer(token));
}

// Bypasses request() because httplib builds the multipart body and its boundary from the items.
Reply RunningService::upload(const std::string& path, const httplib::MultipartFormDataItems& items,
                             const std::string& token) {
  httplib::Client client("127.0.0.1", port_);
  return toReply(client.Post(path.c_str(), bearer(token), items));
}

std::string RunningService::log() const { return readFile(dataDir_ / "service.log"); }

std::vector<Mail> RunningService::mails() const {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dataDir_ / "outbox")) {
    files.push_back(entry.path());
  }
  // Directory order is unspecified. lastMailTo() takes the last match as the newest, so it relies
  // on outbox file names sorting in the order of sending.
  std::sort(files.begin(), files.end());
  std::vector<Mail> out;
  for (const auto& f : files) {
    auto text = readFile(f);
    Mail m;
    m.text = text;
    std::istringstream lines(text);
    std::string line;
    // Headers end at the first blank line, so a "To: " inside the message is not mistaken for the
    // recipient.
    while (std::getline(lines, line) && !line.empty()) {
      if (line.rfind("To: ", 0) == 0) m.to = line.substr(4);
      if (line.rfind("Subject: ", 0) == 0) m.subject = line.substr(9);
    }
    out.push_back(m);
  }
  return out;
}

std::optional<Mail> RunningService::lastMailTo(const std::string& to) const {
  std::optional<Mail> found;
  for (auto& m : mails()) {
    if (m.to == to) found = m;
  }
  return found;
}

std::pair<std::string, std::string> RunningService::solvedCaptcha() {
  auto r = get("/api/captcha/generate");
  if (r.status != 200) throw std::runtime_error("no captcha");
  const auto& data = r.body["data"];
  return {data["captchaId"].get<std::string>(),
          std::to_string(solveCaptcha(data["captchaSvg"].get<std::string>()))};
}

// The ticket comes in the first reply and the token only by mail, and the final step follows both.
// Failures throw, since gtest's ASSERT macros cannot be used in a function that returns a value.
// The account returned is already signed in.
Account RunningService::signUp(const std::string& email, const std::string& password,
                               const std::string& nickname) {
  auto pre = post("/api/auth/pre-register", {{"email", email}});
  if (pre.status != 200) throw std::runtime_error("pre-register failed for " + email);
  auto ticket = pre.body["data"]["registrationTicket"].get<std::string>();
  auto mail = lastMailTo(email);
  if (!mail) throw std::runtime_error("no verification mail");
  auto verified = get("/api/auth/verify-email?token=" + linkParameter(mail->text, "token"));
  if (verified.status != 200) throw std::runtime_error("verification failed");
  auto [captchaId, answer] = solvedCaptcha();
  auto done = post("/api/auth/complete-registration", {{"email", email},
                                                       {"nickname", nickname},
                                                       {"password", password},
                                                       {"confirmPassword", password},
                                                       {"captchaId", captchaId},
                                                       {"captchaAnswer", answer},
                                                       {"registrationTicket", ticket}});
  if (done.status != 200) throw std::runtime_error("registration failed: " + done.raw);
  Account a;
  a.id = done.body["data"]["user"]["id"].get<std::int64_t>();
  a.email = email;
  a.password = password;
  a.token = done.body["data"]["token"].get<std::string>();
  return a;
}

// A refused login gives an empty token instead of throwing, so a test can expect the refusal.
std::string RunningService::passwordLogin(const std::string& email, const std::string& password) {
  auto [captchaId, answer] = solvedCaptcha();
  auto r = post("/api/auth/login", {{"email", email},
                                    {"password", password},
                                    {"captchaId", captchaId},
                                    {"captchaAnswer", answer}});
  if (r.status != 200) return "";
  return r.body["data"]["token"].get<std::string>();
}

// Joins the contents of all text elements in document order, so a question drawn one character per
// element still reads as a whole.
std::string captchaQuestion(const std::string& svg) {
  static const std::regex text("<text[^>]*>([^<]*)</text>");
  std::string question;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), text); it != std::sregex_iterator(); ++it) {
    question += (*it)[1].str();
  }
  return question;
}

int solveCaptcha(const std::string& svg) {
  auto q = captchaQuestion(svg);
  // × takes two bytes in UTF-8 and this regex works on bytes, so it is an alternative of its own;
  // in a character class each byte would count separately. "7×8=?" gives 56.
  static const std::regex form("^(\\d+)(\\+|-|×)(\\d+)=\\?$");
  std::smatch m;
  if (!std::regex_match(q, m, form)) throw std::runtime_error("unreadable captcha: " + q);
  int a = std::stoi(m[1].str());
  int b = std::stoi(m[3].str());
  auto op = m[2].str();
  if (op == "+") return a + b;
  if (op == "-") return a - b;
  return a * b;
}

// Takes the first match and stops at a character outside the set, so "token=ab-1&x=2" yields
// "ab-1". The name goes into the pattern unescaped and must hold no regex signs.
std::string linkParameter(const std::string& mailText, const std::string& name) {
  std::regex param(name + "=([0-9A-Za-z_-]+)");
  std::smatch m;
  if (!std::regex_search(mailText, m, param)) throw std::runtime_error("no link in mail");
  return m[1].str();
}

std::string mailedCode(const std::string& mailText) {
  // The groups around the digits demand a non-digit or an edge, so six digits within a longer
  // number are not taken for a code.
  static const std::regex code("(^|[^0-9])([0-9]{6})([^0-9]|$)");
  std::smatch m;
  if (!std::regex_search(mailText, m, code)) throw std::runtime_error("no code in mail");
  return m[2].str();
}

}  // namespace velmoria::testing
