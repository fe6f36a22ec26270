// Mail that reaches people: the service hands its mails to an SMTP server (a
// local sink this test starts, Debian's aiosmtpd), retries what the server
// refuses for the time being, reports what it cannot deliver, and otherwise
// keeps whole messages in the outbox folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "mail/outbox.h"
#include "mail/smtp.h"
#include "support/service_fixture.h"

namespace velmoria::testing {
namespace {

// Runs the service against a local SMTP sink and reads back what arrived, or lets it fail to
// deliver and examines the reply, the number of attempts and the log. SmtpSink starts the sink as
// a child process and finds messages in the files it writes; parseMail and decodedWords turn them
// back into headers and text. The last two tests need no service: one checks the composed message
// itself, the other the outbox folder while it is being written. A sink must be running before the
// service is configured, because its port is known only then.
std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string base64Decoded(std::string text) {
  // Decoded data is never longer than its base64 text, so that size is enough room. The real
  // length is set afterwards.
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  // Line breaks are passed as characters to skip, since a mail body is wrapped into lines.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.c_str(),
                        text.size(), "\r\n", &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    throw std::runtime_error("not base64: " + text);
  out.resize(length);
  return out;
}

struct ParsedMail {
  std::map<std::string, std::string> headers;  // unfolded
  std::string body;                            // decoded
};

// Headers until the first empty line; the base64 body decoded.
ParsedMail parseMail(const std::string& raw) {
  ParsedMail mail;
  auto split = raw.find("\r\n\r\n");
  std::string head = raw.substr(0, split);
  std::string last;
  std::istringstream lines(head);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A line that begins with a space continues the header before it and is added with that space.
    if (!line.empty() && line.front() == ' ' && !last.empty()) {
      mail.headers[last] += line;
      continue;
    }
    auto colon = line.find(": ");
    if (colon == std::string::npos) continue;
    last = line.substr(0, colon);
    mail.headers[last] = line.substr(colon + 2);
  }
  mail.body = base64Decoded(raw.substr(split + 4));
  return mail;
}

// "=?UTF-8?B?…?= =?UTF-8?B?…?=" back to its text.
std::string decodedWords(const std::string& header) {
  std::string out;
  std::size_t at = 0;
  while ((at = header.find("=?UTF-8?B?", at)) != std::string::npos) {
    // "=?UTF-8?B?" is 10 characters long, so the encoded text starts at at + 10. Base64 contains
    // no question mark, so the next "?=" ends the word. The space left between two words by
    // unfolding is skipped by the search.
    auto end = header.find("?=", at + 10);
    out += base64Decoded(header.substr(at + 10, end - at - 10));
    at = end + 2;
  }
  return out;
}

// The SMTP sink of scripts/smtp-sink.py on a free port, stopped with the test.
class SmtpSink {
 public:
  explicit SmtpSink(std::vector<std::string> extra = {}) {
    char pattern[] = "/tmp/velmoria-sink-XXXXXX";
    dir_ = mkdtemp(pattern);
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      // The child's standard output goes into the pipe, through which the sink reports its port.
      dup2(out[1], 1);
      close(out[0]);
      std::vector<std::string> args = {"/usr/bin/python3",
                                       "-W",
                                       "ignore",
                                       std::string(VELMORIA_SOURCE_DIR) + "/scripts/smtp-sink.py",
                                       "--dir",
                                       dir_.string()};
      args.insert(args.end(), extra.begin(), extra.end());
      // These pointers lead into the strings of args, so args must not change any more. execv
      // needs the null pointer as the end of the list.
      std::vector<char*> argv;
      for (auto& a : args)
        argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      // Reached only if execv failed. _exit leaves without running the exit handlers that the
      // child copied from the test process.
      _exit(127);
    }
    // The parent must give up its write end. Otherwise fgets below would wait forever if the sink
    // died without a word, because the pipe would never report its end.
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char buf[128] = {};
    // Waiting for the first line also means that the sink is up before any test uses its port.
    if (!fgets(buf, sizeof buf, lines)) throw std::runtime_error("the SMTP sink did not start");
    fclose(lines);
    std::string line(buf);
    // The port is what follows the last colon. stoi stops at the line break after it.
    port_ = std::stoi(line.substr(line.rfind(':') + 1));
  }
  ~SmtpSink() {
    kill(pid_, SIGTERM);
    // Waiting collects the child, and it makes sure that the sink no longer writes into the folder
    // when it is removed.
    waitpid(pid_, nullptr, 0);
    std::filesystem::remove_all(dir_);
  }
  int port() const { return port_; }

  std::vector<std::string> messagesTo(const std::string& address) const {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      auto name = entry.path().filename().string();
      if (name.ends_with("-" + address + ".eml")) files.push_back(entry.path());
    }
    // A directory is listed in no particular order. Callers take [0] as the first mail and [1] as
    // the second, which relies on file names that sort in order of delivery.
    std::sort(files.begin(), files.end());
    std::vector<std::string> out;
    for (const auto& f : files)
      out.push_back(readAll(f));
    return out;
  }
  // Counts the lines of the sink's log that equal the address, so refused attempts are included. A
  // log that does not exist yet reads as empty and gives 0.
  int recipientAttempts(const std::string& address) const {
    std::istringstream log(readAll(dir_ / "rcpt.log"));
    int n = 0;
    for (std::string line; std::getline(log, line);)
      n += line == address;
    return n;
  }

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

service::ServiceConfig smtpConfig(int port, const std::string& user = "",
                                  const std::string& password = "") {
  service::ServiceConfig config;
  // The values are filled in by position, so their order has to match the declaration of
  // SmtpConfig.
  config.smtp = service::SmtpConfig{"127.0.0.1", port,     "none",
                                    user,        password, "Velmoria <noreply@team.example>"};
  return config;
}

// The system picks an unused port. No request loop is started on it, so nothing there speaks SMTP.
int freePort() {
  httplib::Server probe;
  int port = probe.bind_to_any_port("127.0.0.1");
  probe.stop();
  return port;
}

TEST(SmtpDelivery, RegistrationAndResetMailsReachTheServerAndTheirLinksWork) {
  SmtpSink sink({"--user", "mailer", "--password", "relay-secret"});
  auto config = smtpConfig(sink.port(), "mailer", "relay-secret");
  config.linkOrigin = "https://time.example.org";
  RunningService service(config);
  const std::string email = "person@example.com";

  auto pre = service.post("/api/auth/pre-register", {{"email", email}});
  ASSERT_EQ(pre.status, 200) << pre.raw;
  // There is no waiting here: the mail has to be with the server by the time the request is
  // answered.
  auto delivered = sink.messagesTo(email);
  ASSERT_EQ(delivered.size(), 1u);
  auto mail = parseMail(delivered[0]);
  // The envelope carries the bare address, while the From header keeps the display name.
  EXPECT_NE(delivered[0].find("X-Envelope-From: noreply@team.example"), std::string::npos);
  EXPECT_EQ(mail.headers["From"], "Velmoria <noreply@team.example>");
  EXPECT_EQ(mail.headers["To"], email);
  EXPECT_EQ(decodedWords(mail.headers["Subject"]), "验证您的 Velmoria 邮箱");
  EXPECT_EQ(mail.headers["Content-Type"], "text/plain; charset=UTF-8");
  auto linkAt = mail.body.find("https://time.example.org/verify-email?token=");
  ASSERT_NE(linkAt, std::string::npos) << mail.body;
  EXPECT_TRUE(service.mails().empty()) << "with SMTP configured the outbox stays empty";

  // The mailed link finishes the registration in the browser that opens it.
  auto token = linkParameter(mail.body, "token");
  // Opening the link must not use up its token, because the same token serves as the registration
  // ticket below.
  ASSERT_EQ(service.get("/api/auth/verify-email?token=" + token).status, 200);
  auto [captchaId, answer] = service.solvedCaptcha();
  auto done = service.post("/api/auth/complete-registration", {{"email", email},
                                                               {"nickname", "Mail"},
                                                               {"password", "first-pass-1"},
                                                               {"confirmPassword", "first-pass-1"},
                                                               {"captchaId", captchaId},
                                                               {"captchaAnswer", answer},
                                                               {"registrationTicket", token}});
  ASSERT_EQ(done.status, 200) << done.raw;

  ASSERT_EQ(service.post("/api/auth/forgot-password", {{"email", email}}).status, 200);
  delivered = sink.messagesTo(email);
  ASSERT_EQ(delivered.size(), 2u);
  auto reset = parseMail(delivered[1]);
  EXPECT_EQ(decodedWords(reset.headers["Subject"]), "重置您的 Velmoria 密码");
  ASSERT_NE(reset.body.find("https://time.example.org/reset-password?token="), std::string::npos);
  auto changed =
      service.post("/api/auth/reset-password", {{"token", linkParameter(reset.body, "token")},
                                                {"newPassword", "second-pass-2"},
                                                {"confirmPassword", "second-pass-2"}});
  ASSERT_EQ(changed.status, 200) << changed.raw;
  EXPECT_FALSE(service.passwordLogin(email, "second-pass-2").empty());
  // The token of the link must not turn up in the service's log, even after a registration that
  // succeeded.
  EXPECT_EQ(service.log().find(token), std::string::npos);
}

TEST(SmtpDelivery, TemporaryRefusalsAreRetriedAndPermanentOnesAreNot) {
  SmtpSink sink;
  RunningService service(smtpConfig(sink.port()));

  // Refused twice for the time being, then accepted: one request, three attempts.
  auto flaky = service.post("/api/auth/pre-register", {{"email", "flaky2@example.com"}});
  EXPECT_EQ(flaky.status, 200) << flaky.raw;
  EXPECT_EQ(sink.messagesTo("flaky2@example.com").size(), 1u);
  EXPECT_EQ(sink.recipientAttempts("flaky2@example.com"), 3);

  // Refused for good: one attempt, a refusal the client shows, and no link left valid.
  auto refused = service.post("/api/auth/pre-register", {{"email", "reject@example.com"}});
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.message(), "邮件发送失败，请稍后再试");
  EXPECT_EQ(refused.code(), "MAIL_NOT_SENT");
  EXPECT_EQ(sink.recipientAttempts("reject@example.com"), 1);
  auto resend =
      service.post("/api/auth/resend-email-verification", {{"email", "reject@example.com"}});
  EXPECT_EQ(resend.status, 404) << "the undelivered link was withdrawn: " << resend.raw;

  // Still refused after every attempt: the sign-in code is withdrawn as well.
  auto code = service.post("/api/auth/send-login-code", {{"email", "flaky9@example.com"}});
  EXPECT_EQ(code.status, 503);
  // The service gives up after three attempts, and this address was still being refused then.
  EXPECT_EQ(sink.recipientAttempts("flaky9@example.com"), 3);

  auto log = service.log();
  // 550 is a permanent SMTP reply and ends the delivery at once. 451 is a temporary one, so all
  // three attempts are used.
  EXPECT_NE(log.find("mail not delivered after 1 attempt(s), server replied 550"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("mail not delivered after 3 attempt(s), server replied 451"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("verify-email"), std::string::npos) << "links never reach the log";
}

TEST(SmtpDelivery, AnUnreachableServerIsReportedWithinTheRequestsTime) {
  RunningService service(smtpConfig(freePort()));
  // The steady clock is not affected when the system time is set during the test.
  auto started = std::chrono::steady_clock::now();
  auto reply = service.post("/api/auth/send-login-code", {{"email", "someone@example.com"}});
  auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(reply.status, 503);
  EXPECT_EQ(reply.message(), "邮件发送失败，请稍后再试");
  // The client gives up after 10 s; the answer comes well before.
  EXPECT_LT(took, std::chrono::seconds(9));
  EXPECT_NE(service.log().find("mail not delivered after 3 attempt(s)"), std::string::npos);
}

TEST(MailMessage, HeadersAreEncodedAndLineBreaksInThemRefused) {
  using service::mail::composeMessage;
  // A fixed time lets the Date header be compared as text: 1,800,000,000 seconds after 1970 is 15
  // January 2027, 08:00 UTC.
  auto when = std::chrono::system_clock::from_time_t(1'800'000'000);
  std::string subject = "一个很长的主题，" + std::string(60, 'x') + "，它会被分成几段编码的词语";
  auto raw =
      composeMessage("Velmoria <noreply@team.example>", "a@example.com", subject,
                     "第一行\n第二行 https://x.example/verify-email?token=abc\n", "id@team", when);
  EXPECT_NE(raw.find("Date: Fri, 15 Jan 2027 08:00:00 +0000\r\n"), std::string::npos) << raw;
  EXPECT_NE(raw.find("Message-ID: <id@team>\r\n"), std::string::npos);
  auto mail = parseMail(raw);
  EXPECT_EQ(decodedWords(mail.headers["Subject"]), subject);
  // The composer turns single line feeds into CR LF, as mail requires.
  EXPECT_EQ(mail.body, "第一行\r\n第二行 https://x.example/verify-email?token=abc\r\n");
  std::istringstream lines(raw);
  for (std::string line; std::getline(lines, line);) {
    ASSERT_TRUE(line.empty() || line.back() == '\r') << "bare LF: " << line;
    // getline removes only the line feed, so the 78 includes the carriage return. The long subject
    // keeps to it by being split into several encoded words.
    EXPECT_LE(line.size(), 78u) << line;
  }
  // A subject in plain ASCII is written as it is, so it is compared without decoding.
  EXPECT_EQ(parseMail(composeMessage("a@b.c", "d@e.f", "plain subject", "", "i@b", when))
                .headers["Subject"],
            "plain subject");

  struct Case {
    std::string from, to, subject;
  };
  // Each field in turn carries a line break, once as a bare line feed. Written out unchecked, the
  // text after it would become a header of its own and could add a recipient.
  for (const auto& c : std::vector<Case>{{"a@b.c\r\nBcc: x@y.z", "d@e.f", "s"},
                                         {"a@b.c", "d@e.f\nBcc: x@y.z", "s"},
                                         {"a@b.c", "d@e.f", "s\r\nBcc: x@y.z"}}) {
    EXPECT_THROW(composeMessage(c.from, c.to, c.subject, "", "i@b", when),
                 service::mail::DeliveryFailed);
  }
}

TEST(Outbox, AWatcherOfTheFolderOnlyEverSeesWholeMessages) {
  char pattern[] = "/tmp/velmoria-outbox-XXXXXX";
  std::filesystem::path dir = mkdtemp(pattern);
  service::mail::Outbox outbox(dir / "outbox");
  // 64 KiB takes long enough to write that the watcher has a chance to meet a file halfway.
  const std::string body(64 * 1024, 'z');
  std::atomic<bool> writing{true};
  std::atomic<int> seen{0};
  std::string torn;
  std::thread watcher([&] {
    while (writing) {
      // With the error code, a folder that cannot be opened yet gives an empty round. An exception
      // leaving this thread would end the whole test program.
      std::error_code ignored;
      for (const auto& entry : std::filesystem::directory_iterator(dir / "outbox", ignored)) {
        auto name = entry.path().filename().string();
        // Other names may belong to a message still being written. The promise holds only for
        // files that end in .txt.
        if (!name.ends_with(".txt")) continue;
        auto text = readAll(entry.path());
        ++seen;
        // A whole message ends with the body and a line break. torn needs no lock, since only this
        // thread touches it until join.
        if (!text.ends_with(body + "\n") && torn.empty()) torn = name;
      }
    }
  });
  for (int i = 0; i < 40; ++i)
    outbox.send("a@example.com", "subject", body);
  writing = false;
  watcher.join();
  EXPECT_TRUE(torn.empty()) << "half-written message seen: " << torn;
  // Without this, the test would also pass if the watcher had never read a message.
  EXPECT_GT(seen.load(), 0);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "outbox")) {
    ++files;
    EXPECT_TRUE(entry.path().filename().string().ends_with("-a@example.com.txt"))
        << "no temporary file is left behind: " << entry.path();
    struct stat info {};
    stat(entry.path().c_str(), &info);
    // Only the owner may read or write a message, since it can contain links and codes.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
  // 40 identical messages to one address must give 40 files, so none may replace another.
  EXPECT_EQ(files, 40);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velmoria::testing
