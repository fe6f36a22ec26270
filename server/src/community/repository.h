// Storage of the community: posts with their pictures, likes and comments,
// private feedback with its thread, the notices each member receives, and the
// staff role. Every member-facing read takes the reader's id and returns only
// what that reader may see: published items, plus the reader's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/migrations.h"

namespace velmoria::service::db {
class Connection;
}

namespace velmoria::service::community {

// Limits checked before anything is stored.
constexpr std::size_t kPostMaxChars = 2000;
constexpr std::size_t kCommentMaxChars = 1000;
constexpr std::size_t kFeedbackMinChars = 10;
constexpr std::size_t kFeedbackMaxChars = 2000;
constexpr std::size_t kThreadMessageMaxChars = 1000;
constexpr std::size_t kPicturesPerPost = 5;
constexpr std::uint64_t kPictureMaxBytes = 5 * 1024 * 1024;
// Page sizes; the public lists hold only the newest kPublicListCap posts.
constexpr int kPostPageSize = 10;
constexpr int kPublicListCap = 30;
constexpr int kCommentPageSize = 20;
constexpr int kFeedbackPageMax = 20;
constexpr int kThreadPageSize = 20;
constexpr int kMessageListLimit = 50;

std::vector<db::Migration> migrations();

struct Author {
  std::int64_t id = 0;
  std::string name;
  std::string avatar;
  // The highest level the author's growth reached, while their growth is on.
  std::optional<std::int64_t> level;
};

struct Post {
  std::int64_t id = 0;
  std::int64_t revision = 1;
  std::string kind;  // "discussion" or "suggestion"
  std::string content;
  std::vector<std::string> assetIds;
  Author author;
  std::int64_t createdAtMs = 0;
  bool mine = false;
  bool liked = false;
  std::int64_t likeCount = 0;
  std::int64_t commentCount = 0;
  std::string status;  // pending, published, rejected, hidden
  bool publicConsent = false;
};

struct Comment {
  std::int64_t id = 0;
  std::int64_t postId = 0;
  std::string content;
  Author author;
  std::int64_t createdAtMs = 0;
  std::optional<std::int64_t> replyToId;
  std::string replyToName;
  std::string status;
  bool mine = false;
};

struct Asset {
  std::string publicId;
  std::int64_t userId = 0;
  std::optional<std::int64_t> postId;
  std::string fileName;  // generated, inside the community pictures folder
  std::string contentType;
};

struct Feedback {
  std::int64_t id = 0;
  std::int64_t userId = 0;
  std::string content;
  std::string status;  // pending, processing, resolved, closed
  std::int64_t createdAtMs = 0;
  std::int64_t updatedAtMs = 0;
  std::string authorEmail;  // for staff listings
};

struct ThreadMessage {
  std::int64_t id = 0;
  std::string authorRole;  // "admin" or "user"
  std::string content;
  std::int64_t createdAtMs = 0;
};

struct Notice {
  std::int64_t id = 0;
  std::string eventKind;  // comment, reply, feedback-reply
  std::string actorName;
  std::optional<std::int64_t> postId;
  std::optional<std::int64_t> feedbackId;
  std::string reply;
  std::int64_t createdAtMs = 0;
  bool unread = true;
};

struct PostPage {
  std::vector<Post> posts;
  std::optional<int> nextPage;
};

class CommunityRepository {
 public:
  explicit CommunityRepository(db::Connection& conn) : conn_(conn) {}

  // Staff role.
  std::optional<std::int64_t> userIdByEmail(const std::string& email);
  bool isStaff(std::int64_t userId);
  void grantStaff(std::int64_t userId, std::int64_t nowMs);
  bool revokeStaff(std::int64_t userId);
  std::vector<std::string> staffEmails();

  // Whether new comments wait for staff review (a setting of the whole store).
  bool commentsNeedReview();
  void setCommentsNeedReview(bool review);

  // Pictures: stored before the post that uses them.
  void addAsset(const Asset& asset, std::int64_t nowMs);
  std::optional<Asset> asset(const std::string& publicId);
  // Whether `reader` may see the picture: theirs, or on a published post.
  bool assetVisibleTo(const Asset& asset, std::int64_t reader);

  // Posts. `assetIds` must be unattached pictures of `userId` (checked here).
  std::optional<std::int64_t> createPost(std::int64_t userId, const std::string& kind,
                                         const std::string& content,
                                         const std::vector<std::string>& assetIds,
                                         bool publicConsent, std::int64_t nowMs);
  PostPage publicPosts(std::int64_t reader, const std::string& kind, int page);
  PostPage postsOf(std::int64_t reader, int page);
  // Published, or the reader's own; nothing otherwise.
  std::optional<Post> visiblePost(std::int64_t reader, std::int64_t postId);
  void setLike(std::int64_t reader, std::int64_t postId, bool liked, std::int64_t nowMs);
  std::optional<Post> anyPost(std::int64_t postId);
  bool setPostStatus(std::int64_t postId, const std::string& status, std::int64_t staffId,
                     std::int64_t nowMs);
  std::vector<Post> postsWithStatus(const std::string& status);

  // Comments: published ones plus the reader's own awaiting review.
  std::vector<Comment> comments(std::int64_t reader, std::int64_t postId, int page,
                                std::optional<int>* nextPage);
  std::optional<Comment> visibleComment(std::int64_t reader, std::int64_t commentId);
  std::optional<Comment> anyComment(std::int64_t commentId);
  std::int64_t addComment(std::int64_t userId, std::int64_t postId, const std::string& content,
                          std::optional<std::int64_t> replyToId, bool published,
                          std::int64_t nowMs);
  bool setCommentStatus(std::int64_t commentId, const std::string& status, std::int64_t nowMs);
  std::vector<Comment> commentsAwaitingReview();
  // Tells the post's author and the replied-to author of a published comment.
  void noticeComment(const Comment& comment, std::int64_t nowMs);

  // Private feedback: only its owner (and staff commands) reach it.
  std::int64_t createFeedback(std::int64_t userId, const std::string& content, std::int64_t nowMs);
  std::vector<Feedback> feedbackOf(std::int64_t userId, int page, int limit, int* totalPages);
  std::optional<Feedback> feedbackFor(std::int64_t userId, std::int64_t feedbackId);
  std::optional<Feedback> anyFeedback(std::int64_t feedbackId);
  std::vector<Feedback> openFeedback();
  std::vector<ThreadMessage> thread(std::int64_t feedbackId, int page, std::optional<int>* nextPage);
  void addThreadMessage(std::int64_t feedbackId, const std::string& role,
                        std::optional<std::int64_t> authorId, const std::string& content,
                        std::int64_t nowMs);
  void setFeedbackStatus(std::int64_t feedbackId, const std::string& status, std::int64_t nowMs);
  void noticeFeedbackReply(const Feedback& feedback, const std::string& reply, std::int64_t nowMs);

  // Notices of one member.
  std::vector<Notice> notices(std::int64_t userId);
  int unreadNotices(std::int64_t userId);
  void markNoticesRead(std::int64_t userId, const std::vector<std::int64_t>& ids, std::int64_t nowMs);
  void markAllNoticesRead(std::int64_t userId, std::int64_t nowMs);
  // Published posts of a kind newer than the given id.
  int publicPostsAfter(const std::string& kind, std::int64_t afterId);

 private:
  std::vector<std::string> assetsOf(std::int64_t postId);
  void addNotice(std::int64_t recipient, const std::string& eventKind, std::int64_t actorId,
                 std::optional<std::int64_t> postId, std::optional<std::int64_t> commentId,
                 std::optional<std::int64_t> feedbackId, const std::string& reply,
                 std::int64_t nowMs);
  db::Connection& conn_;
};

}  // namespace velmoria::service::community
