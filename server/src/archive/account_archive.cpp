/*
 * Turns one account into ZIP bytes and merges such bytes into an account. Both directions walk the
 * list from personalTables, and both read archive_imports, which ties a local row to the origin
 * string it first had, so origins survive a chain of exports and imports. On import one Importer
 * carries the shared state. Uploads go first and fill the path pairs used to rewrite text; then
 * the account settings are merged; then the tables follow in link order, since a row's links can
 * be translated only once the rows they point to have their new ids.
 */
#include "archive/account_archive.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "archive/tables.h"
#include "archive/zip.h"
#include "db/database.h"
#include "records/repository.h"
#include "shared/upload_store.h"
#include "util/clock.h"

namespace velmoria::service::archive {

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

constexpr std::string_view kFormat = "velmoria-archive";

std::string quoted(const std::string& identifier) {
  // Identifiers come from the store's catalogue; quoting keeps a reserved word usable.
  return "\"" + identifier + "\"";
}

// Reads in binary so that the bytes of a picture stay unchanged. A file that cannot be opened
// gives an empty string, not an error.
std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Where each row of `table` imported into this account came from.
std::map<std::int64_t, std::string> originsOf(db::Connection& conn, std::int64_t userId,
                                              const std::string& table) {
  // Keyed by local id, because the export holds a row and asks for its origin; knownOrigin asks
  // the other way round.
  std::map<std::int64_t, std::string> origins;
  auto s = conn.prepare(
      "SELECT local_id, origin FROM archive_imports WHERE user_id = ? AND table_name = ?");
  s.bindAll(userId, table);
  while (s.step())
    origins[s.int64(0)] = s.text(1);
  return origins;
}

// Null is settled before the type, so a null in a column of any type becomes JSON null and not 0
// or an empty text.
Json readValue(db::Statement& s, int column, ColumnType type) {
  if (s.isNull(column)) return nullptr;
  switch (type) {
    case ColumnType::Integer:
      return s.int64(column);
    case ColumnType::Real:
      return s.real(column);
    case ColumnType::Text:
      return s.text(column);
  }
  return nullptr;
}

}  // namespace

// Builds the archive in memory and returns it whole. It makes many separate queries, so the caller
// has to hold one transaction around the call if the tables are to agree with each other. An
// account that does not exist throws ImportError, though nothing is being imported.
std::string exportAccount(db::Connection& conn, std::int64_t userId, const fs::path& uploadsDir,
                          std::string_view storeId, std::int64_t nowMs) {
  ZipWriter zip;
  Json manifest = {{"format", kFormat},
                   {"version", kArchiveVersion},
                   {"store", storeId},
                   {"exportedAt", util::isoUtc(nowMs)},
                   {"tables", Json::object()}};
  {
    auto s =
        conn.prepare("SELECT nickname, settings, tag_colors, timezone FROM users WHERE id = ?");
    s.bindAll(userId);
    if (!s.step()) throw ImportError("no such account");
    Json account = {{"nickname", s.text(0)},
                    {"settings", Json::parse(s.text(1), nullptr, false)},
                    {"tagColors", Json::parse(s.text(2), nullptr, false)},
                    {"timezone", s.text(3)}};
    zip.add("account.json", account.dump());
  }
  for (const auto& table : personalTables(conn)) {
    // The columns are named one by one in the order of table.columns, so that result column i is
    // table.columns[i] in the loop below.
    std::string columns;
    for (const auto& c : table.columns)
      columns += (columns.empty() ? "" : ", ") + quoted(c.name);
    // Ordering by id puts a parent row ahead of children created after it, which lets the import
    // resolve a table's links to itself in a single pass. Tables without an id have nothing to
    // link to and come in no fixed order.
    auto s = conn.prepare("SELECT " + columns + " FROM " + quoted(table.name) +
                          " WHERE user_id = ?" + (table.hasId ? " ORDER BY id" : ""));
    s.bindAll(userId);
    auto origins =
        table.hasId ? originsOf(conn, userId, table.name) : decltype(originsOf(conn, 0, "")){};
    Json rows = Json::array();
    while (s.step()) {
      Json row = Json::object();
      for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const auto& c = table.columns[i];
        // The owner is left out because the import fills in the importing account itself.
        if (c.name == "user_id") continue;
        row[c.name] = readValue(s, static_cast<int>(i), c.type);
      }
      if (table.hasId) {
        auto id = row.value("id", std::int64_t{0});
        auto known = origins.find(id);
        row["_origin"] = known != origins.end()
                             ? known->second
                             : std::string(storeId) + ":" + table.name + ":" + std::to_string(id);
      }
      rows.push_back(std::move(row));
    }
    manifest["tables"][table.name] = rows.size();
    zip.add("data/" + table.name + ".json", rows.dump());
  }
  shared::UploadStore uploads(uploadsDir);
  Json files = Json::array();
  auto uploadOrigins = originsOf(conn, userId, "uploads");
  for (const auto& publicPath : uploads.pathsOf(conn, userId)) {
    auto parts = shared::parseUploadPath(publicPath);
    // Pictures of community posts stay with their posts (see tables.cpp).
    if (!parts || shared::isPrivateFolder(parts->folder)) continue;
    auto file = uploads.fileOf(parts->folder, parts->name);
    // An upload whose file is no longer on disk is left out of both the ZIP and the manifest's
    // list, and the export goes on.
    if (!file || !fs::is_regular_file(*file)) continue;
    zip.add("uploads/" + parts->folder + "/" + parts->name, readFile(*file));
    // An upload's origin ends in its public path where other rows have an id; importUploads relies
    // on this when it looks for a file of its own store.
    std::string origin = std::string(storeId) + ":uploads:" + publicPath;
    auto id = conn.prepare("SELECT id FROM uploads WHERE path = ? AND user_id = ?");
    id.bindAll(publicPath, userId);
    if (id.step()) {
      if (auto known = uploadOrigins.find(id.int64(0)); known != uploadOrigins.end())
        origin = known->second;
    }
    files.push_back({{"path", publicPath}, {"origin", origin}});
  }
  manifest["uploads"] = files;
  // Added last, because the row counts and the list of uploads are complete only now.
  zip.add("manifest.json", manifest.dump(2));
  return zip.finish();
}

namespace {

// State of one import. The preview flag is looked at only by importUploads, to keep files off the
// disk; rows and settings are written in a preview too and vanish with the caller's rollback. That
// way the counts and conflicts of a preview come from the same inserts as those of a real import.
struct Importer {
  db::Connection& conn;
  std::int64_t userId;
  std::string_view ownStore;
  bool preview;
  ImportReport report;
  // Old id → new id, per table; users map to the importing account.
  std::map<std::string, std::map<std::int64_t, std::int64_t>> ids;
  // Old upload path → new one.
  std::vector<std::pair<std::string, std::string>> uploadPaths;

  // Finds the local row that already stands for an origin, first among remembered imports, then
  // among the account's own rows. An empty result means the row is new here.
  std::optional<std::int64_t> knownOrigin(const std::string& origin, const std::string& table) {
    auto s = conn.prepare("SELECT local_id FROM archive_imports WHERE user_id = ? AND origin = ?");
    s.bindAll(userId, origin);
    if (s.step()) return s.int64(0);
    // A row of this very store and account (an account's own archive).
    auto prefix = std::string(ownStore) + ":" + table + ":";
    if (origin.starts_with(prefix)) {
      auto id = std::strtoll(origin.c_str() + prefix.size(), nullptr, 10);
      auto own = conn.prepare("SELECT 1 FROM " + quoted(table) + " WHERE id = ? AND user_id = ?");
      own.bindAll(id, userId);
      if (own.step()) return id;
    }
    return std::nullopt;
  }

  // The first local id remembered for an origin stays; a second one for the same origin is dropped
  // without an error.
  void remember(const std::string& origin, const std::string& table, std::int64_t localId) {
    conn.prepare(
            "INSERT INTO archive_imports (user_id, origin, table_name, local_id) VALUES (?, ?, ?, "
            "?)"
            " ON CONFLICT (user_id, origin) DO NOTHING")
        .bindAll(userId, origin, table, localId)
        .run();
  }

  // Replaces old upload paths wherever they occur inside a text, so a path within longer content
  // is found too. The search goes on after the inserted path, which keeps a new path that contains
  // the old one from being replaced without end.
  std::string rewriteUploads(std::string text) const {
    for (const auto& [from, to] : uploadPaths) {
      for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
      }
    }
    return text;
  }

  // False when the value cannot go into the column.
  static bool bindValue(db::Statement& s, int index, const Json& value, const Column& column) {
    if (value.is_null()) {
      // A refusal here makes importTable drop this one row; the rest of the import goes on.
      if (!column.nullable) return false;
      s.bind(index, nullptr);
      return true;
    }
    switch (column.type) {
      case ColumnType::Integer:
        // A JSON boolean is stored as 1 or 0. A fraction such as 1.5 or a number written as text
        // is refused, not converted.
        if (value.is_boolean()) {
          s.bind(index, value.get<bool>() ? 1 : 0);
        } else if (value.is_number_integer()) {
          s.bind(index, value.get<std::int64_t>());
        } else {
          return false;
        }
        return true;
      case ColumnType::Real:
        // Whole numbers are accepted too: 3 is bound as 3.0.
        if (!value.is_number()) return false;
        s.bind(index, value.get<double>());
        return true;
      case ColumnType::Text:
        if (!value.is_string()) return false;
        s.bind(index, value.get<std::string>());
        return true;
    }
    return false;
  }

  // Has a side effect: a record that overlaps is also entered in the report's conflicts, so call
  // it once per row. Missing times count as 0.
  bool recordOverlaps(const Json& row) {
    auto start = row.value("start_time", std::int64_t{0});
    auto end = row.value("end_time", std::int64_t{0});
    auto overlap = records::RecordRepository(conn).firstOverlap(userId, start, end);
    if (!overlap) return false;
    report.conflicts.push_back({"records", row.value("content", ""), start, end});
    return true;
  }

  // Takes the rows in file order, and each one ends in one of four ways: added, skipped as already
  // there, reported as a conflict, or dropped uncounted because it is malformed or does not fit
  // the table. For tables with an id, both added and skipped rows enter the id map, which later
  // tables use for their links.
  void importTable(const Table& table, const Json& rows) {
    auto& added = report.added[table.name];
    auto& skipped = report.skipped[table.name];
    auto& mapped = ids[table.name];
    for (const auto& row : rows) {
      if (!row.is_object()) continue;
      std::optional<std::int64_t> oldId;
      std::string origin;
      if (table.hasId) {
        if (!row.contains("id") || !row["id"].is_number_integer()) continue;
        oldId = row["id"].get<std::int64_t>();
        origin = row.value("_origin", "");
        if (origin.empty()) continue;
        if (auto existing = knownOrigin(origin, table.name)) {
          // The old id is mapped even though nothing is written, since new rows further on may
          // link to this existing one.
          mapped[*oldId] = *existing;
          ++skipped;
          continue;
        }
      }
      // Comes after the origin check, so a record imported before counts as skipped and is not
      // reported as overlapping itself. A conflicting record gets no entry in the id map, so a row
      // linking to it loses the link, or is dropped when the link may not be null.
      if (table.name == "records" && recordOverlaps(row)) continue;

      std::vector<const Column*> columns;
      std::vector<Json> values;
      bool usable = true;
      // Goes by the table's columns, not the row's keys: a key the store has no column for is
      // ignored, and names from the archive never reach the SQL text.
      for (const auto& c : table.columns) {
        // Left out so that the store gives a new id; the old one may be taken here.
        if (c.name == "id" && table.hasId) continue;
        if (c.name == "user_id") {
          columns.push_back(&c);
          values.push_back(userId);
          continue;
        }
        if (!row.contains(c.name)) continue;  // the store's default
        Json value = row[c.name];
        auto link = std::find_if(table.links.begin(), table.links.end(),
                                 [&](const Link& l) { return l.column == c.name; });
        if (link != table.links.end() && value.is_number_integer()) {
          if (link->table == "users") {
            value = userId;
          } else {
            auto target = ids[link->table].find(value.get<std::int64_t>());
            if (target != ids[link->table].end()) {
              value = target->second;
            } else if (c.nullable) {
              value = nullptr;  // the row it pointed to is not in the archive
            } else {
              // A link that may not be null and has no target cannot be written, so the whole row
              // is given up.
              usable = false;
              break;
            }
          }
        } else if (value.is_string() && c.type == ColumnType::Text) {
          value = rewriteUploads(value.get<std::string>());
        }
        columns.push_back(&c);
        values.push_back(std::move(value));
      }
      if (!usable) continue;
      std::string names, marks;
      for (const auto* c : columns) {
        names += (names.empty() ? "" : ", ") + quoted(c->name);
        marks += marks.empty() ? "?" : ", ?";
      }
      std::string sql =
          "INSERT INTO " + quoted(table.name) + " (" + names + ") VALUES (" + marks + ")";
      // A table with an id needs the new one back for the map. One without an id has no origin
      // either, so its own unique keys decide whether the row is there already; the conflict then
      // changes nothing and is counted as skipped below.
      sql += table.hasId ? " RETURNING id" : " ON CONFLICT DO NOTHING";
      auto s = conn.prepare(sql);
      for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!bindValue(s, static_cast<int>(i + 1), values[i], *columns[i])) {
          usable = false;
          break;
        }
      }
      if (!usable) continue;
      if (table.hasId) {
        auto newId = s.returnedId();
        // Set before the next row is read, so a child later in the same table finds its parent.
        mapped[*oldId] = newId;
        remember(origin, table.name, newId);
      } else {
        s.run();
        if (conn.changes() == 0) {
          ++skipped;
          continue;
        }
      }
      // The row went in by plain SQL, so the repository is handed the new record's length here:
      // start 1000 and end 4000 pass 3000.
      if (table.name == "records") {
        records::RecordRepository(conn).widenSpan(
            userId,
            row.value("end_time", std::int64_t{0}) - row.value("start_time", std::int64_t{0}));
      }
      ++added;
    }
  }

  // Stores the pictures this account does not have yet and pairs each old path with the local one
  // in uploadPaths. An entry that is listed but missing from the ZIP, or is not a picture, is
  // passed over without failing the import.
  void importUploads(const std::map<std::string, std::string>& entries, const Json& manifest,
                     const fs::path& uploadsDir) {
    shared::UploadStore store(uploadsDir);
    for (const auto& upload : manifest.value("uploads", Json::array())) {
      if (!upload.is_object() || !upload["path"].is_string() || !upload["origin"].is_string())
        continue;
      auto publicPath = upload["path"].get<std::string>();
      auto origin = upload["origin"].get<std::string>();
      auto parts = shared::parseUploadPath(publicPath);
      if (!parts || shared::isPrivateFolder(parts->folder)) continue;
      auto entry = entries.find("uploads/" + parts->folder + "/" + parts->name);
      if (entry == entries.end()) continue;
      auto kind = shared::sniffImage(entry->second);
      if (!kind) continue;  // only pictures are ever stored
      // The join asks for the upload row as well, so a remembered origin counts only while its
      // upload still exists.
      auto known = conn.prepare(
          "SELECT u.path FROM archive_imports a JOIN uploads u ON u.id = a.local_id"
          " WHERE a.user_id = ? AND a.origin = ?");
      known.bindAll(userId, origin);
      if (known.step()) {
        uploadPaths.emplace_back(publicPath, known.text(0));
        continue;
      }
      auto ownPrefix = std::string(ownStore) + ":uploads:";
      if (origin.starts_with(ownPrefix)) {
        // A file of this very store: there already when it is this account's.
        auto own = conn.prepare("SELECT 1 FROM uploads WHERE user_id = ? AND path = ?");
        auto ownPath = origin.substr(ownPrefix.size());
        own.bindAll(userId, ownPath);
        if (own.step()) {
          uploadPaths.emplace_back(publicPath, ownPath);
          continue;
        }
      }
      // Only counted: no path pair is made, so in a preview texts keep the old path of a picture
      // that would be new.
      if (preview) {
        ++report.uploads;
        continue;
      }
      // Every folder other than "avatars" ends up in "images", so the folder may change as well as
      // the name.
      auto stored = store.save(conn, userId, parts->folder == "avatars" ? "avatars" : "images",
                               *kind, entry->second, parts->name);
      // Noted straight after saving, before the queries that can still throw, because
      // importAccount removes exactly the files in this list when the import fails.
      report.writtenUploads.push_back(stored.path);
      auto id = conn.prepare("SELECT id FROM uploads WHERE path = ?");
      id.bindAll(stored.path);
      if (id.step()) remember(origin, "uploads", id.int64(0));
      uploadPaths.emplace_back(publicPath, stored.path);
      ++report.uploads;
    }
  }

  // Merges into the settings without overwriting what the account has. Unreadable account data is
  // not an object and is ignored, while unreadable settings on this side are treated as empty.
  void mergeAccount(const Json& account) {
    if (!account.is_object()) return;
    auto s = conn.prepare("SELECT settings, tag_colors, timezone FROM users WHERE id = ?");
    s.bindAll(userId);
    if (!s.step()) return;
    auto settings = Json::parse(s.text(0), nullptr, false);
    auto colors = Json::parse(s.text(1), nullptr, false);
    auto zone = s.text(2);
    if (!settings.is_object()) settings = Json::object();
    if (!colors.is_object()) colors = Json::object();
    // The tag library gains the archive's tags; a setting this account has not made yet is
    // taken from the archive (a person moving to a new account keeps their choices), one it
    // has stays as it is.
    auto incoming = account.value("settings", Json::object());
    if (incoming.is_object()) {
      for (const auto& [key, value] : incoming.items()) {
        // customTags is held back here because the two lists are united below, where a plain copy
        // would happen only for an account without the list.
        if (key != "customTags" && !settings.contains(key)) settings[key] = value;
      }
    }
    // The time zone is filled in only when this account has none, and one longer than 80 bytes is
    // not taken.
    if (zone.empty() && account.value("timezone", "").size() <= 80)
      zone = account.value("timezone", "");
    if (incoming.is_object() && incoming.contains("customTags") &&
        incoming["customTags"].is_array()) {
      // Own tags keep their place and unknown ones follow: ["a", "b"] with ["b", "c"] gives ["a",
      // "b", "c"]. Entries that are not strings are left out.
      auto tags = settings.value("customTags", Json::array());
      if (!tags.is_array()) tags = Json::array();
      for (const auto& tag : incoming["customTags"]) {
        if (tag.is_string() && std::find(tags.begin(), tags.end(), tag) == tags.end())
          tags.push_back(tag);
      }
      settings["customTags"] = tags;
    }
    auto incomingColors = account.value("tagColors", Json::object());
    if (incomingColors.is_object()) {
      for (const auto& [tag, color] : incomingColors.items()) {
        if (!colors.contains(tag) && color.is_string()) colors[tag] = color;
      }
    }
    conn.prepare("UPDATE users SET settings = ?, tag_colors = ?, timezone = ? WHERE id = ?")
        .bindAll(settings.dump(), colors.dump(), zone, userId)
        .run();
  }
};

}  // namespace

namespace {
void importRows(Importer& importer, const std::map<std::string, std::string>& entries);
}  // namespace

// Checks the container and the manifest before anything is written, then runs the import. It
// neither opens nor commits a transaction: on an exception the caller must roll back the rows,
// while the files are cleaned up here.
ImportReport importAccount(db::Connection& conn, std::int64_t userId, const fs::path& uploadsDir,
                           std::string_view archive, std::string_view storeId, bool preview) {
  std::map<std::string, std::string> entries;
  try {
    entries = readZip(archive);
  } catch (const ZipError& e) {
    // Callers then need to know only ImportError to tell a bad file from a failure of the store.
    throw ImportError(e.what());
  }
  auto manifestEntry = entries.find("manifest.json");
  if (manifestEntry == entries.end()) throw ImportError("no manifest");
  // Parsing without exceptions gives a discarded value for broken JSON, which is not an object and
  // so ends in the same refusal.
  auto manifest = Json::parse(manifestEntry->second, nullptr, false);
  if (!manifest.is_object() || manifest.value("format", "") != kFormat) {
    throw ImportError("not an archive of this app");
  }
  // A missing version reads as null and is refused too. With kArchiveVersion at 1, version 1
  // passes and 2 does not; raising the constant keeps older archives welcome.
  if (!manifest["version"].is_number_integer() ||
      manifest["version"].get<int>() > kArchiveVersion) {
    throw ImportError("made by a newer version");
  }
  Importer importer{conn, userId, storeId, preview, {}, {}, {}};
  try {
    // Must come before the rows: texts are rewritten as they are inserted, from the pairs
    // collected here.
    importer.importUploads(entries, manifest, uploadsDir);
    importRows(importer, entries);
  } catch (...) {
    // The caller's transaction takes the rows back; the pictures written for them go here.
    shared::UploadStore(uploadsDir).removeFiles(importer.report.writtenUploads);
    throw;
  }
  return importer.report;
}

namespace {

// Merges the account, then imports the tables in the order personalTables gives, which is what
// makes links resolvable. It ends by listing the data files that match no table of this store.
void importRows(Importer& importer, const std::map<std::string, std::string>& entries) {
  auto& conn = importer.conn;
  if (auto account = entries.find("account.json"); account != entries.end()) {
    importer.mergeAccount(Json::parse(account->second, nullptr, false));
  }
  std::set<std::string> known;
  for (const auto& table : personalTables(conn)) {
    known.insert(table.name);
    auto entry = entries.find("data/" + table.name + ".json");
    if (entry == entries.end()) continue;
    auto rows = Json::parse(entry->second, nullptr, false);
    // A table file that is absent is simply passed over, but one that is present and not an array
    // stops the whole import.
    if (!rows.is_array()) throw ImportError("a damaged table file");
    importer.importTable(table, rows);
  }
  for (const auto& [name, _] : entries) {
    if (!name.starts_with("data/") || !name.ends_with(".json")) continue;
    auto table = name.substr(5, name.size() - 10);
    if (!known.count(table)) importer.report.unknownTables.push_back(table);
  }
}

}  // namespace

}  // namespace velmoria::service::archive
