/*
 * Carries out one staff command inside a single write transaction, using a repository on the same
 * connection. runStaffCommand picks the branch by name and hands the longer commands to helpers,
 * which check the arguments first, then the acting staff member where one is needed, then the
 * stored item. Exit status 0 means done, 1 that an account, role or item did not fit, and 2 that
 * the command was badly formed. The transaction is committed on 0 alone, so any other result
 * undoes what was written. Results go to `out` and complaints to `err`; names and content written
 * by members pass through printable or oneLine first.
 */
#include "community/staff_commands.h"

#include <algorithm>

#include "community/repository.h"
#include "db/database.h"
#include "util/clock.h"
#include "util/text.h"

namespace velmoria::service::community {

const char* const kStaffUsage =
    "       velmoria-service staff grant EMAIL | revoke EMAIL | members\n"
    "       velmoria-service staff queue\n"
    "       velmoria-service staff show (--post N | --comment N | --feedback N)\n"
    "       velmoria-service staff approve|reject (--post N | --comment N) --as EMAIL\n"
    "       velmoria-service staff hide --post N --as EMAIL\n"
    "       velmoria-service staff feedback\n"
    "       velmoria-service staff answer --feedback N --content TEXT "
    "[--status processing|resolved|closed] --as EMAIL\n"
    "       velmoria-service staff moderation --comments review|open\n";

namespace {

// Keep this list in step with the branches of runStaffCommand: isStaffCommand answers from here,
// while the branches do the work.
constexpr const char* kCommands[] = {"grant", "revoke",   "members", "queue",  "show",
                                     "approve", "reject", "hide",    "feedback", "answer",
                                     "moderation"};
constexpr const char* kOptions[] = {"as", "post", "comment", "feedback", "status", "comments"};

// Member text shown on a staff member's terminal, their address among it (an
// address may hold 8-bit control characters): control characters (escape
// sequences among them) become blanks, so a post cannot drive the terminal.
std::string printable(const std::string& text, bool keepLineBreaks) {
  // Works on bytes, not characters. The cast to unsigned matters where char is signed: a UTF-8
  // byte such as 0xE4 would be negative, pass the `< 0x20` test and be blanked.
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n' && keepLineBreaks) {
      out.push_back('\n');
    } else if (c < 0x20 || c == 0x7f) {
      // Tabs end up here too, and line breaks when keepLineBreaks is false, so a result without
      // breaks can serve as one field of a tab-separated line.
      out.push_back(' ');
    } else if (c == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      // C1 controls are two bytes in UTF-8, C2 80 to C2 9F. The pair C2 85 becomes one blank and
      // the extra ++i skips its second byte; C2 A0, a no-break space, lies past the range and is
      // kept.
      out.push_back(' ');  // a C1 control character
      ++i;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

// Shortens text for list lines. `max` counts characters, not bytes, and the ellipsis comes on top:
// 61 characters give the first 60 plus the ellipsis, while exactly 60 are returned whole.
std::string oneLine(const std::string& text, std::size_t max = 60) {
  std::string out = printable(text, false);
  if (util::utf8Length(out) <= max) return out;
  // Cut on a character boundary.
  std::size_t chars = 0, i = 0;
  while (i < out.size() && chars < max) {
    ++i;
    // Bytes of the form 10xxxxxx continue a character. For C3 A9 the outer step passes C3 and this
    // loop passes A9, so the pair counts once and is never split.
    while (i < out.size() && (static_cast<unsigned char>(out[i]) & 0xC0) == 0x80)
      ++i;
    ++chars;
  }
  return out.substr(0, i) + "…";
}

// Reads an option as an id of 1 or more; a missing option and a bad value both give false. `id`
// may be overwritten even then, so use it only after true.
bool positiveId(const std::map<std::string, std::string>& options, const std::string& name,
                std::int64_t& id) {
  auto it = options.find(name);
  if (it == options.end()) return false;
  try {
    std::size_t used = 0;
    id = std::stoll(it->second, &used);
    // stoll stops at the first character that is not a digit, so the whole value must have been
    // used: "12x" parses as 12 with used = 2 of 3 and is refused. Text without a number and
    // numbers too large for 64 bits throw, and end in the catch below.
    return used == it->second.size() && id > 0;
  } catch (const std::exception&) {
    return false;
  }
}

// The staff member a command acts as: --as names an account holding the role.
bool actingStaff(CommunityRepository& repo, const std::map<std::string, std::string>& options,
                 std::int64_t& staffId, std::ostream& err) {
  auto it = options.find("as");
  if (it == options.end()) {
    err << "velmoria-service staff: --as EMAIL of a staff member is needed\n";
    return false;
  }
  auto id = repo.userIdByEmail(it->second);
  // An unknown address and an account without the role get the same answer. The order matters, as
  // `*id` may be read only once `id` is known to hold a value.
  if (!id || !repo.isStaff(*id)) {
    err << "velmoria-service staff: " << it->second << " is not staff (see staff grant)\n";
    return false;
  }
  staffId = *id;
  return true;
}

// Approves, rejects or hides one item. When both options hold valid ids the post wins and the
// comment is left alone.
int review(CommunityRepository& repo, const std::string& command,
           const std::map<std::string, std::string>& options, std::ostream& out,
           std::ostream& err) {
  std::int64_t staffId = 0, id = 0;
  bool post = positiveId(options, "post", id);
  bool comment = !post && positiveId(options, "comment", id);
  if (!post && !comment) {
    err << "velmoria-service staff: " << command << " needs --post N or --comment N\n";
    return 2;
  }
  if (command == "hide" && !post) {
    err << "velmoria-service staff: hide takes --post N\n";
    return 2;
  }
  // The role is checked for comments as well, although setCommentStatus below does not receive the
  // staff id.
  if (!actingStaff(repo, options, staffId, err)) return 1;
  // The last case stands for hide, since runStaffCommand calls this with just three commands. Hide
  // without a post has already returned, so "hidden" is never set on a comment.
  const std::string status = command == "approve" ? "published"
                             : command == "reject" ? "rejected"
                                                   : "hidden";
  auto now = util::nowMs();
  if (post) {
    if (!repo.setPostStatus(id, status, staffId, now)) {
      err << "velmoria-service staff: no post " << id << "\n";
      return 1;
    }
    out << "post " << id << " " << status << "\n";
  } else {
    if (!repo.setCommentStatus(id, status, now)) {
      err << "velmoria-service staff: no comment " << id << "\n";
      return 1;
    }
    out << "comment " << id << " " << status << "\n";
  }
  return 0;
}

// Prints one item in full, trying post, comment and feedback in that order; the first valid id
// decides. The any... lookups are followed by no check of status, which is printed instead.
int show(CommunityRepository& repo, const std::map<std::string, std::string>& options,
         std::ostream& out, std::ostream& err) {
  std::int64_t id = 0;
  if (positiveId(options, "post", id)) {
    auto p = repo.anyPost(id);
    if (!p) {
      err << "velmoria-service staff: no post " << id << "\n";
      return 1;
    }
    out << "post " << p->id << " (" << p->kind << ", " << p->status << ") by "
        << oneLine(p->author.name) << " at " << util::isoUtc(p->createdAtMs) << ", "
        << p->assetIds.size() << " pictures, public consent " << (p->publicConsent ? "yes" : "no")
        << "\n"
        << printable(p->content, true) << "\n";
    return 0;
  }
  if (positiveId(options, "comment", id)) {
    auto c = repo.anyComment(id);
    if (!c) {
      err << "velmoria-service staff: no comment " << id << "\n";
      return 1;
    }
    out << "comment " << c->id << " on post " << c->postId << " (" << c->status << ") by "
        << oneLine(c->author.name) << " at " << util::isoUtc(c->createdAtMs) << "\n"
        << printable(c->content, true) << "\n";
    return 0;
  }
  if (positiveId(options, "feedback", id)) {
    auto f = repo.anyFeedback(id);
    if (!f) {
      err << "velmoria-service staff: no feedback " << id << "\n";
      return 1;
    }
    out << "feedback " << f->id << " (" << f->status << ") from "
        << printable(f->authorEmail, false) << " at " << util::isoUtc(f->createdAtMs) << "\n"
        << printable(f->content, true) << "\n";
    // The whole thread, oldest first.
    std::vector<ThreadMessage> all;
    for (int page = 1;; ++page) {
      // Declared inside the loop so each page starts with no successor; a value left from the page
      // before could keep the loop running.
      std::optional<int> next;
      auto part = repo.thread(id, page, &next);
      // Each further page goes in front of those already read. With pages {5,6}, {3,4} and {1,2}
      // the result runs from 1 to 6.
      all.insert(all.begin(), part.begin(), part.end());
      if (!next) break;
    }
    for (const auto& m : all) {
      out << "--- " << (m.authorRole == "admin" ? "staff" : "member") << " at "
          << util::isoUtc(m.createdAtMs) << "\n"
          << printable(m.content, true) << "\n";
    }
    return 0;
  }
  err << "velmoria-service staff: show needs --post N, --comment N or --feedback N\n";
  return 2;
}

int answer(CommunityRepository& repo, const std::map<std::string, std::string>& options,
           std::ostream& out, std::ostream& err) {
  std::int64_t id = 0, staffId = 0;
  if (!positiveId(options, "feedback", id)) {
    err << "velmoria-service staff: answer needs --feedback N\n";
    return 2;
  }
  auto it = options.find("content");
  std::string content = it == options.end() ? "" : it->second;
  // Validity comes before the length check, which counts UTF-8 characters. Trimming follows, so
  // content made of blanks alone counts as empty, just like a missing --content.
  if (!util::isValidUtf8(content)) {
    err << "velmoria-service staff: --content is not valid UTF-8\n";
    return 2;
  }
  content = std::string(util::trim(content));
  if (content.empty() || util::utf8Length(content) > kThreadMessageMaxChars) {
    err << "velmoria-service staff: --content needs 1 to " << kThreadMessageMaxChars
        << " characters\n";
    return 2;
  }
  // Without --status an answer moves the feedback to "processing", whatever its status was before.
  std::string status = options.count("status") ? options.at("status") : "processing";
  if (status != "processing" && status != "resolved" && status != "closed" &&
      status != "pending") {
    err << "velmoria-service staff: --status is pending, processing, resolved or closed\n";
    return 2;
  }
  if (!actingStaff(repo, options, staffId, err)) return 1;
  // Read before the writes below: it proves the feedback exists, and noticeFeedbackReply gets the
  // record as it stood before this answer.
  auto feedback = repo.anyFeedback(id);
  if (!feedback) {
    err << "velmoria-service staff: no feedback " << id << "\n";
    return 1;
  }
  auto now = util::nowMs();
  // The message, the new status and the notice share one time and the caller's transaction. If one
  // of them throws, none of the three remains.
  repo.addThreadMessage(id, "admin", staffId, content, now);
  repo.setFeedbackStatus(id, status, now);
  repo.noticeFeedbackReply(*feedback, content, now);
  out << "answered feedback " << id << " (" << status << ")\n";
  return 0;
}

}  // namespace

bool isStaffCommand(const std::string& command) {
  // Compares text, not pointers, because `command` is a std::string.
  return std::find(std::begin(kCommands), std::end(kCommands), command) != std::end(kCommands);
}

bool isStaffOption(const std::string& name) {
  return std::find(std::begin(kOptions), std::end(kOptions), name) != std::end(kOptions);
}

int runStaffCommand(db::Connection& conn, const std::string& command,
                    const std::map<std::string, std::string>& options,
                    const std::vector<std::string>& positional, std::ostream& out,
                    std::ostream& err) {
  CommunityRepository repo(conn);
  // Takes the write lock for every command, including those that just read. Each early return
  // below leaves without a commit, so the destructor rolls back.
  db::Transaction tx(conn);
  int status = 0;
  if (command == "grant" || command == "revoke") {
    if (positional.size() != 1) {
      err << "velmoria-service staff: " << command << " needs one e-mail address\n";
      return 2;
    }
    auto id = repo.userIdByEmail(positional[0]);
    if (!id) {
      err << "velmoria-service staff: no account " << positional[0] << "\n";
      return 1;
    }
    if (command == "grant") {
      repo.grantStaff(*id, util::nowMs());
      out << positional[0] << " is staff\n";
    } else if (repo.revokeStaff(*id)) {
      out << positional[0] << " is no longer staff\n";
    } else {
      // Revoking a role the account does not hold is reported as a failure, whereas grant prints
      // its success line without looking at a result.
      err << "velmoria-service staff: " << positional[0] << " was not staff\n";
      return 1;
    }
  } else if (!positional.empty()) {
    err << "velmoria-service staff: unexpected argument " << positional[0] << "\n";
    return 2;
  } else if (command == "members") {
    for (const auto& email : repo.staffEmails())
      out << printable(email, false) << "\n";
  } else if (command == "queue") {
    for (const auto& p : repo.postsWithStatus("pending")) {
      // Fields are separated by tabs; oneLine blanks tabs and breaks in the name and content, so
      // each post stays on one line with its columns intact.
      out << "post\t" << p.id << "\t" << p.kind << "\t" << util::isoUtc(p.createdAtMs) << "\t"
          << oneLine(p.author.name) << "\t" << p.assetIds.size() << " pictures\t" << oneLine(p.content)
          << "\n";
    }
    for (const auto& c : repo.commentsAwaitingReview()) {
      out << "comment\t" << c.id << "\tpost " << c.postId << "\t" << util::isoUtc(c.createdAtMs)
          << "\t" << oneLine(c.author.name) << "\t" << oneLine(c.content) << "\n";
    }
  } else if (command == "approve" || command == "reject" || command == "hide") {
    status = review(repo, command, options, out, err);
  } else if (command == "feedback") {
    for (const auto& f : repo.openFeedback()) {
      out << f.id << "\t" << f.status << "\t" << util::isoUtc(f.updatedAtMs) << "\t"
          << printable(f.authorEmail, false) << "\t" << oneLine(f.content) << "\n";
    }
  } else if (command == "show") {
    status = show(repo, options, out, err);
  } else if (command == "answer") {
    status = answer(repo, options, out, err);
  } else if (command == "moderation") {
    auto it = options.find("comments");
    // Checked against both words before writing, since the line below treats anything but "review"
    // as open and a typing error would switch review off.
    if (it == options.end() || (it->second != "review" && it->second != "open")) {
      err << "velmoria-service staff: moderation needs --comments review|open\n";
      return 2;
    }
    repo.setCommentsNeedReview(it->second == "review");
    out << "new comments " << (it->second == "review" ? "wait for review" : "show at once") << "\n";
  }
  // Helpers report failure by status rather than by exception, so this test is what keeps a failed
  // command from being committed.
  if (status == 0) tx.commit();
  return status;
}

}  // namespace velmoria::service::community
