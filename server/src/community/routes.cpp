// The community area: posts with pictures, likes and comments, private
// feedback with its thread, and each member's notices. Members see what staff
// published plus their own items; everything else is answered like a missing
// id. Staff review, answers and the staff role are commands of the service
// (community/staff_commands.cpp), never routes.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/area.h"
#include "community/repository.h"
#include "db/database.h"
#include "http/envelope.h"
#include "http/json.h"
#include "shared/upload_store.h"
#include "util/clock.h"
#include "util/text.h"

namespace velmoria::service::community {

namespace {

using http::Json;

// The same answer serves a malformed, an absent and an invisible id, so it does not reveal that a
// hidden post exists.
constexpr const char* kPostMissing = "内容不存在或暂不可见";
constexpr const char* kFeedbackMissing = "反馈不存在";

// A positive decimal id; anything else reads as a missing item.
std::int64_t idOf(const std::string& text, const char* missing) {
  // Eighteen digits stay below the int64 maximum, so the loop cannot overflow. Refusing a leading
  // zero rules out 0 itself and gives each id a single spelling: "42" is read as 4, then 42, while
  // "042" is refused. The code after a refusal relies on http::refuse not returning.
  if (text.empty() || text.size() > 18 || text.front() == '0') http::refuse(404, missing, "NOT_FOUND");
  std::int64_t id = 0;
  for (char c : text) {
    if (c < '0' || c > '9') http::refuse(404, missing, "NOT_FOUND");
    id = id * 10 + (c - '0');
  }
  return id;
}

// An absent or empty parameter means the first page; malformed text is refused rather than
// replaced by a default.
int pageOf(const http::Request& req) {
  auto text = req.queryValue("page");
  if (!text || text->empty()) return 1;
  // Six digits keep the number at 999999 or less, well inside an int.
  if (text->size() > 6) http::refuse(400, "页码无效", "INVALID_PAGE");
  int page = 0;
  for (char c : *text) {
    if (c < '0' || c > '9') http::refuse(400, "页码无效", "INVALID_PAGE");
    page = page * 10 + (c - '0');
  }
  // The loop lets through digits alone, so what is caught here is zero in its spellings, such as
  // "0" or "000". Leading zeros are otherwise accepted: "002" is page 2.
  if (page < 1) http::refuse(400, "页码无效", "INVALID_PAGE");
  return page;
}

// Typed text, trimmed; the caller refuses it when it is longer than its limit. A NUL is
// refused with broken UTF-8: PostgreSQL's text cannot hold it, so the stores would disagree.
std::string trimmedText(const std::string& raw) {
  // The check runs on the raw text, so a forbidden byte at either end is refused and not silently
  // trimmed away.
  if (!util::isValidUtf8(raw) || raw.find('\0') != std::string::npos)
    http::refuse(400, "文字含有无法保存的字符", "COMMUNITY_TEXT_INVALID");
  return std::string(util::trim(raw));
}

// Measured with utf8Length, not size(): a Chinese character takes three bytes in UTF-8, so a byte
// count would refuse text well within its limit. A text of exactly max characters passes.
bool longerThan(const std::string& text, std::size_t max) { return util::utf8Length(text) > max; }

// Adds the author's fields to `out` in place; the returned value is a copy, which postJson does
// not need. A missing level becomes null, so it stays distinct from level 0.
Json authorJson(const Post& p, Json& out) {
  out["authorName"] = p.author.name;
  out["authorAvatar"] = p.author.avatar;
  out["authorLevel"] = p.author.level ? Json(*p.author.level) : Json();
  return out;
}

Json postJson(const Post& p) {
  Json assets = Json::array();
  for (const auto& id : p.assetIds)
    assets.push_back({{"id", id}});
  Json out = {{"id", p.id},
              {"revision", p.revision},
              {"kind", p.kind},
              {"content", p.content},
              {"assets", assets},
              {"createdAt", util::isoUtc(p.createdAtMs)},
              {"mine", p.mine},
              {"liked", p.liked},
              {"likeCount", p.likeCount},
              {"commentCount", p.commentCount},
              {"publicConsent", p.publicConsent}};
  authorJson(p, out);
  // Review states other than published are only the author's business.
  out["status"] = p.mine ? p.status : std::string("published");
  return out;
}

// replyToName depends on replyToId, so a comment that answers nobody has null for both. As with
// posts, the real status goes to the author alone and other readers are told "published".
Json commentJson(const Comment& c) {
  return {{"id", c.id},
          {"postId", c.postId},
          {"content", c.content},
          {"authorName", c.author.name},
          {"authorAvatar", c.author.avatar},
          {"authorLevel", c.author.level ? Json(*c.author.level) : Json()},
          {"createdAt", util::isoUtc(c.createdAtMs)},
          {"replyToId", c.replyToId ? Json(*c.replyToId) : Json()},
          {"replyToName", c.replyToId ? Json(c.replyToName) : Json()},
          {"status", c.mine ? c.status : std::string("published")},
          {"mine", c.mine}};
}

// Feedback holds no pictures, so images is an empty list. authorEmail is left out, being meant for
// staff listings.
Json feedbackJson(const Feedback& f) {
  return {{"id", f.id},
          {"content", f.content},
          {"createdAt", util::isoUtc(f.createdAtMs)},
          {"updatedAt", util::isoUtc(f.updatedAtMs)},
          {"status", f.status},
          {"images", Json::array()}};
}

// Null tells the client that there is no further page.
Json pageJson(const std::optional<int>& next) { return next ? Json(*next) : Json(); }

// isStaff is information for the client: no handler here grants anything because of it.
http::Response access(const app::Context& ctx, const http::Request& req) {
  auto conn = ctx.db.connection();
  bool staff = CommunityRepository(*conn).isStaff(req.userId);
  return http::ok({{"canAccess", true}, {"isStaff", staff}});
}

http::Response listPosts(const app::Context& ctx, const http::Request& req) {
  auto scope = req.queryValue("scope").value_or("public");
  // Read before a connection is taken, so a bad page number costs no database work.
  int page = pageOf(req);
  auto conn = ctx.db.connection();
  CommunityRepository repo(*conn);
  PostPage result;
  if (scope == "mine") {
    // postsOf takes no kind, so a kind parameter is ignored in this scope, even an invalid one.
    result = repo.postsOf(req.userId, page);
  } else if (scope == "public") {
    auto kind = req.queryValue("kind").value_or("discussion");
    if (kind != "discussion" && kind != "suggestion") http::refuse(400, "内容类型无效", "INVALID_POST_KIND");
    // Members only ever see published posts, whatever status they ask for.
    result = repo.publicPosts(req.userId, kind, page);
  } else {
    http::refuse(400, "列表范围无效", "INVALID_SCOPE");
  }
  Json posts = Json::array();
  for (const auto& p : result.posts)
    posts.push_back(postJson(p));
  return http::ok({{"posts", posts}, {"nextPage", pageJson(result.nextPage)}});
}

http::Response onePost(const app::Context& ctx, const http::Request& req) {
  auto id = idOf(req.param("id"), kPostMissing);
  auto conn = ctx.db.connection();
  auto post = CommunityRepository(*conn).visiblePost(req.userId, id);
  if (!post) http::refuse(404, kPostMissing, "NOT_FOUND");
  return http::ok(postJson(*post));
}

// A post the caller may act on: visible to them and published.
Post publishedPost(CommunityRepository& repo, const http::Request& req) {
  auto id = idOf(req.param("id"), kPostMissing);
  auto post = repo.visiblePost(req.userId, id);
  if (!post) http::refuse(404, kPostMissing, "NOT_FOUND");
  // visiblePost returns published posts and the reader's own, so whoever gets here with an
  // unpublished post is its author. A 409 with the reason therefore tells nothing to other
  // members.
  if (post->status != "published") http::refuse(409, "内容审核通过后才能互动", "NOT_PUBLISHED");
  return *post;
}

http::Response like(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto liked = http::optionalBool(body, "liked");
  // The body names the wanted state and is not a toggle, so a repeated request asks for the same
  // result. Without a value there is no state to set, hence the refusal.
  if (!liked) http::refuse(400, "liked 必须是 true 或 false", "INVALID_FIELD");
  auto conn = ctx.db.connection();
  // The visibility check, the change and the read-back share one transaction; a refusal on the way
  // leaves without a commit.
  db::Transaction tx(*conn);
  CommunityRepository repo(*conn);
  auto post = publishedPost(repo, req);
  repo.setLike(req.userId, post.id, *liked, util::nowMs());
  // Read again because `post` still holds the like state and count from before the change.
  auto after = repo.visiblePost(req.userId, post.id);
  tx.commit();
  return http::ok({{"liked", after->liked}, {"likeCount", after->likeCount}});
}

http::Response listComments(const app::Context& ctx, const http::Request& req) {
  int page = pageOf(req);
  auto conn = ctx.db.connection();
  CommunityRepository repo(*conn);
  auto id = idOf(req.param("id"), kPostMissing);
  // comments() is not asked to judge the post, so its visibility is settled first. visiblePost is
  // used instead of publishedPost so that authors can open the comments of their own post while it
  // is unpublished.
  auto post = repo.visiblePost(req.userId, id);
  if (!post) http::refuse(404, kPostMissing, "NOT_FOUND");
  std::optional<int> next;
  Json comments = Json::array();
  for (const auto& c : repo.comments(req.userId, id, page, &next))
    comments.push_back(commentJson(c));
  // commentCount comes from the post and is not the number of comments on this page.
  return http::ok(
      {{"comments", comments}, {"nextPage", pageJson(next)}, {"commentCount", post->commentCount}});
}

http::Response writeComment(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto content = trimmedText(http::requireString(body, "content"));
  if (content.empty()) http::refuse(400, "请输入内容", "COMMUNITY_TEXT_REQUIRED");
  if (longerThan(content, kCommentMaxChars)) http::refuse(400, "评论不能超过1000字", "COMMENT_TOO_LONG");
  auto replyTo = http::optionalInt(body, "replyToId");
  auto now = util::nowMs();
  auto conn = ctx.db.connection();
  db::Transaction tx(*conn);
  CommunityRepository repo(*conn);
  auto post = publishedPost(repo, req);
  if (replyTo) {
    // visibleComment also returns the reader's own comments awaiting review, so the status is
    // checked separately. The post must match too: under post 9, a replyToId that belongs to post
    // 7 gets the same 404 as an unknown one.
    auto target = repo.visibleComment(req.userId, *replyTo);
    if (!target || target->postId != post.id || target->status != "published")
      http::refuse(404, "回复的评论不存在", "NOT_FOUND");
  }
  // The review setting decides both the stored state of the comment and whether notices go out, so
  // it is read once and kept.
  bool published = !repo.commentsNeedReview();
  auto id = repo.addComment(req.userId, post.id, content, replyTo, published, now);
  auto comment = repo.visibleComment(req.userId, id);
  // A comment awaiting review sends no notice, which would point others to text they cannot see
  // yet. The notices are written before the commit, so they are stored together with the comment
  // or not at all.
  if (published) repo.noticeComment(*comment, now);
  tx.commit();
  return http::ok(commentJson(*comment));
}

// Works in two passes: the first checks the whole request, the second stores the pictures. One bad
// picture therefore refuses the upload before anything is written.
http::Response uploadImages(const app::Context& ctx, const http::Request& req) {
  // The pointers refer to entries of req.files, which must stay unchanged until the second pass is
  // done.
  std::vector<std::pair<const http::UploadedFile*, shared::ImageKind>> images;
  for (const auto& f : req.files) {
    if (f.field != "images") continue;
    // Tested before adding, so the sixth picture is refused. Files under other field names were
    // skipped above and do not count.
    if (images.size() >= kPicturesPerPost) http::refuse(400, "最多选择5张图片。", "TOO_MANY_PICTURES");
    // The kind is taken from the file's leading bytes, not from its name. Gif is recognised but
    // not accepted.
    auto kind = shared::sniffImage(f.head);
    bool allowed = kind && *kind != shared::ImageKind::Gif;
    if (f.size == 0 || f.size > kPictureMaxBytes || !allowed)
      http::refuse(400, "仅支持 JPG、PNG、WebP，每张不超过5MB。", "UNSUPPORTED_PICTURE");
    images.emplace_back(&f, *kind);
  }
  if (images.empty()) http::refuse(400, "请选择要上传的图片", "PICTURE_REQUIRED");
  // Recorded as the member's uploads too, so that deleting the account removes the files.
  shared::UploadStore store(ctx.uploadsDir);
  std::vector<Asset> stored;
  // Rolling back the transaction does not undo files on disk, so their paths are collected for the
  // cleanup below.
  std::vector<std::string> written;
  try {
    auto conn = ctx.db.connection();
    db::Transaction tx(*conn);
    CommunityRepository repo(*conn);
    auto now = util::nowMs();
    for (const auto& [file, kind] : images) {
      // The member's file name is kept as a label if it is valid UTF-8 of at most 200 bytes;
      // otherwise "image" stands in. The stored name comes from the upload path instead.
      std::string original =
          util::isValidUtf8(file->filename) && file->filename.size() <= 200 ? file->filename : "image";
      auto upload = store.adopt(*conn, req.userId, "community", kind, file->spooled, original);
      // Noted right after adopt, before any other step can throw, so a failure later in this round
      // still removes this file.
      written.push_back(upload.path);
      auto name = shared::parseUploadPath(upload.path)->name;
      Asset a;
      // The image route accepts ids of exactly 32 lowercase hexadecimal digits (see isAssetId), so
      // the generated name has to begin with them. A change to the naming must keep both in step.
      a.publicId = name.substr(0, 32);
      a.userId = req.userId;
      a.fileName = name;
      a.contentType = std::string(shared::contentTypeOf(name));
      repo.addAsset(a, now);
      stored.push_back(a);
    }
    // Committed inside the try, so that a failing commit removes the files as well.
    tx.commit();
  } catch (...) {
    // Covers the whole batch: if the third picture fails, the files of the first two go too, as
    // their rows were not committed. The error is then passed on unchanged.
    store.removeFiles(written);
    throw;
  }
  Json assets = Json::array();
  for (const auto& a : stored)
    assets.push_back({{"id", a.publicId}});
  return http::ok({{"assets", assets}});
}

// Uppercase digits are refused, and so is anything that could form a path, such as a dot or a
// slash.
bool isAssetId(const std::string& id) {
  if (id.size() != 32) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

http::Response image(const app::Context& ctx, const http::Request& req) {
  const auto& id = req.param("id");
  if (!isAssetId(id)) http::refuse(404, "图片不存在", "NOT_FOUND");
  // Declared outside the block so that the connection is released before the file is read from
  // disk.
  std::optional<Asset> asset;
  {
    auto conn = ctx.db.connection();
    CommunityRepository repo(*conn);
    asset = repo.asset(id);
    if (!asset || !repo.assetVisibleTo(*asset, req.userId)) http::refuse(404, "图片不存在", "NOT_FOUND");
  }
  auto path = shared::UploadStore(ctx.uploadsDir).fileOf("community", asset->fileName);
  if (!path) http::refuse(404, "图片不存在", "NOT_FOUND");
  std::ifstream in(*path, std::ios::binary);
  if (!in) http::refuse(404, "图片不存在", "NOT_FOUND");
  // The whole picture is held in memory; uploads are capped at kPictureMaxBytes, which bounds its
  // size.
  std::ostringstream content;
  content << in.rdbuf();
  http::Response res;
  res.contentType = asset->contentType;
  res.body = std::move(content).str();
  // A picture of a post under review must not linger in shared caches.
  res.setHeader("Cache-Control", "private, max-age=3600");
  return res;
}

http::Response createPost(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  // The text may be missing, because a post can consist of pictures alone; the test for an
  // entirely empty post follows once the pictures are known.
  auto content = trimmedText(http::optionalString(body, "content").value_or(""));
  if (longerThan(content, kPostMaxChars)) http::refuse(400, "内容不能超过2000字", "POST_TOO_LONG");
  auto kind = http::optionalString(body, "kind").value_or("discussion");
  if (kind != "discussion" && kind != "suggestion") http::refuse(400, "内容类型无效", "INVALID_POST_KIND");
  bool consent = http::optionalBool(body, "publicConsent").value_or(false);
  std::vector<std::string> assetIds;
  if (const auto* list = http::optionalArray(body, "assetIds")) {
    for (const auto& item : *list) {
      if (!item.is_string()) http::refuse(400, "assetIds 必须是图片编号的列表", "INVALID_FIELD");
      auto id = item.get<std::string>();
      // Repeated ids are dropped and the first order is kept: a, b, a becomes a, b and counts as
      // two pictures against the limit.
      if (std::find(assetIds.begin(), assetIds.end(), id) == assetIds.end()) assetIds.push_back(id);
    }
  }
  if (assetIds.size() > kPicturesPerPost) http::refuse(400, "最多选择5张图片。", "TOO_MANY_PICTURES");
  if (content.empty() && assetIds.empty()) http::refuse(400, "请输入内容或添加图片", "POST_EMPTY");
  // Consent left out of the body counts as false, so a suggestion needs an explicit true.
  // Discussions may omit it, and the value is stored for both kinds.
  if (kind == "suggestion" && !consent) http::refuse(400, "请确认此建议可以公开。", "CONSENT_REQUIRED");
  auto conn = ctx.db.connection();
  db::Transaction tx(*conn);
  CommunityRepository repo(*conn);
  auto id = repo.createPost(req.userId, kind, content, assetIds, consent, util::nowMs());
  // No id means that a picture was not an unattached one of this member. The refusal leaves the
  // transaction uncommitted.
  if (!id) http::refuse(400, "图片不存在或已被使用", "INVALID_ASSET");
  // Read as the author, who sees the post even while it awaits review.
  auto post = repo.visiblePost(req.userId, *id);
  tx.commit();
  return http::ok({{"post", postJson(*post)}});
}

http::Response messages(const app::Context& ctx, const http::Request& req) {
  auto conn = ctx.db.connection();
  auto list = CommunityRepository(*conn).notices(req.userId);
  Json out = Json::array();
  for (const auto& n : list) {
    // eventId and id carry the same notice number. Empty names and replies, and absent ids, are
    // sent as null.
    out.push_back({{"eventId", n.id},
                   {"id", n.id},
                   {"kind", "interaction"},
                   {"eventKind", n.eventKind},
                   {"actorName", n.actorName.empty() ? Json() : Json(n.actorName)},
                   {"postId", n.postId ? Json(*n.postId) : Json()},
                   {"feedbackId", n.feedbackId ? Json(*n.feedbackId) : Json()},
                   {"reply", n.reply.empty() ? Json() : Json(n.reply)},
                   {"updatedAt", util::isoUtc(n.createdAtMs)},
                   {"unread", n.unread}});
  }
  // The cursor is the id of the first notice in the list, sent as text, or null when there are no
  // notices.
  Json cursor = list.empty() ? Json() : Json(std::to_string(list.front().id));
  return http::ok({{"messages", out}, {"cursor", cursor}});
}

http::Response markRead(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  const auto* list = http::optionalArray(body, "ids");
  // A missing list is refused, but an empty one is valid and marks nothing.
  if (!list) http::refuse(400, "ids 必须是消息编号的列表", "INVALID_FIELD");
  if (list->size() > 200) http::refuse(400, "一次最多标记200条消息", "TOO_MANY_IDS");
  std::vector<std::int64_t> ids;
  for (const auto& item : *list) {
    // Accepts JSON integers alone; 3.5 and "3" are both refused, and one such item refuses the
    // whole request.
    if (!item.is_number_integer()) http::refuse(400, "ids 必须是消息编号的列表", "INVALID_FIELD");
    ids.push_back(item.get<std::int64_t>());
  }
  auto conn = ctx.db.connection();
  db::Transaction tx(*conn);
  // Ids of other members' notices change nothing.
  CommunityRepository(*conn).markNoticesRead(req.userId, ids, util::nowMs());
  tx.commit();
  // Counts the ids received, not the notices changed: sending 5 twice gives 2.
  return http::ok({{"marked", ids.size()}});
}

http::Response markAllRead(const app::Context& ctx, const http::Request& req) {
  auto conn = ctx.db.connection();
  db::Transaction tx(*conn);
  CommunityRepository(*conn).markAllNoticesRead(req.userId, util::nowMs());
  tx.commit();
  // A fresh clock reading made after the commit, so it can be slightly later than the time stored
  // with the notices.
  return http::ok({{"readAt", util::isoUtc(util::nowMs())}});
}

// Returns 0 for an absent or empty parameter, which activity() takes as "not asked".
std::int64_t afterId(const http::Request& req, const std::string& name) {
  auto text = req.queryValue(name);
  if (!text || text->empty()) return 0;
  try {
    std::size_t used = 0;
    auto v = std::stoll(*text, &used);
    // stoll stops at the first character it cannot use, so "12abc" yields 12 with two characters
    // used of five and is refused. Text without a number, or one too large, throws; those cases
    // and negative values end at the same refusal below.
    if (used == text->size() && v >= 0) return v;
  } catch (const std::exception&) {
  }
  http::refuse(400, name + " 无效", "INVALID_FIELD");
}

http::Response activity(const app::Context& ctx, const http::Request& req) {
  auto discussionAfter = afterId(req, "discussionAfter");
  auto suggestionAfter = afterId(req, "suggestionAfter");
  auto conn = ctx.db.connection();
  CommunityRepository repo(*conn);
  Json out = {{"unreadMessages", repo.unreadNotices(req.userId)}};
  // Without a positive id the field is left out, so a client that has no starting point gets no
  // count instead of a count of all posts.
  if (discussionAfter > 0) out["newDiscussions"] = repo.publicPostsAfter("discussion", discussionAfter);
  if (suggestionAfter > 0) out["newSuggestions"] = repo.publicPostsAfter("suggestion", suggestionAfter);
  return http::ok(out);
}

http::Response createFeedback(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto content = trimmedText(http::requireString(body, "content"));
  if (longerThan(content, kFeedbackMaxChars)) http::refuse(400, "反馈不能超过2000字", "FEEDBACK_TOO_LONG");
  // An empty text has length 0 and is caught here too, so it needs no check of its own.
  if (util::utf8Length(content) < kFeedbackMinChars)
    http::refuse(400, "反馈至少需要10个字", "FEEDBACK_TOO_SHORT");
  auto conn = ctx.db.connection();
  db::Transaction tx(*conn);
  CommunityRepository repo(*conn);
  auto id = repo.createFeedback(req.userId, content, util::nowMs());
  // Read back for the status and times that the stored row received.
  auto feedback = repo.feedbackFor(req.userId, id);
  tx.commit();
  return http::ok({{"feedback", feedbackJson(*feedback)}});
}

http::Response listFeedback(const app::Context& ctx, const http::Request& req) {
  int page = pageOf(req);
  int limit = kFeedbackPageMax;
  if (auto text = req.queryValue("limit"); text && !text->empty()) {
    try {
      std::size_t used = 0;
      limit = std::stoi(*text, &used);
      // "20x" parses as 20 with two characters used of three. Throwing here sends it to the same
      // refusal as text that stoi rejects.
      if (used != text->size()) throw std::invalid_argument("limit");
    } catch (const std::exception&) {
      http::refuse(400, "limit 无效", "INVALID_FIELD");
    }
    // Numbers outside the range are adjusted, not refused: 0 becomes 1 and 500 becomes 20. A
    // number too large for an int has already been refused above.
    limit = std::clamp(limit, 1, kFeedbackPageMax);
  }
  auto conn = ctx.db.connection();
  int totalPages = 0;
  Json list = Json::array();
  // feedbackOf runs once, before the first round, so totalPages is set by the time the answer is
  // built.
  for (const auto& f : CommunityRepository(*conn).feedbackOf(req.userId, page, limit, &totalPages))
    list.push_back(feedbackJson(f));
  return http::ok({{"feedbacks", list},
                   {"pagination", {{"page", page}, {"limit", limit}, {"totalPages", totalPages}}}});
}

// Shared by reading and writing. thread() is given no reader, so the caller must first have
// fetched the feedback through feedbackFor, which ties it to its owner.
http::Response threadOf(CommunityRepository& repo, const Feedback& feedback, int page) {
  std::optional<int> next;
  Json messages = Json::array();
  for (const auto& m : repo.thread(feedback.id, page, &next)) {
    messages.push_back({{"id", m.id},
                        {"authorRole", m.authorRole},
                        {"content", m.content},
                        {"createdAt", util::isoUtc(m.createdAtMs)}});
  }
  return http::ok(
      {{"feedback", feedbackJson(feedback)}, {"messages", messages}, {"nextPage", pageJson(next)}});
}

http::Response readThread(const app::Context& ctx, const http::Request& req) {
  auto id = idOf(req.param("id"), kFeedbackMissing);
  int page = pageOf(req);
  auto conn = ctx.db.connection();
  CommunityRepository repo(*conn);
  // Someone else's feedback is answered like a missing one.
  auto feedback = repo.feedbackFor(req.userId, id);
  if (!feedback) http::refuse(404, kFeedbackMissing, "NOT_FOUND");
  return threadOf(repo, *feedback, page);
}

http::Response writeThread(const app::Context& ctx, const http::Request& req) {
  auto id = idOf(req.param("id"), kFeedbackMissing);
  auto body = http::parseObject(req);
  auto content = trimmedText(http::requireString(body, "content"));
  if (content.empty()) http::refuse(400, "请输入内容", "COMMUNITY_TEXT_REQUIRED");
  if (longerThan(content, kThreadMessageMaxChars)) http::refuse(400, "回复不能超过1000字", "REPLY_TOO_LONG");
  auto conn = ctx.db.connection();
  db::Transaction tx(*conn);
  CommunityRepository repo(*conn);
  auto feedback = repo.feedbackFor(req.userId, id);
  if (!feedback) http::refuse(404, kFeedbackMissing, "NOT_FOUND");
  // Closed is the one status that stops replies; a resolved feedback still accepts them.
  if (feedback->status == "closed") http::refuse(409, "这条反馈已关闭", "FEEDBACK_CLOSED");
  // The role is fixed to "user" here and cannot be chosen by the request.
  repo.addThreadMessage(id, "user", req.userId, content, util::nowMs());
  // Fetched again so that the answer shows the feedback as it stands after the new message.
  feedback = repo.feedbackFor(req.userId, id);
  // Built before the commit, so the messages are read in the same transaction that added one. The
  // answer holds the first page, whichever page the member was reading.
  auto reply = threadOf(repo, *feedback, 1);
  tx.commit();
  return reply;
}

}  // namespace

void registerArea(app::Area& area) {
  area.addMigrations("community", migrations());
  const auto& ctx = area.context;
  auto& r = area.routes;
  // Adapts a handler to the one-argument form the routes take. The handler pointer is copied,
  // since the parameter is gone once bind returns, but ctx is held by reference, so the context
  // must outlive the routes.
  auto bind = [&ctx](http::Response (*handler)(const app::Context&, const http::Request&)) {
    return [&ctx, handler](const http::Request& req) { return handler(ctx, req); };
  };
  r.get("/community/access", {}, bind(access));
  r.get("/community/posts", {}, bind(listPosts));
  r.post("/community/posts", {}, bind(createPost));
  r.get("/community/posts/:id", {}, bind(onePost));
  r.put("/community/posts/:id/like", {}, bind(like));
  r.get("/community/posts/:id/comments", {}, bind(listComments));
  r.post("/community/posts/:id/comments", {}, bind(writeComment));
  // Room for five pictures of full size, 26214400 bytes, plus 262144 for the other parts of the
  // form. The limit per picture is checked in uploadImages.
  r.post("/community/images", {.maxBody = kPicturesPerPost * kPictureMaxBytes + 256 * 1024},
         bind(uploadImages));
  r.get("/community/images/:id", {}, bind(image));
  r.get("/community/messages", {}, bind(messages));
  r.post("/community/messages/read", {}, bind(markRead));
  r.post("/community/messages/read-all", {}, bind(markAllRead));
  r.get("/community/activity", {}, bind(activity));
  r.post("/feedback", {}, bind(createFeedback));
  r.get("/feedback", {}, bind(listFeedback));
  r.get("/feedback/:id/thread", {}, bind(readThread));
  r.post("/feedback/:id/thread", {}, bind(writeThread));
}

}  // namespace velmoria::service::community
