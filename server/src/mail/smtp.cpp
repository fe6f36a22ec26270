/*
 * Builds a MIME message and hands it to libcurl, which uploads it through a read callback. The
 * constructor settles the URL, sender and attempt count once; sends after that only read them, and
 * each try opens its own curl handle, so concurrent sends share nothing of this class but the log.
 * A send checks the recipient, composes the text once, then loops over timed tries until one
 * succeeds, a failure looks permanent, or the attempts or the time run out. It blocks its thread
 * throughout, pauses included.
 */
#include "mail/smtp.h"

#include <curl/curl.h>
#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#include "util/crypto.h"
#include "util/log.h"

namespace velmoria::service::mail {

namespace {

std::string base64(std::string_view bytes) {
  // The computed length counts the terminating NUL: 3 bytes need 5, of which 4 are text. The
  // resize below drops it.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::strlen(out.c_str()));
  return out;
}

// A CR or LF in a header value would end that header and let the rest pass as further headers. The
// exception names the field, not its value.
void refuseLineBreaks(std::string_view value, const char* what) {
  if (value.find_first_of("\r\n") != std::string_view::npos)
    throw DeliveryFailed(std::string("a line break in the ") + what);
}

bool plainAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x7f;
  });
}

// RFC 2047 encoded words short enough that a header line stays within 78
// characters, split between UTF-8 characters.
std::string encodedHeader(std::string_view text) {
  if (plainAscii(text)) return std::string(text);
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    // 39 bytes become 52 base64 characters without padding; with the 12 of the markers and
    // "Subject: " that makes 73. If the cut falls inside a character, it moves back to that
    // character's first byte: one ASCII letter followed by three-byte characters is cut at 37.
    std::size_t end = std::min(text.size(), start + 39);
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
      --end;
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + base64(text.substr(start, end - start)) + "?=";
    start = end;
  }
  return out;
}

// The last piece gets its CRLF too, and empty text stays empty. The width must be above zero, or
// the loop would not advance.
std::string wrapped(const std::string& text, std::size_t width) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += width)
    out += text.substr(i, width) + "\r\n";
  return out;
}

// Lone "\n" become "\r\n" before the body is encoded, as mail readers expect.
std::string crlfLines(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Looks at the input, not the output, so an existing CRLF is kept: "a\nb\r\n" becomes
    // "a\r\nb\r\n".
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

std::string rfc5322Date(std::chrono::system_clock::time_point when) {
  std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  gmtime_r(&t, &tm);
  // Fixed English names, because strftime's day and month names follow the locale while mail dates
  // must not.
  static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[tm.tm_wday],
                tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                tm.tm_sec);
  return text;
}

// Holds a reference, so the message must outlive the transfer; the offset carries the position
// from one callback to the next.
struct Upload {
  const std::string& data;
  std::size_t offset = 0;
};

// Returning 0 tells libcurl the message is complete. With a 16384-byte buffer, 20000 bytes go out
// as 16384, 3616, then 0.
std::size_t readUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* upload = static_cast<Upload*>(user);
  std::size_t n = std::min(size * count, upload->data.size() - upload->offset);
  std::memcpy(buffer, upload->data.data() + upload->offset, n);
  upload->offset += n;
  return n;
}

}  // namespace

std::string addressOf(std::string_view mailbox) {
  auto open = mailbox.rfind('<');
  auto close = mailbox.rfind('>');
  if (open != std::string_view::npos && close != std::string_view::npos && close > open)
    return std::string(mailbox.substr(open + 1, close - open - 1));
  return std::string(mailbox);
}

std::string composeMessage(std::string_view from, std::string_view to, std::string_view subject,
                           std::string_view body, std::string_view messageId,
                           std::chrono::system_clock::time_point date) {
  // Checked on the raw values, before encoding, since a long encoded subject rightly contains
  // folded line breaks. The body needs no such check: base64 hides its line breaks.
  refuseLineBreaks(from, "sender");
  refuseLineBreaks(to, "recipient");
  refuseLineBreaks(subject, "subject");
  std::string message;
  message += "Date: " + rfc5322Date(date) + "\r\n";
  message += "From: " + std::string(from) + "\r\n";
  message += "To: " + std::string(to) + "\r\n";
  message += "Subject: " + encodedHeader(subject) + "\r\n";
  message += "Message-ID: <" + std::string(messageId) + ">\r\n";
  message += "MIME-Version: 1.0\r\n";
  message += "Content-Type: text/plain; charset=UTF-8\r\n";
  message += "Content-Transfer-Encoding: base64\r\n\r\n";
  message += wrapped(base64(crlfLines(body)), 76);
  return message;
}

SmtpMailer::SmtpMailer(SmtpOptions options, util::Log& log)
    : options_(std::move(options)), log_(log) {
  static std::once_flag curlReady;
  // The flag is shared by all instances, so libcurl's global setup runs once even when mailers are
  // built on several threads.
  std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  int port = options_.port;
  if (port == 0) {
    port = options_.security == SmtpSecurity::Tls        ? 465
           : options_.security == SmtpSecurity::StartTls ? 587
                                                         : 25;
  }
  std::string host = options_.host;
  // An IPv6 literal such as ::1 needs brackets, or its colons could not be told from the one
  // before the port.
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  url_ = std::string(options_.security == SmtpSecurity::Tls ? "smtps://" : "smtp://") + host + ":" +
         std::to_string(port);
  if (options_.from.empty()) {
    options_.from =
        options_.user.find('@') != std::string::npos ? options_.user : "velmoria@localhost";
  }
  options_.attempts = std::max(1, options_.attempts);
}

bool SmtpMailer::worthRetrying(const Attempt& attempt) {
  if (attempt.delivered) return false;
  // Must come before the range test, which would reject 0. A failure whose last reply was 2xx or
  // 3xx is not repeated.
  if (attempt.replyCode == 0) return true;  // no reply: the server may be back in a moment
  return attempt.replyCode >= 400 && attempt.replyCode < 500;
}

SmtpMailer::Attempt SmtpMailer::attempt(const std::string& recipient, const std::string& message,
                                        std::chrono::milliseconds timeout) const {
  Attempt outcome;
  CURL* curl = curl_easy_init();
  if (!curl) {
    outcome.reason = "libcurl could not start";
    return outcome;
  }
  char error[CURL_ERROR_SIZE] = {};
  Upload upload{message};
  std::string sender = "<" + addressOf(options_.from) + ">";
  curl_slist* recipients = curl_slist_append(nullptr, ("<" + recipient + ">").c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  // CURLUSESSL_ALL makes the transfer fail when TLS cannot be had, instead of sending the login
  // and message in the clear.
  curl_easy_setopt(curl, CURLOPT_USE_SSL,
                   options_.security == SmtpSecurity::None ? static_cast<long>(CURLUSESSL_NONE)
                                                           : static_cast<long>(CURLUSESSL_ALL));
  if (!options_.user.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, options_.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, options_.password.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, sender.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  // At least 1, because libcurl reads a timeout of 0 as no limit.
  auto ms = static_cast<long>(std::max<std::int64_t>(timeout.count(), 1));
  // The cap leaves time for retries when a host does not answer: of 8000 ms, two tries take 3000
  // each and the pauses 250 and 750, leaving 1000 for the third.
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(ms, 3000L));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, ms);
  CURLcode code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &outcome.replyCode);
  outcome.delivered = code == CURLE_OK;
  if (!outcome.delivered) {
    outcome.reason = error[0] ? error : curl_easy_strerror(code);
    // Sets a permanent code whatever was reported, so that worthRetrying does not repeat a refused
    // login.
    if (code == CURLE_LOGIN_DENIED) outcome.replyCode = 535;
  }
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);
  return outcome;
}

void SmtpMailer::send(std::string_view to, std::string_view subject, std::string_view body) {
  auto fromAddress = addressOf(options_.from);
  // Without an "@", npos + 1 wraps to 0 and the whole address serves as the domain.
  auto domain = fromAddress.substr(fromAddress.find('@') + 1);
  std::string recipient(to);
  refuseLineBreaks(recipient, "recipient");
  // The envelope puts the recipient between angle brackets, so it must be a bare address here.
  if (recipient.find_first_of("<>") != std::string::npos)
    throw DeliveryFailed("an unusable recipient address");
  // Composed outside the loop, so every retry carries the same Message-ID and Date and a duplicate
  // can be recognised.
  auto message = composeMessage(options_.from, recipient, subject, body,
                                util::randomHex(16) + "@" + (domain.empty() ? "localhost" : domain),
                                std::chrono::system_clock::now());

  using clock = std::chrono::steady_clock;
  auto deadline = clock::now() + options_.budget;
  Attempt last;
  int made = 0;
  for (; made < options_.attempts; ++made) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
    if (left.count() <= 0) break;
    if (made > 0) {
      // 250 ms, then 750 ms: enough for a relay that is restarting.
      auto pause = std::chrono::milliseconds(made == 1 ? 250 : 750);
      // With 200 ms left, a 250 ms pause would use up the budget, so the loop ends and reports the
      // previous failure.
      if (pause >= left) break;
      std::this_thread::sleep_for(pause);
      left -= pause;
    }
    last = attempt(recipient, message, left);
    if (last.delivered) return;
    if (!worthRetrying(last)) {
      // The break skips the loop's own increment; without this a 550 on the first try would be
      // reported as 0 attempts.
      ++made;
      break;
    }
  }
  // Why, never what: the message holds a code or a link.
  std::string why = "mail not delivered after " + std::to_string(made) + " attempt(s)";
  if (last.replyCode) why += ", server replied " + std::to_string(last.replyCode);
  if (!last.reason.empty()) why += ": " + last.reason;
  log_.line(why);
  throw DeliveryFailed(why);
}

}  // namespace velmoria::service::mail
