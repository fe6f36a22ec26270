// The voice area: the account's vocabulary for dictation and the tidying of a
// dictated transcript for the imprint of a day.
#include <set>

#include "app/area.h"
#include "db/database.h"
#include "http/json.h"
#include "util/clock.h"
#include "voice/repository.h"
#include "voice/voice_advisor.h"

namespace velmoria::service::voice {

namespace {

// Text limits count code points, not bytes: a term of 40 Chinese characters takes 120 bytes in
// UTF-8 and still passes. kTermMax bounds aliases as well.
constexpr std::size_t kTermMax = 40;
constexpr std::size_t kAliasesMax = 5;
constexpr std::size_t kNoteMax = 120;
constexpr std::size_t kEntriesMax = 200;
constexpr std::size_t kTranscriptMax = 20000;

// The advisor is built on the first call and shared by later requests, which may run at the same
// time; the language makes that first construction happen once.
const VoiceAdvisor& advisor() {
  static const auto local = makeLocalVoiceAdvisor();
  return *local;
}

std::size_t codePointCount(const std::string& text) {
  std::size_t n = 0;
  for (unsigned char c : text)
    n += (c & 0xC0) != 0x80;
  return n;
}

std::string trimmed(const std::string& text) {
  static const char* blank = " \t\r\n";
  auto first = text.find_first_not_of(blank);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

http::Json vocabularyJson(VocabularyRepository& repo) {
  auto entries = http::Json::array();
  for (const auto& e : repo.entries()) {
    // Parsing without exceptions turns unreadable stored text into a value that is not an array,
    // so one bad row shows an empty alias list instead of failing the whole reply.
    auto aliases = http::Json::parse(e.aliasesJson, nullptr, false);
    entries.push_back({{"id", std::to_string(e.id)},
                       {"term", e.term},
                       {"aliases", aliases.is_array() ? aliases : http::Json::array()},
                       {"note", e.note}});
  }
  return {{"revision", repo.revision()}, {"entries", entries}};
}

// A write names the account it was meant for and the revision it saw: a
// window of another account or one that missed a change is refused.
void checkWriter(const http::Json& body, const http::Request& req, VocabularyRepository& repo) {
  // The account is optional and may come as text or as an integer. Any other type becomes "?",
  // which matches no decimal id and is therefore refused.
  if (body.contains("accountId") && !body["accountId"].is_null()) {
    const auto& account = body["accountId"];
    auto named = account.is_string() ? account.get<std::string>()
                 : account.is_number_integer() ? std::to_string(account.get<std::int64_t>())
                                               : std::string("?");
    if (named != std::to_string(req.userId))
      http::refuse(409, "账号已切换，请重新打开词汇库", "VOCABULARY_ACCOUNT_MISMATCH");
  }
  // The revision must match exactly. changeVocabulary calls this inside its transaction, before
  // the change is made.
  if (http::requireInt(body, "revision") != repo.revision())
    http::refuse(409, "词汇库已在其他地方更新，请重新读取", "VOCABULARY_CONFLICT");
}

VocabularyEntry entryOf(const http::Json& body) {
  VocabularyEntry e;
  e.term = trimmed(http::requireString(body, "term"));
  if (e.term.empty()) http::refuse(400, "请填写正确词语", "TERM_REQUIRED");
  if (codePointCount(e.term) > kTermMax) http::refuse(400, "词语太长", "TERM_TOO_LONG");
  auto aliases = http::Json::array();
  std::set<std::string> seen;
  if (const auto* list = http::optionalArray(body, "aliases")) {
    for (const auto& item : *list) {
      if (!item.is_string()) http::refuse(400, "字段 aliases 应为文本列表", "INVALID_FIELD");
      auto alias = trimmed(item.get<std::string>());
      // Blank aliases, copies of the term and repeats are dropped silently. For the term "Anna",
      // the list "Ana", " Ana ", "Anna", "" leaves just "Ana".
      if (alias.empty() || alias == e.term || !seen.insert(alias).second) continue;
      if (codePointCount(alias) > kTermMax) http::refuse(400, "误识别写法太长", "ALIAS_TOO_LONG");
      aliases.push_back(alias);
    }
  }
  // Counted after the dropping above, so six aliases with one repeat among them still pass.
  if (aliases.size() > kAliasesMax) http::refuse(400, "最多填写5个常见误识别写法。", "TOO_MANY_ALIASES");
  e.aliasesJson = http::dump(aliases);
  e.note = trimmed(http::optionalString(body, "note").value_or(""));
  if (codePointCount(e.note) > kNoteMax) http::refuse(400, "说明太长", "NOTE_TOO_LONG");
  return e;
}

std::int64_t entryIdParam(const http::Request& req) {
  const auto& text = req.param("id");
  // Eighteen digits stay below the 19-digit maximum of a 64-bit integer, so stoll cannot overflow.
  // A malformed id gets the same 404 as an unknown one.
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
    http::refuse(404, "词语不存在", "TERM_NOT_FOUND");
  return std::stoll(text);
}

// Runs the steps shared by the three writes: check the writer, apply the change, raise the
// revision, commit. A refusal from the check or from the change leaves before the revision is
// raised and before the commit.
template <class Change>
http::Response changeVocabulary(const app::Context& ctx, const http::Request& req,
                                Change&& change) {
  auto body = http::parseObject(req);
  auto conn = ctx.db.connection();
  db::Transaction tx(*conn);
  VocabularyRepository repo(*conn, req.userId);
  checkWriter(body, req, repo);
  change(repo, body);
  repo.raiseRevision();
  // Built before the commit, so the reply shows the entries and the revision of this very write,
  // ready for the client's next one.
  auto reply = vocabularyJson(repo);
  tx.commit();
  return http::ok(reply);
}

http::Response readVocabulary(const app::Context& ctx, const http::Request& req) {
  auto conn = ctx.db.connection();
  VocabularyRepository repo(*conn, req.userId);
  return http::ok(vocabularyJson(repo));
}

http::Response addTerm(const app::Context& ctx, const http::Request& req) {
  return changeVocabulary(ctx, req, [](VocabularyRepository& repo, const http::Json& body) {
    auto e = entryOf(body);
    // Looking first gives the client a clear 409 where the unique index would otherwise make the
    // insert fail.
    if (repo.entryWithTerm(e.term)) http::refuse(409, "这个词已经在词汇库里了", "TERM_EXISTS");
    if (repo.entries().size() >= kEntriesMax)
      http::refuse(400, "词汇库最多保存200个词", "VOCABULARY_FULL");
    repo.add(e, util::nowMs());
  });
}

http::Response changeTerm(const app::Context& ctx, const http::Request& req) {
  auto id = entryIdParam(req);
  return changeVocabulary(ctx, req, [id](VocabularyRepository& repo, const http::Json& body) {
    // Needed because updating a missing row is silent and the revision would still rise.
    if (!repo.entry(id)) http::refuse(404, "词语不存在", "TERM_NOT_FOUND");
    auto e = entryOf(body);
    e.id = id;
    auto same = repo.entryWithTerm(e.term);
    // Finding the entry itself is no clash, so a change of the note alone can keep its term.
    if (same && same->id != id) http::refuse(409, "这个词已经在词汇库里了", "TERM_EXISTS");
    repo.update(e, util::nowMs());
  });
}

http::Response removeTerm(const app::Context& ctx, const http::Request& req) {
  auto id = entryIdParam(req);
  return changeVocabulary(ctx, req, [id](VocabularyRepository& repo, const http::Json&) {
    if (!repo.entry(id)) http::refuse(404, "词语不存在", "TERM_NOT_FOUND");
    repo.remove(id);
  });
}

http::Response tidyDictation(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto text = trimmed(http::requireString(body, "voiceText"));
  if (text.empty()) http::refuse(400, "语音内容不能为空", "EMPTY_TEXT");
  if (codePointCount(text) > kTranscriptMax) http::refuse(400, "语音内容太长", "TEXT_TOO_LONG");
  std::vector<VocabularyWord> words;
  {
    auto conn = ctx.db.connection();
    for (const auto& e : VocabularyRepository(*conn, req.userId).entries()) {
      VocabularyWord w{e.term, {}};
      auto aliases = http::Json::parse(e.aliasesJson, nullptr, false);
      if (aliases.is_array()) {
        for (const auto& a : aliases)
          if (a.is_string()) w.aliases.push_back(a);
      }
      words.push_back(std::move(w));
    }
  }
  auto tidied = advisor().tidyDictation(text, words);
  return http::ok({{"text", tidied.text}, {"terms", tidied.terms}});
}

}  // namespace

void registerArea(app::Area& area) {
  area.addMigrations("voice", migrations());
  const auto& ctx = area.context;
  auto& r = area.routes;
  // ctx is a reference to area.context, so the handlers refer to that object and not to a local of
  // this function; it must outlive the routes.
  auto bind = [&ctx](http::Response (*handler)(const app::Context&, const http::Request&)) {
    return [&ctx, handler](const http::Request& req) { return handler(ctx, req); };
  };
  r.get("/users/voice-vocabulary", {}, bind(readVocabulary));
  r.post("/users/voice-vocabulary", {}, bind(addTerm));
  r.put("/users/voice-vocabulary/:id", {}, bind(changeTerm));
  r.del("/users/voice-vocabulary/:id", {}, bind(removeTerm));
  // Room for the longest transcript even when each of its 20000 code points is escaped as a
  // 12-byte surrogate pair: 240,000 bytes against 262,144.
  r.post("/ai/imprint-dictation", {.maxBody = 256 * 1024}, bind(tidyDictation));
}

}  // namespace velmoria::service::voice
