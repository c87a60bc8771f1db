/*
 * Runs eng::SaveStore against real SQLite files in a temporary folder, and eng::UserDataFolder
 * against changed environment variables. Tests of saved data write through one store, close it and
 * open a second on the same path, so the values read back come from the file and not from memory.
 * Faults are made for real: junk bytes, a read-only URI, overwritten pages, and locks held by a
 * raw sqlite3 connection or a forked process. The log is captured throughout the store tests,
 * because what the store reports, and how often, is part of what they check.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/log.h"
#include "engine/save_store.h"

namespace fs = std::filesystem;

namespace {

// Gives a test its own empty folder and an empty captured log, and removes the folder afterwards.
class SaveStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name keeps test binaries running side by side apart. The path is worked
    // out once, before any fork, so a child with another pid still opens the parent's file.
    dir_ = fs::temp_directory_path() /
           ("idlepark-store-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by a run that crashed under the same pid would hand a test an old save.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    eng::Log::StartCapture();
    // Some tests compare the exact number of log entries, so the count has to start at zero.
    eng::Log::Clear();
  }
  void TearDown() override {
    eng::Log::StopCapture();
    fs::remove_all(dir_);
  }
  // Only builds the path; the file appears when a store or a stream creates it.
  std::string File(const std::string& name = "save.db") const { return (dir_ / name).string(); }

  // After a fault the store still answers, empty, and keeps values only in memory.
  static void ExpectEmptyFallback(eng::SaveStore& s) {
    EXPECT_TRUE(s.isOpen());
    EXPECT_FALSE(s.persistent());
    // Two callers saved "k" to the file beforehand, so this shows the fallback does not serve the
    // file's contents.
    EXPECT_FALSE(s.Has("k"));
    EXPECT_TRUE(s.Set("k", "v"));
    EXPECT_EQ(s.Get("k"), "v");
  }

  fs::path dir_;
};

TEST_F(SaveStoreTest, KeysAndValuesRoundTripVerbatimAndSurviveAReopen) {
  // The explicit length matters: built from the literal alone, the string would end at the NUL and
  // hold just "a".
  const std::string nul("a\0b", 3);
  // The quote would end an SQL literal if keys or values were pasted into the statement text; it
  // is used as both key and value below.
  const std::string injection = "x'); DROP TABLE kv; --";
  {
    eng::SaveStore s;
    ASSERT_TRUE(s.Open(File()));
    EXPECT_TRUE(s.persistent());
    EXPECT_FALSE(s.Has("missing"));
    // A missing key gives nullopt, which callers can tell from a stored empty string (see "empty
    // value" below).
    EXPECT_EQ(s.Get("missing"), std::nullopt);
    EXPECT_TRUE(s.Set("k", "one"));
    EXPECT_TRUE(s.Set("k", "two"));  // overwrite
    EXPECT_TRUE(s.Set("", "empty key"));
    EXPECT_TRUE(s.Set("nul", nul));
    EXPECT_TRUE(s.Set(injection, injection));
    EXPECT_TRUE(s.Set("gone", "x"));
    EXPECT_TRUE(s.Delete("gone"));
    EXPECT_FALSE(s.Delete("gone"));  // a second delete removes nothing
    EXPECT_TRUE(s.Set("empty value", ""));
  }
  eng::SaveStore s;
  ASSERT_TRUE(s.Open(File()));
  EXPECT_EQ(s.Get("k"), "two");
  EXPECT_EQ(s.Get(""), "empty key");
  EXPECT_EQ(s.Get("nul"), nul);
  EXPECT_EQ(s.Get(injection), injection);
  EXPECT_FALSE(s.Has("gone"));
  EXPECT_EQ(s.Get("empty value"), "");
  EXPECT_TRUE(s.Has("empty value"));
  // Ordinary use, including reads and deletes of missing keys, logs nothing.
  EXPECT_TRUE(eng::Log::Entries().empty());
}

TEST_F(SaveStoreTest, AProcessThatDiesWithoutClosingLeavesItsLastSavedValue) {
  {
    eng::SaveStore s;
    ASSERT_TRUE(s.Open(File()));
    ASSERT_TRUE(s.Set("k", "before"));
  }
  const pid_t pid = ::fork();
  // A failed check inside the child would not reach the parent's test result, so the child only
  // writes and the parent checks the file afterwards.
  if (pid == 0) {
    eng::SaveStore s;
    s.Open(File());
    s.Set("k", "last");
    ::_exit(0);  // no close, no destructors
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Shows only that no signal ended the child; whether its write was saved is checked by the read
  // below, where a lost one would give "before".
  ASSERT_TRUE(WIFEXITED(status));
  eng::SaveStore s;
  ASSERT_TRUE(s.Open(File()));
  EXPECT_EQ(s.Get("k"), "last");
}

TEST_F(SaveStoreTest, AFileThatCannotServeIsReportedAndTheStoreGoesOnEmpty) {
  struct Case {
    const char* name;
    // A function, so that each file is made at its case's turn, just before it is opened.
    std::function<std::string()> prepare;  // returns the path to open
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"not a database",
       [&] {
         // The stream is a temporary that closes at the end of this statement, so the bytes are in
         // the file before the store opens it.
         std::ofstream(File("junk.db"), std::ios::binary) << std::string(4096, 'J');
         return File("junk.db");
       },
       "is not a database"},
      {"missing folder", [&] { return (dir_ / "no" / "such" / "folder" / "save.db").string(); }, "its folder missing"},
      {"a folder", [&] { return dir_.string(); }, "is a folder, not a file"},
      {"read-only",
       [&] {
         {
           // The inner scope closes the writing store before the same file is opened read-only.
           eng::SaveStore s;
           s.Open(File("ro.db"));
           s.Set("k", "saved");
         }
         // The system refuses writes to the file (root ignores file modes, so the URI says it).
         return "file:" + File("ro.db") + "?mode=ro";
       },
       "is read-only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a line logged by an earlier case could satisfy the checks of this one.
    eng::Log::Clear();
    const std::string path = c.prepare();
    eng::SaveStore s;
    EXPECT_FALSE(s.Open(path));
    EXPECT_TRUE(eng::Log::Contains(path)) << "the log line names the file";
    EXPECT_TRUE(eng::Log::Contains(c.reason));
    EXPECT_TRUE(eng::Log::Contains("empty store"));
    ExpectEmptyFallback(s);
  }
  // The junk file is left as it was.
  std::ifstream junk(File("junk.db"), std::ios::binary);
  // The same length and bytes show that neither the failed open nor the fallback's Set touched the
  // file.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(junk), {}), std::string(4096, 'J'));
}

TEST_F(SaveStoreTest, AFileLockedByAnotherProgramIsReportedAndNeitherSideIsHurt) {
  {
    eng::SaveStore s;
    ASSERT_TRUE(s.Open(File()));
    ASSERT_TRUE(s.Set("k", "theirs"));
  }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
  // EXCLUSIVE takes the lock at once; a plain BEGIN would wait for its first statement, and the
  // store would find the file free.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    eng::SaveStore s;
    EXPECT_FALSE(s.Open(File()));
    EXPECT_TRUE(eng::Log::Contains("is locked by another program"));
    ExpectEmptyFallback(s);
  }
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  eng::SaveStore s;
  ASSERT_TRUE(s.Open(File()));
  EXPECT_EQ(s.Get("k"), "theirs") << "the fallback's writes never reached the file";
}

// Another program's write lock: the write is kept, read back, and made once the lock is gone, at
// the next write or at the latest when the store closes; the log says both.
TEST_F(SaveStoreTest, AWriteBlockedByAnotherProgramsLockIsKeptAndMadeWhenTheStoreIsFree) {
  // Opened before the lock is taken, so Open succeeds and only the later writes are blocked.
  eng::SaveStore s;
  ASSERT_TRUE(s.Open(File()));
  ASSERT_TRUE(s.Set("k", "before"));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_TRUE(s.Set("contract", "signed"));
  EXPECT_TRUE(s.Delete("k"));
  // One set and one delete: a kept delete counts as a write too.
  EXPECT_EQ(s.keptWrites(), 2u);
  EXPECT_EQ(s.Get("contract"), "signed") << "a kept value reads back";
  // The file still holds "before" for this key; the kept delete has to hide it.
  EXPECT_FALSE(s.Has("k"));
  ASSERT_EQ(eng::Log::Entries().size(), 1u) << "one line when the first write is kept";
  EXPECT_TRUE(eng::Log::Contains("is locked by another program: the write of contract is kept"));
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  // This write goes through and takes the two kept ones with it; the log line lists all three
  // keys.
  EXPECT_TRUE(s.Set("next", "1"));
  EXPECT_EQ(s.keptWrites(), 0u);
  EXPECT_TRUE(eng::Log::Contains("the writes kept while it was locked are saved now (contract, k, next)"))
      << eng::Log::Entries().back().text;
  s.Close();
  eng::SaveStore again;
  ASSERT_TRUE(again.Open(File()));
  EXPECT_EQ(again.Get("contract"), "signed");
  EXPECT_FALSE(again.Has("k"));
  EXPECT_EQ(again.Get("next"), "1");
}

TEST_F(SaveStoreTest, AWriteKeptWhileAnotherProcessHeldTheLockIsMadeAtTheLatestOnClosing) {
  eng::SaveStore s;
  ASSERT_TRUE(s.Open(File()));
  // Two pipes, one for each direction: the child reports on "locked" that it holds the lock, and
  // the parent tells it on "release" to let go.
  int locked[2], release[2];
  ASSERT_EQ(::pipe(locked), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open(File().c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    // Failure is reported as 'n', so the parent's check fails instead of the parent waiting for a
    // lock that never comes.
    char c = ok ? 'y' : 'n';
    (void)!::write(locked[1], &c, 1);
    (void)!::read(release[0], &c, 1);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ::_exit(ok ? 0 : 1);
  }
  char c = 0;
  // Blocks until the child has answered; otherwise Set could run before the lock exists and
  // nothing would be kept.
  ASSERT_EQ(::read(locked[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_TRUE(s.Set("contract", "signed"));
  EXPECT_EQ(s.keptWrites(), 1u);
  // The other process lets go long before the game quits.
  (void)!::write(release[1], &c, 1);
  // Waiting for the child to exit makes sure its lock is gone before Close tries the kept write.
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // No write came after the release, so closing is what saves "contract".
  s.Close();
  EXPECT_TRUE(eng::Log::Contains("the writes kept while it was locked are saved now (contract)"));
  eng::SaveStore again;
  ASSERT_TRUE(again.Open(File()));
  EXPECT_EQ(again.Get("contract"), "signed");
  for (int fd : {locked[0], locked[1], release[0], release[1]}) ::close(fd);
}

// Games started at once on a fresh store: each waits for the other's set-up, none falls back.
TEST_F(SaveStoreTest, SeveralProcessesOpeningAFreshStoreAtOnceAllServe) {
  const int kRuns = 6;
  // The processes open together, once all are started: closing the pipe lets them all go.
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> pids;
  for (int i = 0; i < kRuns; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(start[1]);
      // Nothing is ever written to this pipe: the read returns at end of file, once every copy of
      // the write end is closed, including the one a child inherits and drops first.
      char c;
      (void)!::read(start[0], &c, 1);
      eng::SaveStore s;
      // Zero kept writes proves that the value went into the file and is not waiting behind
      // another process's lock.
      const bool ok = s.Open(File()) && s.Set("k" + std::to_string(i), "v") && s.keptWrites() == 0;
      // Closed by hand because _exit runs no destructors.
      s.Close();
      ::_exit(ok && eng::Log::Entries().empty() ? 0 : 1);
    }
    pids.push_back(pid);
  }
  ::close(start[0]);
  ::close(start[1]);
  for (pid_t pid : pids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  eng::SaveStore s;
  ASSERT_TRUE(s.Open(File()));
  for (int i = 0; i < kRuns; ++i) EXPECT_EQ(s.Get("k" + std::to_string(i)), "v") << i;
}

// Damaged pages are found when the store opens: one line, then the empty store says nothing more.
TEST_F(SaveStoreTest, AStoreWithDamagedPagesIsReportedOnceAndTheGameGoesOnWithAnEmptyStore) {
  {
    eng::SaveStore s;
    ASSERT_TRUE(s.Open(File()));
    // 200 values of 500 bytes are 100,000 bytes, over 24 pages of 4096, so the damage below falls
    // well inside the file.
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(s.Set("key" + std::to_string(i), std::string(500, 'v')));
  }
  const auto size = fs::file_size(File());
  ASSERT_GT(size, 8u * 4096u);
  {
    // Opening with both in and out keeps the contents; out alone would truncate the file.
    std::fstream f(File(), std::ios::in | std::ios::out | std::ios::binary);
    // Overwrites bytes 12288 to 28671 and leaves the start of the file, with SQLite's header,
    // intact, so it still looks like a database.
    f.seekp(3 * 4096);
    f << std::string(4 * 4096, '\xa5');
  }
  eng::Log::Clear();
  eng::SaveStore s;
  EXPECT_FALSE(s.Open(File()));
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(s.Has("key" + std::to_string(i)));
    EXPECT_TRUE(s.Set("key" + std::to_string(i), "new"));
  }
  // The four reads and four writes above added no line to the one from Open.
  ASSERT_EQ(eng::Log::Entries().size(), 1u);
  EXPECT_TRUE(eng::Log::Contains("is damaged"));
  EXPECT_TRUE(eng::Log::Contains("empty store"));
  ExpectEmptyFallback(s);
  EXPECT_EQ(fs::file_size(File()), size) << "the damaged file is left as it was";
}

TEST(UserDataFolderTest, FollowsXdgDataHomeElseHome) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // Copied into strings because setenv may invalidate the pointers getenv returned.
  const std::string savedXdg = xdg ? xdg : "", savedHome = home ? home : "";
  ::setenv("XDG_DATA_HOME", "/x/data", 1);
  ::setenv("HOME", "/h", 1);
  EXPECT_EQ(eng::UserDataFolder("idlepark"), "/x/data/idlepark");
  ::setenv("XDG_DATA_HOME", "", 1);
  // An empty XDG_DATA_HOME counts as unset.
  EXPECT_EQ(eng::UserDataFolder("idlepark"), "/h/.local/share/idlepark");
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  // With neither variable set the result is empty, not a path relative to the working folder.
  EXPECT_EQ(eng::UserDataFolder("idlepark"), "");
  // A variable that was unset at the start stays unset, instead of coming back as an empty string.
  if (xdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  if (home) ::setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
