#include "engine/save_store.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

#include "engine/log.h"

namespace eng {

struct SaveStore::Db {
  sqlite3* db = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* del = nullptr;
  ~Db() {
    sqlite3_finalize(put);
    sqlite3_finalize(get);
    sqlite3_finalize(del);
    if (db) sqlite3_close_v2(db);
  }
};

namespace {

// Leaves a statement ready for its next use however the call ends.
struct StmtUse {
  sqlite3_stmt* s;
  ~StmtUse() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

// A null data pointer would bind SQL NULL; an empty key or value is a real, empty text.
const char* Data(std::string_view v) { return v.data() ? v.data() : ""; }

std::string Reason(sqlite3* db, int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB: return "is not a database";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "is locked by another program";
    case SQLITE_READONLY: return "is read-only";
    case SQLITE_CANTOPEN: return "cannot be opened (is its folder missing?)";
    default: break;
  }
  return std::string("cannot serve as a save store (") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ")";
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

int Prepare(sqlite3* db, const char* sql, sqlite3_stmt** out) {
  return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
}

// Schema and statements; the first statement that touches the file finds out what it is.
int Setup(sqlite3* db, sqlite3_stmt** put, sqlite3_stmt** get, sqlite3_stmt** del) {
  int rc = Exec(db, "PRAGMA journal_mode=WAL");
  if (rc == SQLITE_OK) rc = Exec(db, "PRAGMA synchronous=NORMAL");
  if (rc == SQLITE_OK)
    rc = Exec(db, "CREATE TABLE IF NOT EXISTS kv(k TEXT PRIMARY KEY NOT NULL, v BLOB NOT NULL) WITHOUT ROWID");
  // A write lock taken and given back: a file another program holds, or one we may not write,
  // shows itself here rather than at the first save.
  if (rc == SQLITE_OK) rc = Exec(db, "BEGIN IMMEDIATE");
  if (rc == SQLITE_OK) rc = Exec(db, "COMMIT");
  if (rc == SQLITE_OK)
    rc = Prepare(db, "INSERT INTO kv(k, v) VALUES(?1, ?2) ON CONFLICT(k) DO UPDATE SET v = excluded.v", put);
  if (rc == SQLITE_OK) rc = Prepare(db, "SELECT v FROM kv WHERE k = ?1", get);
  if (rc == SQLITE_OK) rc = Prepare(db, "DELETE FROM kv WHERE k = ?1", del);
  return rc;
}

}  // namespace

SaveStore::SaveStore() = default;
SaveStore::~SaveStore() = default;

bool SaveStore::isOpen() const { return db_ && db_->db; }

void SaveStore::Close() {
  db_.reset();
  persistent_ = false;
}

bool SaveStore::OpenFile(const std::string& path, std::string& error) {
  auto db = std::make_unique<Db>();
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI;
  int rc = sqlite3_open_v2(path.c_str(), &db->db, flags, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_extended_result_codes(db->db, 1);
    sqlite3_busy_timeout(db->db, 200);
    // A file the system will not let us write is opened for reading only, without an error.
    if (sqlite3_db_readonly(db->db, "main") == 1) rc = SQLITE_READONLY;
  }
  if (rc == SQLITE_OK) rc = Setup(db->db, &db->put, &db->get, &db->del);
  if (rc != SQLITE_OK) {
    error = Reason(db->db, rc);
    return false;
  }
  db_ = std::move(db);
  return true;
}

void SaveStore::OpenFallback() {
  std::string ignored;
  OpenFile(":memory:", ignored);
}

bool SaveStore::Open(const std::string& path) {
  Close();
  path_ = path;
  lastError_.clear();
  std::string error;
  if (OpenFile(path, error)) {
    persistent_ = path != ":memory:";
    return true;
  }
  lastError_ = "save store " + path + " " + error;
  Log::Error(lastError_ + "; the game goes on with an empty store that is not saved");
  OpenFallback();
  return false;
}

bool SaveStore::Set(std::string_view key, std::string_view value) {
  if (!isOpen()) return false;
  sqlite3* db = db_->db;
  int rc = Exec(db, "BEGIN IMMEDIATE");
  if (rc == SQLITE_OK) {
    StmtUse use{db_->put};
    sqlite3_bind_text(use.s, 1, Data(key), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_blob(use.s, 2, Data(value), static_cast<int>(value.size()), SQLITE_STATIC);
    rc = sqlite3_step(use.s);
    if (rc == SQLITE_DONE) rc = Exec(db, "COMMIT");
    if (rc != SQLITE_OK) Exec(db, "ROLLBACK");
  }
  if (rc != SQLITE_OK) {
    Log::Error("save store " + path_ + ": the value of " + std::string(key) + " was not saved (" + sqlite3_errmsg(db) + ")");
    return false;
  }
  return true;
}

std::optional<std::string> SaveStore::Get(std::string_view key) const {
  if (!isOpen()) return std::nullopt;
  StmtUse use{db_->get};
  sqlite3_bind_text(use.s, 1, Data(key), static_cast<int>(key.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(use.s);
  if (rc == SQLITE_ROW) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(use.s, 0));
    const int n = sqlite3_column_bytes(use.s, 0);
    return std::string(bytes ? bytes : "", static_cast<size_t>(n));
  }
  if (rc != SQLITE_DONE)
    Log::Error("save store " + path_ + ": the value of " + std::string(key) + " could not be read (" +
               sqlite3_errmsg(db_->db) + ")");
  return std::nullopt;
}

bool SaveStore::Has(std::string_view key) const { return Get(key).has_value(); }

bool SaveStore::Delete(std::string_view key) {
  if (!isOpen()) return false;
  sqlite3* db = db_->db;
  int rc = Exec(db, "BEGIN IMMEDIATE");
  bool removed = false;
  if (rc == SQLITE_OK) {
    StmtUse use{db_->del};
    sqlite3_bind_text(use.s, 1, Data(key), static_cast<int>(key.size()), SQLITE_STATIC);
    rc = sqlite3_step(use.s);
    removed = rc == SQLITE_DONE && sqlite3_changes(db) > 0;
    if (rc == SQLITE_DONE) rc = Exec(db, "COMMIT");
    if (rc != SQLITE_OK) Exec(db, "ROLLBACK");
  }
  if (rc != SQLITE_OK) {
    Log::Error("save store " + path_ + ": " + std::string(key) + " was not deleted (" + sqlite3_errmsg(db) + ")");
    return false;
  }
  return removed;
}

std::string UserDataFolder(std::string_view appName) {
  namespace fs = std::filesystem;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / appName).string();
  if (const char* home = std::getenv("HOME"); home && *home)
    return (fs::path(home) / ".local" / "share" / appName).string();
  return {};
}

}  // namespace eng
