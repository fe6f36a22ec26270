// WeChat sign-in needs the hosted service's registration with WeChat; the
// local service has none and says so plainly instead of pretending.
#include "accounts/handlers.h"

#include "http/envelope.h"
#include "http/json_writer.h"

namespace velmoria::service::accounts {

namespace {

constexpr std::string_view kUnavailable =
    "本地服务不支持微信登录，请使用邮箱验证码或密码登录";

http::Response unavailable(const http::Request&) {
  return http::refusalEnvelope(501, kUnavailable, "PROVIDER_UNAVAILABLE");
}

// The settings page reads the binding state on every visit: the true state
// (nothing bound) keeps it quiet.
http::Response bindingInfo(const http::Request&) {
  http::JsonWriter w;
  w.beginObject()
      .field("isBound", false)
      .field("provider", "wechat")
      .key("boundAt")
      .null()
      .field("hasAvatar", false)
      .field("available", false)
      .field("message", kUnavailable)
      .endObject();
  return http::okEnvelope(w.text());
}

}  // namespace

void registerWeChatRoutes(app::Area& area) {
  auto& r = area.routes;
  const http::RouteOptions open{.signedIn = false};
  r.get("/auth/wechat/login-url", open, unavailable);
  r.post("/auth/wechat/complete-bind", open, unavailable);
  r.post("/auth/wechat/bind-to-email", open, unavailable);
  r.post("/auth/wechat/unbind", {.sessionOnly = true}, unavailable);
  r.get("/auth/wechat/binding-info", {.sessionOnly = true}, bindingInfo);
}

}  // namespace velmoria::service::accounts
