// A streaming JSON writer for replies. Large lists (hundreds of records) are
// written straight into the reply text, which is several times cheaper than
// building a document tree first. Small replies may use http/json.h instead.
//
//   JsonWriter w;
//   w.beginObject().key("id").value(7).key("tags").beginArray().value("a").endArray().endObject();
//   std::string text = w.take();
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmoria::service::http {

class JsonWriter {
 public:
  JsonWriter() = default;
  // A writer whose text already opens a success envelope around the data that
  // follows, so that okEnvelope(std::move(w)) hands the reply over without
  // copying it (list replies run to a hundred kilobytes).
  static JsonWriter forEnvelope();
  bool enveloped() const { return enveloped_; }
  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  JsonWriter& key(std::string_view name);
  JsonWriter& value(std::string_view text);
  JsonWriter& value(const char* text) { return value(std::string_view(text)); }
  JsonWriter& value(const std::string& text) { return value(std::string_view(text)); }
  JsonWriter& value(std::int64_t number);
  JsonWriter& value(int number) { return value(static_cast<std::int64_t>(number)); }
  JsonWriter& value(double number);
  JsonWriter& value(bool flag);
  JsonWriter& null();
  // Inserts text that is already valid JSON (a stored settings object).
  JsonWriter& raw(std::string_view json);
  // A value that `write` appends to the text itself, already valid JSON: for long lists whose
  // items are written with fixed keys, without a call per key.
  template <class Write>
  JsonWriter& rawWith(Write&& write) {
    separate();
    write(out_);
    return *this;
  }
  template <class T>
  JsonWriter& value(const std::optional<T>& maybe) {
    return maybe ? value(*maybe) : null();
  }
  template <class T>
  JsonWriter& field(std::string_view name, const T& v) {
    key(name);
    return value(v);
  }

  std::string take() { return std::move(out_); }
  const std::string& text() const { return out_; }
  void reserve(std::size_t n) { out_.reserve(n); }

 private:
  void separate();
  std::string out_;
  // One flag per open container: true once it holds an element.
  std::vector<bool> filled_;
  bool afterKey_ = false;
  bool enveloped_ = false;
};

// Appends `text` as a quoted JSON string.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace velmoria::service::http
