#pragma once
// The device's key-value save store: one SQLite database file holding text keys and byte values.
// Keys and values travel as bound statement parameters, and every write is its own transaction,
// so a crash part-way leaves the last complete value of a key. A file that cannot serve as the
// store (not a database, damaged, locked by another process, read-only, its folder missing) is
// reported with one log line and the store goes on empty in memory: reads find nothing, writes
// last until the store is closed. A file found damaged later is reported the same way, once.
// Another program's write lock is waited for a bounded time; a write it still blocks is kept,
// read back from memory, and made at the next write or at the latest when the store closes.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class SaveStore {
 public:
  SaveStore();
  ~SaveStore();
  SaveStore(const SaveStore&) = delete;
  SaveStore& operator=(const SaveStore&) = delete;

  // Closes any open file, then opens path (created when missing; its folder must exist). Also
  // takes SQLite "file:" URIs and ":memory:". False when the file could not serve: the store is
  // then the empty in-memory one and the reason is in the log and in lastError().
  bool Open(const std::string& path);
  // Makes the kept writes (waiting for a lock up to kCloseWaitMs), then closes.
  void Close();

  bool isOpen() const;
  // True while the values go to a file (not the in-memory fallback).
  bool persistent() const { return persistent_; }
  const std::string& path() const { return path_; }
  const std::string& lastError() const { return lastError_; }

  // How long a statement waits for another program's lock: at opening and at each write, and for
  // the kept writes when the store closes.
  static constexpr int kBusyWaitMs = 1000;
  static constexpr int kCloseWaitMs = 3000;

  // False (with a log line) when the write failed; the key then keeps its earlier value. A write
  // another program's lock blocks is kept (true, with a log line) and made later.
  bool Set(std::string_view key, std::string_view value);
  std::optional<std::string> Get(std::string_view key);
  bool Has(std::string_view key);
  // True when a value was removed.
  bool Delete(std::string_view key);
  // The writes waiting for another program's lock to go.
  std::size_t keptWrites() const { return kept_.size(); }

 private:
  struct Db;
  bool OpenFile(const std::string& path, std::string& error);
  void OpenFallback();
  enum class Outcome { saved, busy, damaged, failed };
  // Puts (a value) or deletes (none) a key: kept, with the writes kept before it, until written.
  bool Write(std::string_view key, std::optional<std::string> value);
  // Writes the kept values in one transaction, waiting up to waitMs for a lock; they stay kept
  // while another program holds it.
  Outcome WriteKept(int waitMs);
  // A damaged file met during play: one log line, then the empty in-memory store.
  void Damaged(const char* what, int rc);
  std::unique_ptr<Db> db_;
  std::map<std::string, std::optional<std::string>, std::less<>> kept_;  // nullopt: a kept delete
  std::string path_;
  std::string lastError_;
  bool persistent_ = false;
};

// The user's data folder for an application: $XDG_DATA_HOME/appName, else
// $HOME/.local/share/appName; empty when neither variable is set.
std::string UserDataFolder(std::string_view appName);

}  // namespace eng
