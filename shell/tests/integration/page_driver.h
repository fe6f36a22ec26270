// Drives real webviews from a test: turns the main loop until something holds,
// and runs script in a page, answering what it returned or threw.
#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/gtk/glib_ptr.h"

namespace velmoria::shell::gtk::testing_support {

using Clock = std::chrono::steady_clock;

// Turns the main loop until `done` holds or `limit` passes; a short timer keeps
// the loop waking up so that the deadline is seen even when nothing happens.
inline bool spinUntil(const std::function<bool()>& done, Clock::duration limit) {
  auto deadline = Clock::now() + limit;
  guint tick = g_timeout_add(
      20, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && Clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  return done();
}

// Runs `body` (the body of an async function) in the page and answers
// {ok: true, value} or {ok: false, error}; a rejection with a plain text keeps
// that text, as the command bridge rejects with one.
inline nlohmann::json evaluateInPage(WebKitWebView* view, const std::string& body,
                                     Clock::duration limit) {
  using nlohmann::json;
  std::string wrapped =
      "try { return JSON.stringify({ ok: true, value: (await (async () => {" + body +
      "})()) ?? null }); } catch (e) { return JSON.stringify({ ok: false, error: typeof e === "
      "'string' ? e : String(e && e.message) }); }";
  struct Outcome {
    bool done = false;
    std::string text;
  } outcome;
  webkit_web_view_call_async_javascript_function(
      view, wrapped.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<Outcome*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error);
        if (value) {
          GCharPtr text(jsc_value_to_string(value));
          out->text = text.get();
          g_object_unref(value);
        } else {
          out->text = json({{"ok", false},
                            {"error", std::string("script failed: ") + (error ? error->message : "")}})
                          .dump();
          g_clear_error(&error);
        }
        out->done = true;
      },
      &outcome);
  if (!spinUntil([&] { return outcome.done; }, limit)) return {{"ok", false}, {"error", "timed out"}};
  return json::parse(outcome.text);
}

}  // namespace velmoria::shell::gtk::testing_support
