// Drives real webviews from a test: turns the main loop until something holds,
// runs script in a page, answering what it returned or threw, types into
// fields and keeps a picture of what the page shows.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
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
  while (!done() && Clock::now() < deadline)
    g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  return done();
}

// The answer of an asynchronous WebKit call, shared with its callback: when the
// caller gives up waiting, a late answer still lands in live memory.
template <typename Outcome>
class PendingAnswer {
 public:
  gpointer callbackData() const { return new std::shared_ptr<Outcome>(outcome_); }
  // In the callback: takes back the data handed out by callbackData().
  static std::shared_ptr<Outcome> claim(gpointer data) {
    std::unique_ptr<std::shared_ptr<Outcome>> held(static_cast<std::shared_ptr<Outcome>*>(data));
    return *held;
  }
  Outcome& operator*() const { return *outcome_; }
  Outcome* operator->() const { return outcome_.get(); }

 private:
  std::shared_ptr<Outcome> outcome_ = std::make_shared<Outcome>();
};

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
  };
  PendingAnswer<Outcome> outcome;
  webkit_web_view_call_async_javascript_function(
      view, wrapped.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        auto out = PendingAnswer<Outcome>::claim(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error);
        if (value) {
          GCharPtr text(jsc_value_to_string(value));
          out->text = text.get();
          g_object_unref(value);
        } else {
          out->text =
              json({{"ok", false},
                    {"error", std::string("script failed: ") + (error ? error->message : "")}})
                  .dump();
          g_clear_error(&error);
        }
        out->done = true;
      },
      outcome.callbackData());
  if (!spinUntil([&] { return outcome->done; }, limit))
    return {{"ok", false}, {"error", "timed out"}};
  return json::parse(outcome->text);
}

// Polls `body` (an async function body) in the page until it answers true.
inline bool waitInPage(WebKitWebView* view, const std::string& body, Clock::duration limit) {
  const nlohmann::json yes{{"ok", true}, {"value", true}};
  auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    if (evaluateInPage(view, body, deadline - Clock::now()) == yes) return true;
    spinUntil([] { return false; }, std::chrono::milliseconds(150));
  }
  return false;
}

// Script that types `text` into the field with `testId` in place of what it
// held. The editing engine inserts it, so the page sees the same input events
// as from a keyboard; a page that takes no text is an error.
inline std::string typeInto(const std::string& testId, const std::string& text) {
  using nlohmann::json;
  return "{ const field = document.querySelector(" + json("[data-testid=" + testId + "]").dump() +
         "); if (!field) throw new Error(" + json("no field " + testId).dump() +
         "); field.focus(); field.select(); if (!document.execCommand('insertText', false, " +
         json(text).dump() + ")) throw new Error(" +
         json("the page took no typed text in " + testId).dump() + "); }";
}

// Writes what the view shows as a PNG; false when WebKit gave no picture in time.
inline bool saveSnapshot(WebKitWebView* view, const std::filesystem::path& file,
                         Clock::duration limit) {
  struct Outcome {
    bool done = false;
    cairo_surface_t* surface = nullptr;
    ~Outcome() {
      if (surface) cairo_surface_destroy(surface);
    }
  };
  PendingAnswer<Outcome> outcome;
  webkit_web_view_get_snapshot(
      view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        auto out = PendingAnswer<Outcome>::claim(data);
        out->surface =
            webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        out->done = true;
      },
      outcome.callbackData());
  if (!spinUntil([&] { return outcome->done; }, limit) || !outcome->surface) return false;
  std::filesystem::create_directories(file.parent_path());
  return cairo_surface_write_to_png(outcome->surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
}

// The body of a window-test program's main: GTK needs a display, and a hung webview
// or service must not hold the suite, so the program ends itself after `limitSeconds`.
inline int runWindowTests(int argc, char** argv, unsigned limitSeconds) {
  testing::InitGoogleTest(&argc, argv);
  if (!testing::GTEST_FLAG(list_tests)) {
    if (!gtk_init_check(&argc, &argv)) {
      std::fputs("no display: run these tests through scripts/with-display.sh\n", stderr);
      return 1;
    }
    alarm(limitSeconds);
  }
  return RUN_ALL_TESTS();
}

}  // namespace velmoria::shell::gtk::testing_support
