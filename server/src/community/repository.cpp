/*
 * Holds the community's posts, images, likes, comments, feedback threads and notices in SQL
 * tables, and decides in its queries who may see what. Posts start as pending and reach other
 * readers once their status is published; comments may be published at once or wait for review.
 * Lookups for a reader filter by status and ownership, while those named any or taking a status
 * are unfiltered and meant for staff work. Like and comment counts are copies kept on the post, so
 * writes must go through these methods. No method opens a transaction, so multi-step writes are
 * atomic only inside the caller's.
 */
#include "community/repository.h"

#include <algorithm>

#include "db/database.h"

namespace velmoria::service::community {

// Deleting a user removes their posts, comments, likes, feedback and notices, but only clears the
// references that name them as reviewer, message author or notice actor. An asset may exist with
// no post, which is its state between upload and createPost. The post and comment queries also
// read users, growth_badges and growth_state, which must exist before those queries are prepared.
std::vector<db::Migration> migrations() {
  return {{1, R"sql(
CREATE TABLE community_staff (
  user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  granted_at INTEGER NOT NULL
);
CREATE TABLE community_settings (
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE community_posts (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  content TEXT NOT NULL,
  public_consent INTEGER NOT NULL DEFAULT 0,
  status TEXT NOT NULL,
  revision INTEGER NOT NULL DEFAULT 1,
  like_count INTEGER NOT NULL DEFAULT 0,
  comment_count INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  reviewed_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  reviewed_at INTEGER
);
CREATE INDEX community_posts_public ON community_posts(status, kind, id);
CREATE INDEX community_posts_user ON community_posts(user_id, id);
CREATE TABLE community_assets (
  public_id TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  post_id INTEGER REFERENCES community_posts(id) ON DELETE CASCADE,
  sort_order INTEGER NOT NULL DEFAULT 0,
  file_name TEXT NOT NULL,
  content_type TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX community_assets_post ON community_assets(post_id, sort_order);
CREATE TABLE community_likes (
  post_id INTEGER NOT NULL REFERENCES community_posts(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (post_id, user_id)
);
CREATE TABLE community_comments (
  id INTEGER PRIMARY KEY,
  post_id INTEGER NOT NULL REFERENCES community_posts(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  reply_to_id INTEGER REFERENCES community_comments(id) ON DELETE SET NULL,
  content TEXT NOT NULL,
  status TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX community_comments_post ON community_comments(post_id, id);
CREATE TABLE community_feedback (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  content TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'pending',
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX community_feedback_user ON community_feedback(user_id, id);
CREATE TABLE community_feedback_messages (
  id INTEGER PRIMARY KEY,
  feedback_id INTEGER NOT NULL REFERENCES community_feedback(id) ON DELETE CASCADE,
  author_role TEXT NOT NULL,
  author_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  content TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX community_feedback_messages_thread ON community_feedback_messages(feedback_id, id);
CREATE TABLE community_notices (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  event_kind TEXT NOT NULL,
  actor_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  post_id INTEGER REFERENCES community_posts(id) ON DELETE CASCADE,
  comment_id INTEGER REFERENCES community_comments(id) ON DELETE CASCADE,
  feedback_id INTEGER REFERENCES community_feedback(id) ON DELETE CASCADE,
  reply TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL,
  read_at INTEGER
);
CREATE INDEX community_notices_user ON community_notices(user_id, id);
)sql"}};
}

namespace {

// Stands in for an empty nickname, so that a name shown to readers is never blank.
std::string displayName(const std::string& nickname) {
  return nickname.empty() ? std::string("用户") : nickname;
}

// Columns read by readPost, in order; ?1 is the reader.
constexpr const char* kPostColumns =
    "SELECT p.id, p.revision, p.kind, p.content, p.user_id, u.nickname, u.avatar, p.created_at, "
    "p.status, p.like_count, p.comment_count, p.public_consent, "
    "CASE WHEN EXISTS (SELECT 1 FROM community_likes l WHERE l.post_id = p.id AND l.user_id = ?1) "
    "THEN 1 ELSE 0 END, "
    "(SELECT MAX(b.level) FROM growth_badges b JOIN growth_state g ON g.user_id = b.user_id "
    "WHERE b.user_id = p.user_id AND g.enabled = 1) "
    "FROM community_posts p JOIN users u ON u.id = p.user_id ";

// Reads by position, so it must follow kPostColumns exactly. assetIds stays empty here; callers
// fill it with assetsOf after the rows are read. The level is absent when the author has growth
// turned off or holds no badge.
Post readPost(db::Statement& s, std::int64_t reader) {
  Post p;
  p.id = s.int64(0);
  p.revision = s.int64(1);
  p.kind = s.text(2);
  p.content = s.text(3);
  p.author.id = s.int64(4);
  p.author.name = displayName(s.text(5));
  p.author.avatar = s.text(6);
  p.createdAtMs = s.int64(7);
  p.status = s.text(8);
  p.likeCount = s.int64(9);
  p.commentCount = s.int64(10);
  p.publicConsent = s.int64(11) != 0;
  p.liked = s.int64(12) != 0;
  p.author.level = s.optionalInt64(13);
  p.mine = p.author.id == reader;
  return p;
}

// Takes no parameter of its own, unlike kPostColumns, so callers are free to number theirs. The
// left joins keep comments that reply to nothing.
constexpr const char* kCommentColumns =
    "SELECT c.id, c.post_id, c.content, c.user_id, u.nickname, u.avatar, c.created_at, "
    "c.reply_to_id, ru.nickname, c.status, "
    "(SELECT MAX(b.level) FROM growth_badges b JOIN growth_state g ON g.user_id = b.user_id "
    "WHERE b.user_id = c.user_id AND g.enabled = 1) "
    "FROM community_comments c JOIN users u ON u.id = c.user_id "
    "LEFT JOIN community_comments r ON r.id = c.reply_to_id "
    "LEFT JOIN users ru ON ru.id = r.user_id ";

Comment readComment(db::Statement& s, std::int64_t reader) {
  Comment c;
  c.id = s.int64(0);
  c.postId = s.int64(1);
  c.content = s.text(2);
  c.author.id = s.int64(3);
  c.author.name = displayName(s.text(4));
  c.author.avatar = s.text(5);
  c.createdAtMs = s.int64(6);
  c.replyToId = s.optionalInt64(7);
  if (c.replyToId) c.replyToName = displayName(s.isNull(8) ? std::string() : s.text(8));
  c.status = s.text(9);
  c.author.level = s.optionalInt64(10);
  c.mine = c.author.id == reader;
  return c;
}

constexpr const char* kFeedbackColumns =
    "SELECT f.id, f.user_id, f.content, f.status, f.created_at, f.updated_at, u.email "
    "FROM community_feedback f JOIN users u ON u.id = f.user_id ";

// The position of each value follows kFeedbackColumns. The author's email is part of every result,
// including those read for the user.
Feedback readFeedback(db::Statement& s) {
  Feedback f;
  f.id = s.int64(0);
  f.userId = s.int64(1);
  f.content = s.text(2);
  f.status = s.text(3);
  f.createdAtMs = s.int64(4);
  f.updatedAtMs = s.int64(5);
  f.authorEmail = s.text(6);
  return f;
}

}  // namespace

// Both sides are lowered, so the case typed does not matter. Returns nothing when no account has
// the address.
std::optional<std::int64_t> CommunityRepository::userIdByEmail(const std::string& email) {
  auto s = conn_.prepare("SELECT id FROM users WHERE lower(email) = lower(?)");
  s.bindAll(email);
  if (!s.step()) return std::nullopt;
  auto id = s.int64(0);
  s.run();
  return id;
}

// Being staff is nothing more than having a row in community_staff; there are no levels or expiry.
bool CommunityRepository::isStaff(std::int64_t userId) {
  auto s = conn_.prepare("SELECT 1 FROM community_staff WHERE user_id = ?");
  s.bindAll(userId);
  bool found = s.step();
  s.run();
  return found;
}

// Granting again changes nothing, and the time of the first grant is kept.
void CommunityRepository::grantStaff(std::int64_t userId, std::int64_t nowMs) {
  conn_.prepare(
           "INSERT INTO community_staff (user_id, granted_at) VALUES (?, ?) "
           "ON CONFLICT (user_id) DO NOTHING")
      .bindAll(userId, nowMs)
      .run();
}

bool CommunityRepository::revokeStaff(std::int64_t userId) {
  conn_.prepare("DELETE FROM community_staff WHERE user_id = ?").bindAll(userId).run();
  // False when the user was not staff, since the delete then touched no row.
  return conn_.changes() > 0;
}

std::vector<std::string> CommunityRepository::staffEmails() {
  auto s = conn_.prepare(
      "SELECT u.email FROM community_staff st JOIN users u ON u.id = st.user_id ORDER BY u.email");
  std::vector<std::string> out;
  while (s.step())
    out.push_back(s.text(0));
  return out;
}

bool CommunityRepository::commentsNeedReview() {
  auto s = conn_.prepare("SELECT value FROM community_settings WHERE name = 'comment_review'");
  // With no stored setting, or a value other than "on", comments need no review.
  bool review = s.step() && s.text(0) == "on";
  s.run();
  return review;
}

void CommunityRepository::setCommentsNeedReview(bool review) {
  conn_.prepare(
           "INSERT INTO community_settings (name, value) VALUES ('comment_review', ?) "
           "ON CONFLICT (name) DO UPDATE SET value = excluded.value")
      .bindAll(review ? "on" : "off")
      .run();
}

// post_id is left NULL, which marks the image as not yet attached. createPost later sets both the
// post and the position.
void CommunityRepository::addAsset(const Asset& asset, std::int64_t nowMs) {
  conn_.prepare(
           "INSERT INTO community_assets (public_id, user_id, file_name, content_type, created_at) "
           "VALUES (?, ?, ?, ?, ?)")
      .bindAll(asset.publicId, asset.userId, asset.fileName, asset.contentType, nowMs)
      .run();
}

std::optional<Asset> CommunityRepository::asset(const std::string& publicId) {
  auto s = conn_.prepare(
      "SELECT public_id, user_id, post_id, file_name, content_type FROM community_assets "
      "WHERE public_id = ?");
  s.bindAll(publicId);
  if (!s.step()) return std::nullopt;
  // The values are listed in the order of Asset's fields, which differs from the table: sort_order
  // is not read.
  Asset a{s.text(0), s.int64(1), s.optionalInt64(2), s.text(3), s.text(4)};
  s.run();
  return a;
}

// The uploader can see the image at any time, even before it belongs to a post. Everyone else
// needs the post to be published now, so changing a post's status also hides or reveals its images
// without touching the assets.
bool CommunityRepository::assetVisibleTo(const Asset& asset, std::int64_t reader) {
  if (asset.userId == reader) return true;
  if (!asset.postId) return false;
  auto s = conn_.prepare("SELECT 1 FROM community_posts WHERE id = ? AND status = 'published'");
  s.bindAll(*asset.postId);
  bool found = s.step();
  s.run();
  return found;
}

std::optional<std::int64_t> CommunityRepository::createPost(
    std::int64_t userId, const std::string& kind, const std::string& content,
    const std::vector<std::string>& assetIds, bool publicConsent, std::int64_t nowMs) {
  // All images are checked before anything is written, so a refusal leaves no half-made post. Each
  // must exist, belong to this user and not be attached yet; the last rule stops an image from
  // being moved out of an earlier post.
  for (const auto& id : assetIds) {
    auto s = conn_.prepare(
        "SELECT 1 FROM community_assets WHERE public_id = ? AND user_id = ? AND post_id IS NULL");
    s.bindAll(id, userId);
    bool usable = s.step();
    s.run();
    if (!usable) return std::nullopt;
  }
  auto s = conn_.prepare(
      "INSERT INTO community_posts (user_id, kind, content, public_consent, status, created_at) "
      "VALUES (?, ?, ?, ?, 'pending', ?) RETURNING id");
  s.bindAll(userId, kind, content, publicConsent ? 1 : 0, nowMs);
  auto postId = s.returnedId();
  // Positions count from 0 in the order given, and assetsOf sorts by them. For the ids a, b, c the
  // stored positions are 0, 1 and 2.
  int position = 0;
  for (const auto& id : assetIds) {
    conn_.prepare("UPDATE community_assets SET post_id = ?, sort_order = ? WHERE public_id = ?")
        .bindAll(postId, position++, id)
        .run();
  }
  return postId;
}

std::vector<std::string> CommunityRepository::assetsOf(std::int64_t postId) {
  auto s = conn_.prepare(
      "SELECT public_id FROM community_assets WHERE post_id = ? ORDER BY sort_order");
  s.bindAll(postId);
  std::vector<std::string> out;
  while (s.step())
    out.push_back(s.text(0));
  return out;
}

// Pages count from 1, newest first, and the whole list ends at kPublicListCap however many posts
// exist. With a page size of 20 and a cap of 50, for example, page 3 would start at offset 40 and
// hold at most 10 posts, and page 4 would be empty.
PostPage CommunityRepository::publicPosts(std::int64_t reader, const std::string& kind, int page) {
  PostPage out;
  int offset = (page - 1) * kPostPageSize;
  if (offset >= kPublicListCap) return out;
  int limit = std::min(kPostPageSize, kPublicListCap - offset);
  auto s = conn_.prepare(std::string(kPostColumns) +
                         "WHERE p.status = 'published' AND p.kind = ?2 "
                         "ORDER BY p.id DESC LIMIT ?3 OFFSET ?4");
  // Asks for one row more than the page holds. Its presence shows that another page exists without
  // a separate count.
  s.bindAll(reader, kind, limit + 1, offset);
  while (s.step())
    out.posts.push_back(readPost(s, reader));
  if (static_cast<int>(out.posts.size()) > limit) {
    out.posts.pop_back();
    // At the cap no next page is offered, even though the extra row proved that more posts exist.
    if (offset + limit < kPublicListCap) out.nextPage = page + 1;
  }
  // Images are fetched in a second pass, one query for each post on the page.
  for (auto& p : out.posts)
    p.assetIds = assetsOf(p.id);
  return out;
}

// The reader is also the owner here: ?1 serves both the liked test in the columns and the filter.
// The user therefore sees their own posts in every status, and there is no cap as in publicPosts.
PostPage CommunityRepository::postsOf(std::int64_t reader, int page) {
  PostPage out;
  auto s = conn_.prepare(std::string(kPostColumns) +
                         "WHERE p.user_id = ?1 ORDER BY p.id DESC LIMIT ?2 OFFSET ?3");
  s.bindAll(reader, kPostPageSize + 1, (page - 1) * kPostPageSize);
  while (s.step())
    out.posts.push_back(readPost(s, reader));
  if (static_cast<int>(out.posts.size()) > kPostPageSize) {
    out.posts.pop_back();
    out.nextPage = page + 1;
  }
  for (auto& p : out.posts)
    p.assetIds = assetsOf(p.id);
  return out;
}

// A post hidden from the reader gives the same empty result as one that does not exist, so the
// caller cannot tell them apart. Authors can always open their own.
std::optional<Post> CommunityRepository::visiblePost(std::int64_t reader, std::int64_t postId) {
  auto s = conn_.prepare(std::string(kPostColumns) +
                         "WHERE p.id = ?2 AND (p.status = 'published' OR p.user_id = ?1)");
  s.bindAll(reader, postId);
  if (!s.step()) return std::nullopt;
  auto p = readPost(s, reader);
  s.run();
  p.assetIds = assetsOf(p.id);
  return p;
}

// Ignores status, so the result must not go to an ordinary reader unchecked. ?1 still has to be
// bound because the shared columns use it; reader 0 matches no user, which leaves liked and mine
// false.
std::optional<Post> CommunityRepository::anyPost(std::int64_t postId) {
  auto s = conn_.prepare(std::string(kPostColumns) + "WHERE p.id = ?2");
  s.bindAll(std::int64_t{0}, postId);
  if (!s.step()) return std::nullopt;
  auto p = readPost(s, 0);
  s.run();
  p.assetIds = assetsOf(p.id);
  return p;
}

// Sets a state and does not toggle, so repeating a request is harmless: a second like meets the
// primary key of post and user, and a second unlike finds nothing to delete.
void CommunityRepository::setLike(std::int64_t reader, std::int64_t postId, bool liked,
                                  std::int64_t nowMs) {
  if (liked) {
    conn_.prepare(
             "INSERT INTO community_likes (post_id, user_id, created_at) VALUES (?, ?, ?) "
             "ON CONFLICT (post_id, user_id) DO NOTHING")
        .bindAll(postId, reader, nowMs)
        .run();
  } else {
    conn_.prepare("DELETE FROM community_likes WHERE post_id = ? AND user_id = ?")
        .bindAll(postId, reader)
        .run();
  }
  // Refers to whichever statement ran above, so no other write may come between. When nothing
  // changed the count is already right. Otherwise it is counted afresh from the likes, not moved
  // by one, so an earlier error in it would not last.
  if (conn_.changes() == 0) return;
  // The count is kept on the post so that lists need no aggregate per row.
  conn_.prepare(
           "UPDATE community_posts SET like_count = "
           "(SELECT COUNT(*) FROM community_likes WHERE post_id = ?1) WHERE id = ?1")
      .bindAll(postId)
      .run();
}

// Every call that finds the post raises its revision and records the reviewer and time, even if
// the status stays the same. The status text is stored as given. False means there is no such
// post.
bool CommunityRepository::setPostStatus(std::int64_t postId, const std::string& status,
                                        std::int64_t staffId, std::int64_t nowMs) {
  conn_.prepare(
           "UPDATE community_posts SET status = ?, reviewed_by = ?, reviewed_at = ?, "
           "revision = revision + 1 WHERE id = ?")
      .bindAll(status, staffId, nowMs, postId)
      .run();
  return conn_.changes() > 0;
}

// Oldest first, so that the longest waiting post leads, and without paging. Reader 0 is bound for
// the same reason as in anyPost.
std::vector<Post> CommunityRepository::postsWithStatus(const std::string& status) {
  auto s = conn_.prepare(std::string(kPostColumns) + "WHERE p.status = ?2 ORDER BY p.id");
  s.bindAll(std::int64_t{0}, status);
  std::vector<Post> out;
  while (s.step())
    out.push_back(readPost(s, 0));
  for (auto& p : out)
    p.assetIds = assetsOf(p.id);
  return out;
}

// Oldest first, unlike posts. Readers also see their own comments that are not published, so two
// readers may get different pages of the same post. nextPage must point to a value; it is reset on
// every call and set only when a further row was found.
std::vector<Comment> CommunityRepository::comments(std::int64_t reader, std::int64_t postId,
                                                   int page, std::optional<int>* nextPage) {
  auto s = conn_.prepare(std::string(kCommentColumns) +
                         "WHERE c.post_id = ?2 AND (c.status = 'published' OR c.user_id = ?1) "
                         "ORDER BY c.id LIMIT ?3 OFFSET ?4");
  s.bindAll(reader, postId, kCommentPageSize + 1, (page - 1) * kCommentPageSize);
  std::vector<Comment> out;
  while (s.step())
    out.push_back(readComment(s, reader));
  *nextPage = std::nullopt;
  if (static_cast<int>(out.size()) > kCommentPageSize) {
    out.pop_back();
    *nextPage = page + 1;
  }
  return out;
}

// Tests the comment's own status and author, not whether its post is visible to the reader.
std::optional<Comment> CommunityRepository::visibleComment(std::int64_t reader,
                                                           std::int64_t commentId) {
  auto s = conn_.prepare(std::string(kCommentColumns) +
                         "WHERE c.id = ?2 AND (c.status = 'published' OR c.user_id = ?1)");
  s.bindAll(reader, commentId);
  if (!s.step()) return std::nullopt;
  auto c = readComment(s, reader);
  s.run();
  return c;
}

// The unfiltered lookup behind setCommentStatus and noticeComment. Reader 0 leaves mine false.
std::optional<Comment> CommunityRepository::anyComment(std::int64_t commentId) {
  auto s = conn_.prepare(std::string(kCommentColumns) + "WHERE c.id = ?");
  s.bindAll(commentId);
  if (!s.step()) return std::nullopt;
  auto c = readComment(s, 0);
  s.run();
  return c;
}

// The post's comment_count covers published comments only, so a pending one adds nothing until
// setCommentStatus publishes it. No notice is written here, unlike there.
std::int64_t CommunityRepository::addComment(std::int64_t userId, std::int64_t postId,
                                             const std::string& content,
                                             std::optional<std::int64_t> replyToId,
                                             bool published, std::int64_t nowMs) {
  auto s = conn_.prepare(
      "INSERT INTO community_comments (post_id, user_id, reply_to_id, content, status, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?) RETURNING id");
  s.bindAll(postId, userId, replyToId, content, published ? "published" : "pending", nowMs);
  auto id = s.returnedId();
  if (published) {
    conn_.prepare("UPDATE community_posts SET comment_count = comment_count + 1 WHERE id = ?")
        .bindAll(postId)
        .run();
  }
  return id;
}

bool CommunityRepository::setCommentStatus(std::int64_t commentId, const std::string& status,
                                           std::int64_t nowMs) {
  // The old status has to be read before the update overwrites it, since both the count and the
  // notice depend on the change from one to the other.
  auto before = anyComment(commentId);
  if (!before) return false;
  conn_.prepare("UPDATE community_comments SET status = ? WHERE id = ?")
      .bindAll(status, commentId)
      .run();
  bool was = before->status == "published", now = status == "published";
  // Only crossing the published line moves the count: pending to published adds 1, published to
  // anything else takes 1 away, and a change between two unpublished statuses, or to the same
  // status, leaves it alone.
  if (was != now) {
    conn_.prepare(
             "UPDATE community_posts SET comment_count = comment_count + ? WHERE id = ?")
        .bindAll(now ? 1 : -1, before->postId)
        .run();
  }
  // People hear of a comment when it becomes visible, not while it waits. One that is taken down
  // and published again gives notice again. The copy's status is brought up to date before it is
  // passed on.
  if (!was && now) {
    before->status = status;
    noticeComment(*before, nowMs);
  }
  return true;
}

std::vector<Comment> CommunityRepository::commentsAwaitingReview() {
  auto s = conn_.prepare(std::string(kCommentColumns) +
                         "WHERE c.status = 'pending' ORDER BY c.id");
  std::vector<Comment> out;
  while (s.step())
    out.push_back(readComment(s, 0));
  return out;
}

// An actorId of 0 means that nobody is named and is stored as NULL, because the column refers to a
// real user. The optional ids tell what the notice is about.
void CommunityRepository::addNotice(std::int64_t recipient, const std::string& eventKind,
                                    std::int64_t actorId, std::optional<std::int64_t> postId,
                                    std::optional<std::int64_t> commentId,
                                    std::optional<std::int64_t> feedbackId,
                                    const std::string& reply, std::int64_t nowMs) {
  conn_.prepare(
           "INSERT INTO community_notices (user_id, event_kind, actor_id, post_id, comment_id, "
           "feedback_id, reply, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
      .bindAll(recipient, eventKind, actorId ? std::optional<std::int64_t>(actorId) : std::nullopt,
               postId, commentId, feedbackId, reply, nowMs)
      .run();
}

// Tells the people concerned about a comment, each at most once and never its own author. If user
// 3 replies to user 2 under a post by user 1, then 2 gets "reply" and 1 gets "comment". If 3
// replies to user 1 there, 1 gets only "reply".
void CommunityRepository::noticeComment(const Comment& comment, std::int64_t nowMs) {
  auto post = anyPost(comment.postId);
  if (!post) return;
  std::optional<std::int64_t> repliedTo;
  if (comment.replyToId) {
    if (auto target = anyComment(*comment.replyToId)) repliedTo = target->author.id;
  }
  if (repliedTo && *repliedTo != comment.author.id) {
    addNotice(*repliedTo, "reply", comment.author.id, post->id, comment.id, std::nullopt, "",
              nowMs);
  }
  // An empty repliedTo differs from every id, so for a comment that is not a reply only the first
  // test decides.
  if (post->author.id != comment.author.id && post->author.id != repliedTo) {
    addNotice(post->author.id, "comment", comment.author.id, post->id, comment.id, std::nullopt,
              "", nowMs);
  }
}

std::int64_t CommunityRepository::createFeedback(std::int64_t userId, const std::string& content,
                                                 std::int64_t nowMs) {
  auto s = conn_.prepare(
      "INSERT INTO community_feedback (user_id, content, status, created_at, updated_at) "
      "VALUES (?, ?, 'pending', ?, ?) RETURNING id");
  s.bindAll(userId, content, nowMs, nowMs);
  return s.returnedId();
}

// Newest first, with pages counted from 1. limit must be at least 1 because it is used as a
// divisor, and totalPages must point to an int.
std::vector<Feedback> CommunityRepository::feedbackOf(std::int64_t userId, int page, int limit,
                                                      int* totalPages) {
  {
    auto s = conn_.prepare("SELECT COUNT(*) FROM community_feedback WHERE user_id = ?");
    s.bindAll(userId);
    s.step();
    // Rounded up to whole pages below: 21 entries at 10 a page give (21 + 9) / 10 = 3, and no
    // entries give 0.
    auto count = s.int64(0);
    s.run();
    *totalPages = static_cast<int>((count + limit - 1) / limit);
  }
  auto s = conn_.prepare(std::string(kFeedbackColumns) +
                         "WHERE f.user_id = ? ORDER BY f.id DESC LIMIT ? OFFSET ?");
  s.bindAll(userId, limit, (page - 1) * limit);
  std::vector<Feedback> out;
  while (s.step())
    out.push_back(readFeedback(s));
  return out;
}

// The owner is part of the condition, so another user's feedback looks the same as a missing one.
std::optional<Feedback> CommunityRepository::feedbackFor(std::int64_t userId,
                                                         std::int64_t feedbackId) {
  auto s = conn_.prepare(std::string(kFeedbackColumns) + "WHERE f.id = ? AND f.user_id = ?");
  s.bindAll(feedbackId, userId);
  if (!s.step()) return std::nullopt;
  auto f = readFeedback(s);
  s.run();
  return f;
}

// Without the owner check of feedbackFor, so it can return any user's entry, email included.
std::optional<Feedback> CommunityRepository::anyFeedback(std::int64_t feedbackId) {
  auto s = conn_.prepare(std::string(kFeedbackColumns) + "WHERE f.id = ?");
  s.bindAll(feedbackId);
  if (!s.step()) return std::nullopt;
  auto f = readFeedback(s);
  s.run();
  return f;
}

// Open means pending or processing; an entry with any other status drops out of this list. The
// oldest comes first.
std::vector<Feedback> CommunityRepository::openFeedback() {
  auto s = conn_.prepare(std::string(kFeedbackColumns) +
                         "WHERE f.status IN ('pending', 'processing') ORDER BY f.id");
  std::vector<Feedback> out;
  while (s.step())
    out.push_back(readFeedback(s));
  return out;
}

std::vector<ThreadMessage> CommunityRepository::thread(std::int64_t feedbackId, int page,
                                                       std::optional<int>* nextPage) {
  // Page 1 is the newest messages; later pages go back in time. Each page is
  // handed out oldest first.
  auto s = conn_.prepare(
      "SELECT id, author_role, content, created_at FROM community_feedback_messages "
      "WHERE feedback_id = ? ORDER BY id DESC LIMIT ? OFFSET ?");
  s.bindAll(feedbackId, kThreadPageSize + 1, (page - 1) * kThreadPageSize);
  std::vector<ThreadMessage> out;
  while (s.step())
    out.push_back({s.int64(0), s.text(1), s.text(2), s.int64(3)});
  *nextPage = std::nullopt;
  // The extra row is the oldest one and sits at the back while the list is still newest first. It
  // must go before the reversal; afterwards the same call would drop the newest message.
  if (static_cast<int>(out.size()) > kThreadPageSize) {
    out.pop_back();
    *nextPage = page + 1;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

// A message also moves the feedback's updated_at, but leaves its status alone; that takes a
// separate call to setFeedbackStatus. An absent authorId is stored as NULL.
void CommunityRepository::addThreadMessage(std::int64_t feedbackId, const std::string& role,
                                           std::optional<std::int64_t> authorId,
                                           const std::string& content, std::int64_t nowMs) {
  conn_.prepare(
           "INSERT INTO community_feedback_messages (feedback_id, author_role, author_id, content, "
           "created_at) VALUES (?, ?, ?, ?, ?)")
      .bindAll(feedbackId, role, authorId, content, nowMs)
      .run();
  conn_.prepare("UPDATE community_feedback SET updated_at = ? WHERE id = ?")
      .bindAll(nowMs, feedbackId)
      .run();
}

// Gives no sign when the id is unknown; the update then simply matches no row.
void CommunityRepository::setFeedbackStatus(std::int64_t feedbackId, const std::string& status,
                                            std::int64_t nowMs) {
  conn_.prepare("UPDATE community_feedback SET status = ?, updated_at = ? WHERE id = ?")
      .bindAll(status, nowMs, feedbackId)
      .run();
}

// Passes 0 as the actor, so the user learns of the reply without being told which staff member
// wrote it. The reply text is copied into the notice and can be read there without opening the
// thread.
void CommunityRepository::noticeFeedbackReply(const Feedback& feedback, const std::string& reply,
                                              std::int64_t nowMs) {
  addNotice(feedback.userId, "feedback-reply", 0, std::nullopt, std::nullopt, feedback.id, reply,
            nowMs);
}

// Newest first and cut at kMessageListLimit, with no further pages. The left join keeps notices
// that have no actor.
std::vector<Notice> CommunityRepository::notices(std::int64_t userId) {
  auto s = conn_.prepare(
      "SELECT n.id, n.event_kind, a.nickname, n.post_id, n.feedback_id, n.reply, n.created_at, "
      "n.read_at, n.actor_id FROM community_notices n LEFT JOIN users a ON a.id = n.actor_id "
      "WHERE n.user_id = ? ORDER BY n.id DESC LIMIT ?");
  s.bindAll(userId, kMessageListLimit);
  std::vector<Notice> out;
  while (s.step()) {
    Notice n;
    n.id = s.int64(0);
    n.eventKind = s.text(1);
    if (!s.isNull(8)) n.actorName = displayName(s.isNull(2) ? std::string() : s.text(2));
    n.postId = s.optionalInt64(3);
    n.feedbackId = s.optionalInt64(4);
    n.reply = s.text(5);
    n.createdAtMs = s.int64(6);
    // A notice is unread for as long as read_at is NULL; there is no separate flag.
    n.unread = s.isNull(7);
    out.push_back(std::move(n));
  }
  return out;
}

// Counts all unread notices, so the number can be larger than what the limited list from notices
// shows.
int CommunityRepository::unreadNotices(std::int64_t userId) {
  auto s = conn_.prepare(
      "SELECT COUNT(*) FROM community_notices WHERE user_id = ? AND read_at IS NULL");
  s.bindAll(userId);
  s.step();
  auto n = static_cast<int>(s.int64(0));
  s.run();
  return n;
}

void CommunityRepository::markNoticesRead(std::int64_t userId,
                                          const std::vector<std::int64_t>& ids,
                                          std::int64_t nowMs) {
  // Each update also asks for the owner, so ids of other users' notices have no effect, and for a
  // NULL read_at, so reading twice keeps the first time. An empty list does nothing.
  for (auto id : ids) {
    conn_.prepare(
             "UPDATE community_notices SET read_at = ? WHERE id = ? AND user_id = ? "
             "AND read_at IS NULL")
        .bindAll(nowMs, id, userId)
        .run();
  }
}

// Reaches notices beyond the listed ones too, and likewise leaves earlier read times as they were.
void CommunityRepository::markAllNoticesRead(std::int64_t userId, std::int64_t nowMs) {
  conn_.prepare("UPDATE community_notices SET read_at = ? WHERE user_id = ? AND read_at IS NULL")
      .bindAll(nowMs, userId)
      .run();
}

// afterId itself is not counted. Ids are given when a post is created, not when it is approved:
// with afterId 9, a post 7 published later does not count, while a published post 10 does.
int CommunityRepository::publicPostsAfter(const std::string& kind, std::int64_t afterId) {
  auto s = conn_.prepare(
      "SELECT COUNT(*) FROM community_posts WHERE status = 'published' AND kind = ? AND id > ?");
  s.bindAll(kind, afterId);
  s.step();
  auto n = static_cast<int>(s.int64(0));
  s.run();
  return n;
}

}  // namespace velmoria::service::community
