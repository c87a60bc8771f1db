#pragma once
// The device's key-value save store: one SQLite database file holding text keys and byte values.
// Keys and values travel as bound statement parameters, and every write is its own transaction,
// so a crash part-way leaves the last complete value of a key. A file that cannot serve as the
// store (not a database, locked by another process, read-only, its folder missing) is reported
// with one log line and the store goes on empty in memory: reads find nothing, writes last until
// the store is closed.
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
  void Close();

  bool isOpen() const;
  // True while the values go to a file (not the in-memory fallback).
  bool persistent() const { return persistent_; }
  const std::string& path() const { return path_; }
  const std::string& lastError() const { return lastError_; }

  // False (with a log line) when the write failed; the key then keeps its earlier value.
  bool Set(std::string_view key, std::string_view value);
  std::optional<std::string> Get(std::string_view key) const;
  bool Has(std::string_view key) const;
  // True when a value was removed.
  bool Delete(std::string_view key);

 private:
  struct Db;
  bool OpenFile(const std::string& path, std::string& error);
  void OpenFallback();
  std::unique_ptr<Db> db_;
  std::string path_;
  std::string lastError_;
  bool persistent_ = false;
};

// The user's data folder for an application: $XDG_DATA_HOME/appName, else
// $HOME/.local/share/appName; empty when neither variable is set.
std::string UserDataFolder(std::string_view appName);

}  // namespace eng
