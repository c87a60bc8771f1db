#include "engine/save_store.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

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
    case SQLITE_CORRUPT: return std::string("is damaged (") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ")";
    default: break;
  }
  return std::string("cannot serve as a save store (") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ")";
}

// Why a file name does not open: a folder where the file belongs, a missing folder, or what the
// system said.
std::string CantOpen(const std::string& path, sqlite3* db) {
  static constexpr const char* kNoFolder = "cannot be opened (is its folder missing?)";
  if (path.rfind("file:", 0) == 0) return kNoFolder;  // a URI's file name is SQLite's to read
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return "is a folder, not a file";
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) return kNoFolder;
  const int sysErr = db ? sqlite3_system_errno(db) : 0;
  return sysErr ? std::string("cannot be opened (") + std::strerror(sysErr) + ")" : kNoFolder;
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

int Prepare(sqlite3* db, const char* sql, sqlite3_stmt** out) {
  return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
}

bool IsBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }
bool IsDamaged(int rc) { return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB; }

// Turning a fresh file to WAL raises a read lock to a write lock, where SQLite answers busy at
// once instead of waiting (two games doing it together would deadlock); so this wait is ours:
// the lock is let go between tries, for as long as any other statement waits.
int SwitchToWal(sqlite3* db) {
  constexpr int kStepMs = 5;
  int rc = Exec(db, "PRAGMA journal_mode=WAL");
  for (int waited = 0; IsBusy(rc) && waited < SaveStore::kBusyWaitMs; waited += kStepMs) {
    sqlite3_sleep(kStepMs);
    rc = Exec(db, "PRAGMA journal_mode=WAL");
  }
  return rc;
}

// Schema and statements; the first statement that touches the file finds out what it is.
int Setup(sqlite3* db, sqlite3_stmt** put, sqlite3_stmt** get, sqlite3_stmt** del) {
  int rc = SwitchToWal(db);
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

// The whole file read once: damaged pages show here, not one failed read or write at a time.
int CheckPages(sqlite3* db, std::string& problem) {
  sqlite3_stmt* check = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(check);
    if (rc == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
      const std::string answer = text ? text : "";
      rc = answer == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
      if (rc != SQLITE_OK) problem = answer;
    } else if (rc == SQLITE_DONE) {
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(check);
  return rc;
}

// One put (a value) or delete (none) in a transaction already begun.
int Apply(sqlite3_stmt* put, sqlite3_stmt* del, std::string_view key, const std::optional<std::string_view>& value) {
  StmtUse use{value ? put : del};
  sqlite3_bind_text(use.s, 1, Data(key), static_cast<int>(key.size()), SQLITE_STATIC);
  if (value) sqlite3_bind_blob(use.s, 2, Data(*value), static_cast<int>(value->size()), SQLITE_STATIC);
  const int rc = sqlite3_step(use.s);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The kept keys for the log: "contract1, deviceUniqueIdentifier".
std::string KeysOf(const std::map<std::string, std::optional<std::string>, std::less<>>& kept) {
  std::string keys;
  for (const auto& [k, v] : kept) keys += (keys.empty() ? "" : ", ") + k;
  return keys;
}

}  // namespace

SaveStore::SaveStore() = default;
SaveStore::~SaveStore() { Close(); }

bool SaveStore::isOpen() const { return db_ && db_->db; }

void SaveStore::Close() {
  if (!kept_.empty() && isOpen()) {
    const std::string keys = KeysOf(kept_);
    const Outcome done = WriteKept(kCloseWaitMs);
    if (done == Outcome::saved)
      Log::Warning("save store " + path_ + ": the writes kept while it was locked are saved now (" + keys + ")");
    else if (done == Outcome::busy)
      Log::Error("save store " + path_ + " is still locked by another program: not saved (" + keys + ")");
  }
  kept_.clear();
  db_.reset();
  persistent_ = false;
}

bool SaveStore::OpenFile(const std::string& path, std::string& error) {
  auto db = std::make_unique<Db>();
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI;
  int rc = sqlite3_open_v2(path.c_str(), &db->db, flags, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_extended_result_codes(db->db, 1);
    // Two games started at once both set up a fresh file: the second waits for the first.
    sqlite3_busy_timeout(db->db, kBusyWaitMs);
    // A file the system will not let us write is opened for reading only, without an error.
    if (sqlite3_db_readonly(db->db, "main") == 1) rc = SQLITE_READONLY;
  }
  std::string problem;
  if (rc == SQLITE_OK) rc = CheckPages(db->db, problem);
  if (rc == SQLITE_OK) rc = Setup(db->db, &db->put, &db->get, &db->del);
  if (rc != SQLITE_OK) {
    error = !problem.empty()                  ? "is damaged (" + problem + ")"
            : (rc & 0xff) == SQLITE_CANTOPEN ? CantOpen(path, db->db)
                                             : Reason(db->db, rc);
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

void SaveStore::Damaged(const char* what, int rc) {
  lastError_ = "save store " + path_ + " is damaged (" + what + " failed: " + sqlite3_errstr(rc) + ")";
  Log::Error(lastError_ + "; the game goes on with an empty store that is not saved");
  kept_.clear();
  db_.reset();
  persistent_ = false;
  OpenFallback();
}

SaveStore::Outcome SaveStore::WriteKept(int waitMs) {
  sqlite3* db = db_->db;
  sqlite3_busy_timeout(db, waitMs);
  int rc = Exec(db, "BEGIN IMMEDIATE");
  if (rc == SQLITE_OK) {
    for (const auto& [key, value] : kept_) {
      rc = Apply(db_->put, db_->del, key, value ? std::optional<std::string_view>(*value) : std::nullopt);
      if (rc != SQLITE_OK) break;
    }
    if (rc == SQLITE_OK) rc = Exec(db, "COMMIT");
    if (rc != SQLITE_OK) Exec(db, "ROLLBACK");
  }
  sqlite3_busy_timeout(db, kBusyWaitMs);
  if (rc == SQLITE_OK) {
    kept_.clear();
    return Outcome::saved;
  }
  if (IsBusy(rc)) return Outcome::busy;
  if (IsDamaged(rc)) {
    // The values go on in the empty store, for this run.
    auto values = std::move(kept_);
    Damaged("a write", rc);
    kept_ = std::move(values);
    return WriteKept(0) == Outcome::saved ? Outcome::damaged : Outcome::failed;
  }
  Log::Error("save store " + path_ + ": not saved (" + KeysOf(kept_) + "): " + sqlite3_errmsg(db));
  kept_.clear();
  return Outcome::failed;
}

bool SaveStore::Set(std::string_view key, std::string_view value) {
  if (!isOpen()) return false;
  return Write(key, std::string(value));
}

bool SaveStore::Write(std::string_view key, std::optional<std::string> value) {
  const bool waiting = !kept_.empty();
  kept_.insert_or_assign(std::string(key), std::move(value));
  const std::string keys = KeysOf(kept_);
  // Behind writes already kept this one goes with them, without waiting again.
  switch (WriteKept(waiting ? 0 : kBusyWaitMs)) {
    case Outcome::saved:
      if (waiting) Log::Warning("save store " + path_ + ": the writes kept while it was locked are saved now (" + keys + ")");
      return true;
    case Outcome::busy:
      if (!waiting)
        Log::Warning("save store " + path_ + " is locked by another program: the write of " + std::string(key) +
                     " is kept and made once the store is free");
      return true;
    case Outcome::damaged:
      return true;
    case Outcome::failed:
      break;
  }
  return false;
}

std::optional<std::string> SaveStore::Get(std::string_view key) {
  if (!isOpen()) return std::nullopt;
  if (auto it = kept_.find(key); it != kept_.end()) return it->second;
  int rc = SQLITE_OK;
  {
    StmtUse use{db_->get};
    sqlite3_bind_text(use.s, 1, Data(key), static_cast<int>(key.size()), SQLITE_STATIC);
    rc = sqlite3_step(use.s);
    if (rc == SQLITE_ROW) {
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(use.s, 0));
      const int n = sqlite3_column_bytes(use.s, 0);
      return std::string(bytes ? bytes : "", static_cast<size_t>(n));
    }
  }
  if (IsDamaged(rc)) {
    Damaged("a read", rc);
  } else if (rc != SQLITE_DONE) {
    Log::Error("save store " + path_ + ": the value of " + std::string(key) + " could not be read (" +
               sqlite3_errmsg(db_->db) + ")");
  }
  return std::nullopt;
}

bool SaveStore::Has(std::string_view key) { return Get(key).has_value(); }

bool SaveStore::Delete(std::string_view key) {
  if (!isOpen()) return false;
  const bool had = Has(key);
  return Write(key, std::nullopt) && had;
}

std::string UserDataFolder(std::string_view appName) {
  namespace fs = std::filesystem;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / appName).string();
  if (const char* home = std::getenv("HOME"); home && *home)
    return (fs::path(home) / ".local" / "share" / appName).string();
  return {};
}

}  // namespace eng
