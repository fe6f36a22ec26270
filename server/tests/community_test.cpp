// The community against a real running service: who sees which posts,
// pictures, comments and feedback; paging and limits; notices; and the staff
// commands that review and answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/service_fixture.h"

namespace velmoria::testing {
namespace {

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0');
const std::string kGif = "GIF89a" + std::string(64, '\0');
const std::string kWebp = std::string("RIFF\x10\0\0\0WEBPVP8 ", 16) + std::string(32, '\0');

class CommunityApi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    service_ = new RunningService();
    staffAccount_ = new Account(service_->signUp("staff-member@example.com"));
    auto granted = staff({"grant", "staff-member@example.com"});
    ASSERT_EQ(granted.status, 0) << granted.err;
  }
  static void TearDownTestSuite() {
    delete service_;
    delete staffAccount_;
    service_ = nullptr;
  }

  static Account newAccount() {
    static int counter = 0;
    return service_->signUp("community-" + std::to_string(++counter) + "@example.com");
  }

  struct Outcome {
    int status;
    std::string out;
    std::string err;
  };
  static Outcome staff(std::vector<std::string> args) {
    service::ServiceConfig config;
    config.dataDir = service_->dataDir();
    config.databaseUrl = service_->databaseUrl();
    std::ostringstream out, err;
    int status = service::runStaffCommand(config, args, out, err);
    return {status, out.str(), err.str()};
  }
  static Outcome asStaff(std::vector<std::string> args) {
    args.push_back("--as");
    args.push_back("staff-member@example.com");
    return staff(args);
  }

  static Reply uploadPictures(const std::vector<std::pair<std::string, std::string>>& files,
                              const std::string& token) {
    httplib::MultipartFormDataItems items;
    for (const auto& [name, bytes] : files)
      items.push_back({"images", bytes, name, "application/octet-stream"});
    return service_->upload("/api/community/images", items, token);
  }
  static std::string onePicture(const std::string& token) {
    auto r = uploadPictures({{"a.png", kPng}}, token);
    EXPECT_EQ(r.status, 200) << r.raw;
    return r.body["data"]["assets"][0]["id"];
  }
  static std::int64_t post(const std::string& token, const std::string& content,
                           std::vector<std::string> assets = {},
                           const std::string& kind = "discussion") {
    auto r = service_->post("/api/community/posts",
                            {{"content", content},
                             {"assetIds", assets},
                             {"kind", kind},
                             {"publicConsent", true}},
                            token);
    EXPECT_EQ(r.status, 200) << r.raw;
    return r.body["data"]["post"]["id"];
  }
  static std::int64_t publishedPost(const std::string& token, const std::string& content) {
    auto id = post(token, content);
    auto done = asStaff({"approve", "--post", std::to_string(id)});
    EXPECT_EQ(done.status, 0) << done.err;
    return id;
  }
  static Json publicIds(const std::string& token, const std::string& kind = "discussion") {
    Json ids = Json::array();
    for (int page = 1; page <= 3; ++page) {
      auto r = service_->get("/api/community/posts?scope=public&kind=" + kind +
                                 "&page=" + std::to_string(page),
                             token);
      EXPECT_EQ(r.status, 200) << r.raw;
      for (const auto& p : r.body["data"]["posts"])
        ids.push_back(p["id"]);
      if (r.body["data"]["nextPage"].is_null()) break;
    }
    return ids;
  }
  static bool contains(const Json& list, std::int64_t id) {
    for (const auto& v : list)
      if (v == id) return true;
    return false;
  }
  static std::int64_t feedback(const std::string& token, const std::string& content) {
    auto r = service_->post("/api/feedback", {{"content", content}}, token);
    EXPECT_EQ(r.status, 200) << r.raw;
    return r.body["data"]["feedback"]["id"];
  }

  static RunningService* service_;
  static Account* staffAccount_;
};

RunningService* CommunityApi::service_ = nullptr;
Account* CommunityApi::staffAccount_ = nullptr;

TEST_F(CommunityApi, APendingPostAndItsPictureStayWithTheAuthorUntilStaffApprove) {
  auto a = newAccount(), b = newAccount();
  auto picture = onePicture(a.token);
  auto id = post(a.token, "我的第一条讨论", {picture});
  auto path = "/api/community/posts/" + std::to_string(id);

  auto own = service_->get(path, a.token);
  EXPECT_EQ(own.status, 200);
  EXPECT_EQ(own.body["data"]["status"], "pending");
  EXPECT_EQ(own.body["data"]["mine"], true);
  EXPECT_EQ(own.body["data"]["assets"][0]["id"], picture);
  EXPECT_EQ(service_->get("/api/community/images/" + picture, a.token).status, 200);

  // For B the pending post does not exist on any route that names it.
  EXPECT_FALSE(contains(publicIds(b.token), id));
  EXPECT_EQ(service_->get(path, b.token).status, 404);
  EXPECT_EQ(service_->get(path + "/comments", b.token).status, 404);
  EXPECT_EQ(service_->put(path + "/like", {{"liked", true}}, b.token).status, 404);
  EXPECT_EQ(service_->post(path + "/comments", {{"content", "hi"}}, b.token).status, 404);
  EXPECT_EQ(service_->get("/api/community/images/" + picture, b.token).status, 404);
  // Nor can B attach A's picture to a post of their own.
  auto stolen = service_->post("/api/community/posts",
                               {{"content", "x"}, {"assetIds", {picture}}}, b.token);
  EXPECT_EQ(stolen.status, 400);

  auto queue = staff({"queue"});
  EXPECT_NE(queue.out.find("post\t" + std::to_string(id) + "\tdiscussion"), std::string::npos);
  auto done = asStaff({"approve", "--post", std::to_string(id)});
  ASSERT_EQ(done.status, 0) << done.err;

  EXPECT_TRUE(contains(publicIds(b.token), id));
  auto seen = service_->get(path, b.token);
  EXPECT_EQ(seen.status, 200);
  EXPECT_EQ(seen.body["data"]["mine"], false);
  auto bytes = service_->get("/api/community/images/" + picture, b.token);
  EXPECT_EQ(bytes.status, 200);
  EXPECT_EQ(bytes.raw, kPng);

  // A rejected post leaves the public list again.
  ASSERT_EQ(asStaff({"reject", "--post", std::to_string(id)}).status, 0);
  EXPECT_EQ(service_->get(path, b.token).status, 404);
  EXPECT_EQ(service_->get(path, a.token).body["data"]["status"], "rejected");
}

TEST_F(CommunityApi, LikesAndCommentsReachTheAuthorAsNoticesWithReadMarks) {
  auto a = newAccount(), b = newAccount(), c = newAccount();
  auto id = publishedPost(a.token, "一起来讨论");
  auto path = "/api/community/posts/" + std::to_string(id);

  auto liked = service_->put(path + "/like", {{"liked", true}}, b.token);
  EXPECT_EQ(liked.body["data"], Json({{"liked", true}, {"likeCount", 1}}));
  EXPECT_EQ(service_->put(path + "/like", {{"liked", true}}, b.token).body["data"]["likeCount"], 1);
  EXPECT_EQ(service_->put(path + "/like", {{"liked", true}}, c.token).body["data"]["likeCount"], 2);
  EXPECT_EQ(service_->put(path + "/like", {{"liked", false}}, c.token).body["data"]["likeCount"], 1);
  EXPECT_EQ(service_->put(path + "/like", {}, c.token).status, 400);

  auto comment = service_->post(path + "/comments", {{"content", "写得好"}, {"replyToId", nullptr}},
                                b.token);
  ASSERT_EQ(comment.status, 200) << comment.raw;
  std::int64_t commentId = comment.body["data"]["id"];
  auto reply = service_->post(path + "/comments", {{"content", "同意"}, {"replyToId", commentId}},
                              c.token);
  ASSERT_EQ(reply.status, 200) << reply.raw;
  EXPECT_EQ(reply.body["data"]["replyToName"], "Tester");

  auto list = service_->get(path + "/comments", a.token);
  EXPECT_EQ(list.body["data"]["commentCount"], 2);
  EXPECT_EQ(list.body["data"]["comments"].size(), 2u);

  // A hears of both comments, B of the reply to their comment.
  auto aMessages = service_->get("/api/community/messages", a.token).body["data"];
  ASSERT_EQ(aMessages["messages"].size(), 2u);
  EXPECT_EQ(aMessages["messages"][0]["eventKind"], "comment");
  EXPECT_EQ(aMessages["messages"][0]["postId"], id);
  EXPECT_EQ(aMessages["messages"][0]["unread"], true);
  EXPECT_FALSE(aMessages["cursor"].is_null());
  auto bMessages = service_->get("/api/community/messages", b.token).body["data"]["messages"];
  ASSERT_EQ(bMessages.size(), 1u);
  EXPECT_EQ(bMessages[0]["eventKind"], "reply");
  EXPECT_EQ(service_->get("/api/community/activity", a.token).body["data"]["unreadMessages"], 2);

  // B's token cannot mark A's notices read.
  std::int64_t first = aMessages["messages"][0]["eventId"];
  service_->post("/api/community/messages/read", {{"ids", {first}}}, b.token);
  EXPECT_EQ(service_->get("/api/community/activity", a.token).body["data"]["unreadMessages"], 2);
  service_->post("/api/community/messages/read", {{"ids", {first}}}, a.token);
  EXPECT_EQ(service_->get("/api/community/activity", a.token).body["data"]["unreadMessages"], 1);
  service_->post("/api/community/messages/read-all", Json::object(), a.token);
  EXPECT_EQ(service_->get("/api/community/activity", a.token).body["data"]["unreadMessages"], 0);
  EXPECT_EQ(service_->get("/api/community/activity", b.token).body["data"]["unreadMessages"], 1);

  // Replying to a comment of another post is refused.
  auto other = publishedPost(a.token, "另一条");
  auto wrong = service_->post("/api/community/posts/" + std::to_string(other) + "/comments",
                              {{"content", "x"}, {"replyToId", commentId}}, c.token);
  EXPECT_EQ(wrong.status, 404);
}

TEST_F(CommunityApi, PrivateFeedbackAndItsThreadAreOnlyTheOwners) {
  auto a = newAccount(), b = newAccount();
  auto id = feedback(a.token, "导出的文件打不开，请帮忙看看");
  auto thread = "/api/feedback/" + std::to_string(id) + "/thread";

  EXPECT_EQ(service_->get(thread, b.token).status, 404);
  EXPECT_EQ(service_->post(thread, {{"content", "偷看"}}, b.token).status, 404);
  EXPECT_EQ(service_->get("/api/feedback", b.token).body["data"]["feedbacks"].size(), 0u);

  // Answering needs a staff member.
  auto refused = staff({"answer", "--feedback", std::to_string(id), "--content", "你好", "--as",
                        b.email});
  EXPECT_EQ(refused.status, 1);
  auto done = asStaff(
      {"answer", "--feedback", std::to_string(id), "--content", "已修复，请更新", "--status", "resolved"});
  ASSERT_EQ(done.status, 0) << done.err;

  auto own = service_->get(thread, a.token);
  ASSERT_EQ(own.status, 200);
  EXPECT_EQ(own.body["data"]["feedback"]["status"], "resolved");
  ASSERT_EQ(own.body["data"]["messages"].size(), 1u);
  EXPECT_EQ(own.body["data"]["messages"][0]["authorRole"], "admin");
  EXPECT_EQ(own.body["data"]["messages"][0]["content"], "已修复，请更新");
  auto notices = service_->get("/api/community/messages", a.token).body["data"]["messages"];
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0]["eventKind"], "feedback-reply");
  EXPECT_EQ(notices[0]["feedbackId"], id);
  EXPECT_EQ(notices[0]["reply"], "已修复，请更新");
  EXPECT_EQ(service_->get("/api/community/messages", b.token).body["data"]["messages"].size(), 0u);

  auto more = service_->post(thread, {{"content", "谢谢！"}}, a.token);
  ASSERT_EQ(more.status, 200) << more.raw;
  EXPECT_EQ(more.body["data"]["messages"].back()["authorRole"], "user");
  ASSERT_EQ(asStaff({"answer", "--feedback", std::to_string(id), "--content", "不客气", "--status",
                     "closed"})
                .status,
            0);
  EXPECT_EQ(service_->post(thread, {{"content", "还有"}}, a.token).status, 409);
}

TEST_F(CommunityApi, ListsArePagedAndThePublicOnesEndAtThirty) {
  auto a = newAccount();
  for (int i = 0; i < 32; ++i)
    post(a.token, "第" + std::to_string(i) + "条");
  service_->execSql("UPDATE community_posts SET status = 'published' WHERE user_id = " +
                    std::to_string(a.id));
  auto ids = publicIds(a.token);
  EXPECT_EQ(ids.size(), 30u);
  auto page3 = service_->get("/api/community/posts?scope=public&kind=discussion&page=3", a.token);
  EXPECT_TRUE(page3.body["data"]["nextPage"].is_null());
  auto page4 = service_->get("/api/community/posts?scope=public&kind=discussion&page=4", a.token);
  EXPECT_EQ(page4.body["data"]["posts"].size(), 0u);
  // The own list is not cut.
  int mine = 0;
  for (int page = 1; page < 10; ++page) {
    auto r = service_->get("/api/community/posts?scope=mine&page=" + std::to_string(page), a.token);
    mine += r.body["data"]["posts"].size();
    if (r.body["data"]["nextPage"].is_null()) break;
  }
  EXPECT_EQ(mine, 32);

  for (const std::string bad : {"0", "-1", "x", "9999999"})
    EXPECT_EQ(service_->get("/api/community/posts?page=" + bad, a.token).status, 400) << bad;
  EXPECT_EQ(service_->get("/api/community/posts?scope=all", a.token).status, 400);

  // Comments come 20 to a page, feedback by the limit asked (at most 20).
  auto id = ids[0].get<std::int64_t>();
  auto path = "/api/community/posts/" + std::to_string(id) + "/comments";
  for (int i = 0; i < 21; ++i)
    service_->post(path, {{"content", "c" + std::to_string(i)}}, a.token);
  auto first = service_->get(path, a.token).body["data"];
  EXPECT_EQ(first["comments"].size(), 20u);
  EXPECT_EQ(first["nextPage"], 2);
  EXPECT_EQ(service_->get(path + "?page=2", a.token).body["data"]["comments"].size(), 1u);

  for (int i = 0; i < 3; ++i)
    feedback(a.token, "第" + std::to_string(i) + "条反馈：有个问题想请教");
  auto paged = service_->get("/api/feedback?page=1&limit=2", a.token).body["data"];
  EXPECT_EQ(paged["feedbacks"].size(), 2u);
  EXPECT_EQ(paged["pagination"]["totalPages"], 2);

  // A thread is paged backwards: page 1 is the newest, each page oldest first.
  auto fid = paged["feedbacks"][0]["id"].get<std::int64_t>();
  auto thread = "/api/feedback/" + std::to_string(fid) + "/thread";
  for (int i = 0; i < 22; ++i)
    service_->post(thread, {{"content", "m" + std::to_string(i)}}, a.token);
  auto newest = service_->get(thread, a.token).body["data"];
  ASSERT_EQ(newest["messages"].size(), 20u);
  EXPECT_EQ(newest["messages"][0]["content"], "m2");
  EXPECT_EQ(newest["messages"][19]["content"], "m21");
  EXPECT_EQ(newest["nextPage"], 2);
  auto older = service_->get(thread + "?page=2", a.token).body["data"];
  EXPECT_EQ(older["messages"][0]["content"], "m0");
  EXPECT_TRUE(older["nextPage"].is_null());
}

TEST_F(CommunityApi, TextsAndPicturesOutsideTheLimitsAreRefused) {
  auto a = newAccount();
  struct Case {
    std::string path;
    Json body;
    std::string code;
  };
  const std::vector<Case> cases = {
      {"/api/community/posts", {{"content", std::string(2001, 'x')}}, "POST_TOO_LONG"},
      {"/api/community/posts", {{"content", "   "}}, "POST_EMPTY"},
      {"/api/community/posts", {{"content", "建议"}, {"kind", "suggestion"}}, "CONSENT_REQUIRED"},
      {"/api/community/posts", {{"content", "x"}, {"kind", "news"}}, "INVALID_POST_KIND"},
      {"/api/feedback", {{"content", "一二三四五六七八九"}}, "FEEDBACK_TOO_SHORT"},
      {"/api/feedback", {{"content", std::string(2001, 'x')}}, "FEEDBACK_TOO_LONG"},
      // A NUL cannot be kept by every store, so no text carries one.
      {"/api/community/posts", {{"content", std::string("a\0b", 3)}}, "COMMUNITY_TEXT_INVALID"},
      {"/api/feedback", {{"content", std::string("导出的文件\0打不开了请看看", 37)}},
       "COMMUNITY_TEXT_INVALID"},
  };
  for (const auto& c : cases) {
    auto r = service_->post(c.path, c.body, a.token);
    EXPECT_EQ(r.status, 400) << c.body.dump();
    EXPECT_EQ(r.code(), c.code) << c.body.dump();
  }
  EXPECT_EQ(service_->post("/api/community/posts", {{"content", std::string(2000, 'x')}}, a.token)
                .status,
            200);
  EXPECT_EQ(service_->post("/api/feedback", {{"content", "一二三四五六七八九十"}}, a.token).status,
            200);

  const std::string tooBig = kPng + std::string(5 * 1024 * 1024 + 1 - kPng.size(), '\0');
  const std::string atLimit = kPng + std::string(5 * 1024 * 1024 - kPng.size(), '\0');
  struct PictureCase {
    std::vector<std::pair<std::string, std::string>> files;
    std::string code;
  };
  const std::vector<PictureCase> pictures = {
      {{{"a.gif", kGif}}, "UNSUPPORTED_PICTURE"},
      {{{"a.png", ""}}, "UNSUPPORTED_PICTURE"},
      {{{"a.png", "not a picture"}}, "UNSUPPORTED_PICTURE"},
      {{{"big.png", tooBig}}, "UNSUPPORTED_PICTURE"},
      {std::vector<std::pair<std::string, std::string>>(6, {"a.png", kPng}), "TOO_MANY_PICTURES"},
  };
  for (const auto& p : pictures) {
    auto r = uploadPictures(p.files, a.token);
    EXPECT_EQ(r.status, 400) << p.code;
    EXPECT_EQ(r.code(), p.code);
  }
  auto fine = uploadPictures({{"a.png", atLimit}, {"b.webp", kWebp}, {"c.jpg", "\xff\xd8\xff\xe0"}},
                             a.token);
  ASSERT_EQ(fine.status, 200) << fine.raw;
  EXPECT_EQ(fine.body["data"]["assets"].size(), 3u);
  // A picture is used by one post only.
  std::string asset = fine.body["data"]["assets"][0]["id"];
  post(a.token, "", {asset});
  EXPECT_EQ(service_->post("/api/community/posts", {{"content", "again"}, {"assetIds", {asset}}},
                           a.token)
                .code(),
            "INVALID_ASSET");
  for (const std::string& bad : {std::string("..%2Fetc%2Fpasswd"), std::string("ABC"), std::string(32, 'g')})
    EXPECT_EQ(service_->get("/api/community/images/" + bad, a.token).status, 404) << bad;
}

TEST_F(CommunityApi, CommentsWaitForReviewWhenStaffAskForIt) {
  auto a = newAccount(), b = newAccount();
  auto id = publishedPost(a.token, "审核评论");
  auto path = "/api/community/posts/" + std::to_string(id) + "/comments";
  ASSERT_EQ(staff({"moderation", "--comments", "review"}).status, 0);
  auto pending = service_->post(path, {{"content", "<script>alert(1)</script>"}}, b.token);
  ASSERT_EQ(pending.status, 200);
  EXPECT_EQ(pending.body["data"]["status"], "pending");
  std::int64_t commentId = pending.body["data"]["id"];
  // B sees their own comment; A does not, and hears nothing yet.
  EXPECT_EQ(service_->get(path, b.token).body["data"]["comments"].size(), 1u);
  EXPECT_EQ(service_->get(path, a.token).body["data"]["comments"].size(), 0u);
  EXPECT_EQ(service_->get("/api/community/activity", a.token).body["data"]["unreadMessages"], 0);
  EXPECT_NE(staff({"queue"}).out.find("comment\t" + std::to_string(commentId)), std::string::npos);

  ASSERT_EQ(asStaff({"approve", "--comment", std::to_string(commentId)}).status, 0);
  auto shown = service_->get(path, a.token).body["data"];
  ASSERT_EQ(shown["comments"].size(), 1u);
  // Stored as typed; the client shows it as text.
  EXPECT_EQ(shown["comments"][0]["content"], "<script>alert(1)</script>");
  EXPECT_EQ(shown["commentCount"], 1);
  EXPECT_EQ(service_->get("/api/community/activity", a.token).body["data"]["unreadMessages"], 1);
  ASSERT_EQ(staff({"moderation", "--comments", "open"}).status, 0);
}

TEST_F(CommunityApi, StaffCommandsCheckTheRoleAndTheirArguments) {
  auto a = newAccount();
  auto id = post(a.token, "等待审核");
  const std::vector<std::vector<std::string>> refused = {
      {"approve", "--post", std::to_string(id)},                       // no --as
      {"approve", "--post", std::to_string(id), "--as", a.email},      // not staff
      {"approve", "--post", "abc", "--as", "staff-member@example.com"},
      {"approve", "--post", "999999", "--as", "staff-member@example.com"},
      {"grant", "nobody@example.com"},
      {"grant"},
      {"moderation", "--comments", "maybe"},
      {"answer", "--feedback", "1", "--as", "staff-member@example.com"},  // no content
  };
  for (const auto& args : refused) {
    auto r = staff(args);
    EXPECT_NE(r.status, 0) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    EXPECT_FALSE(r.err.empty());
  }
  EXPECT_EQ(service_->get("/api/community/posts/" + std::to_string(id), a.token)
                .body["data"]["status"],
            "pending");

  EXPECT_EQ(service_->get("/api/community/access", a.token).body["data"]["isStaff"], false);
  ASSERT_EQ(staff({"grant", a.email}).status, 0);
  EXPECT_NE(staff({"members"}).out.find(a.email), std::string::npos);
  EXPECT_EQ(service_->get("/api/community/access", a.token).body["data"],
            Json({{"canAccess", true}, {"isStaff", true}}));
  EXPECT_EQ(staff({"approve", "--post", std::to_string(id), "--as", a.email}).status, 0);
  ASSERT_EQ(staff({"revoke", a.email}).status, 0);
  EXPECT_EQ(staff({"hide", "--post", std::to_string(id), "--as", a.email}).status, 1);
  EXPECT_EQ(service_->get("/api/community/access").status, 401);
}

TEST_F(CommunityApi, PicturesAreNeverServedAsPublicUploadsAndLeaveWithTheAccount) {
  auto a = newAccount();
  auto picture = onePicture(a.token);
  auto file = service_->dataDir() / "uploads" / "community" / (picture + ".png");
  ASSERT_TRUE(std::filesystem::exists(file));
  auto publicPath = "/uploads/community/" + picture + ".png";
  EXPECT_EQ(service_->get(publicPath).status, 404);
  EXPECT_EQ(service_->get(publicPath, a.token).status, 404);
  // Nor can the shared upload route remove it behind the post's back.
  EXPECT_EQ(service_->del("/api/upload/image", {{"imagePath", publicPath}}, a.token).status, 404);
  EXPECT_TRUE(std::filesystem::exists(file));

  auto deleted = service_->del("/api/auth/delete-account", {{"email", a.email}}, a.token);
  ASSERT_EQ(deleted.status, 200) << deleted.raw;
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(CommunityApi, StaffReadWhatMembersWroteWithoutTheirTerminalObeyingIt) {
  auto a = newAccount();
  const std::string hostile = "第一行\n\x1b[2J\x1b]0;owned\x07第二行\xc2\x9b" "31m";
  auto id = post(a.token, hostile);
  auto queue = staff({"queue"});
  auto shown = staff({"show", "--post", std::to_string(id)});
  ASSERT_EQ(shown.status, 0) << shown.err;
  for (const auto& text : {queue.out, shown.out}) {
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find('\x07'), std::string::npos);
    EXPECT_EQ(text.find("\xc2\x9b"), std::string::npos);
  }
  EXPECT_NE(shown.out.find("第一行\n"), std::string::npos);
  EXPECT_NE(shown.out.find("第二行"), std::string::npos);

  // The whole thread of a feedback, oldest first, for answering it.
  auto fid = feedback(a.token, "同步总是失败，怎么办呢？");
  for (int i = 0; i < 22; ++i)
    service_->post("/api/feedback/" + std::to_string(fid) + "/thread", {{"content", "补充" + std::to_string(i)}},
                   a.token);
  auto thread = staff({"show", "--feedback", std::to_string(fid)});
  ASSERT_EQ(thread.status, 0) << thread.err;
  auto first = thread.out.find("补充0\n"), last = thread.out.find("补充21\n");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(last, std::string::npos);
  EXPECT_LT(first, last);
  EXPECT_NE(thread.out.find(a.email), std::string::npos);
  // Sign-up refuses an address with an 8-bit control character, but one stored before that rule
  // may still hold it; it is shown as a blank too.
  EXPECT_THROW(service_->signUp("csi\xc2\x9b" "31m@example.com"), std::exception);
  auto odd = service_->signUp("csi-odd@example.com");
  odd.email = "csi\xc2\x9b" "31m@example.com";
  service_->execSql("UPDATE users SET email = '" + odd.email + "' WHERE id = " + std::to_string(odd.id));
  auto oddId = feedback(odd.token, "我的邮箱地址有点奇怪哦");
  ASSERT_EQ(staff({"grant", odd.email}).status, 0);
  auto members = staff({"members"}).out;
  ASSERT_EQ(staff({"revoke", odd.email}).status, 0);
  for (const auto& text : {staff({"feedback"}).out,
                           staff({"show", "--feedback", std::to_string(oddId)}).out, members}) {
    EXPECT_EQ(text.find("\xc2\x9b"), std::string::npos);
    EXPECT_NE(text.find("csi 31m@example.com"), std::string::npos);
  }
  EXPECT_EQ(staff({"show", "--post", "999999"}).status, 1);
  EXPECT_EQ(staff({"show"}).status, 2);
}

TEST_F(CommunityApi, AuthorsShowTheLevelTheirGrowthReachedWhileGrowthIsOn) {
  auto a = newAccount(), b = newAccount();
  auto id = publishedPost(a.token, "看看我的等级");
  auto path = "/api/community/posts/" + std::to_string(id);
  service_->post(path + "/comments", {{"content", "我也来"}}, b.token);
  auto levelOf = [&](const std::string& token) {
    return std::pair(service_->get(path, token).body["data"]["authorLevel"],
                     service_->get(path + "/comments", token).body["data"]["comments"][0]["authorLevel"]);
  };
  EXPECT_EQ(levelOf(b.token), std::pair(Json(), Json()));

  auto uid = std::to_string(a.id), other = std::to_string(b.id);
  for (const auto& user : {uid, other})
    service_->execSql("INSERT INTO growth_state (user_id, enabled, onboarded, total_score, updated_at) VALUES (" +
                      user + ", 1, 1, 0, 0)");
  for (int level = 1; level <= 3; ++level)
    service_->execSql("INSERT INTO growth_badges (user_id, level, unlocked_at) VALUES (" + uid + ", " +
                      std::to_string(level) + ", 0)");
  service_->execSql("INSERT INTO growth_badges (user_id, level, unlocked_at) VALUES (" + other + ", 1, 0)");
  EXPECT_EQ(levelOf(b.token), std::pair(Json(3), Json(1)));

  // Growth switched off hides the figures, the level among them.
  service_->execSql("UPDATE growth_state SET enabled = 0 WHERE user_id = " + uid);
  EXPECT_EQ(levelOf(b.token), std::pair(Json(), Json(1)));
}

TEST_F(CommunityApi, TheAccountArchiveCarriesNoCommunityRowsOrPictures) {
  // Carried to another store, posts would skip its review and the staff role would come along.
  auto a = newAccount();
  ASSERT_EQ(staff({"grant", a.email}).status, 0);
  publishedPost(a.token, "归档里不该有我");
  post(a.token, "", {onePicture(a.token)});
  feedback(a.token, "这条私密反馈也不该被带走");
  auto archive = service_->get("/api/account/archive", a.token);
  ASSERT_EQ(archive.status, 200);
  ASSERT_NE(archive.raw.find("manifest.json"), std::string::npos);
  EXPECT_EQ(archive.raw.find("data/community_"), std::string::npos);
  EXPECT_EQ(archive.raw.find("uploads/community/"), std::string::npos);
}

}  // namespace
}  // namespace velmoria::testing
