#pragma once
// The loopback server's game side: accounts keyed by device identifier, the state download of a
// login, the storage of every upload (last write wins) and its echo at the next login, and likes.
// Pure logic on frames; the server calls it under its lock.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace loopback {

// What the server holds for one device. Bodies are kept as the client sent them.
struct Account {
  uint32_t sid = 0;
  std::string device;
  std::string userName, avatarLink;  // from 203
  // Upload command -> its last body (221, 311, 810, 1411, 1413, 1510-1514, 1516, 1517, 1610).
  std::map<int32_t, std::string> records;
  // Per-map uploads (1412, 1530-1533) -> MapIndex -> that map's item, serialised.
  std::map<int32_t, std::map<uint32_t, std::string>> perMap;
  // 1515 merged by StaffId, in the order first seen.
  std::vector<std::string> staffOrder;
  std::map<std::string, std::string> staff;
  uint32_t likeNumber = 0;
  std::vector<uint32_t> likersSinceQuery;  // likers since the last type-2 ranking query
  std::map<std::string, std::vector<uint32_t>> likedByDay;  // day -> sids this player liked
  std::string lastDisconnect;  // date-time text of the last disconnect, the echoed offline start
  int logins = 0;
};

class GameAccounts {
 public:
  // The connection's device is set by its login (100). Returns the answers to send, in order.
  // `now` is the date-time text in the client's format; a rejected frame adds a line to `rejected`.
  std::vector<std::vector<uint8_t>> OnFrame(std::string& device, int32_t cmd, const std::string& body,
                                            const std::string& now, std::vector<std::string>& rejected);
  void OnDisconnect(const std::string& device, const std::string& now);
  // The download of an account after its 205: the 20 record frames (a record not held goes
  // header-only, per-map lists sorted by MapIndex, 1402 first of them), then 104.
  std::vector<std::vector<uint8_t>> Download(const Account& a, const std::string& day) const;
  // 223 with the sids the player liked on that day.
  std::vector<uint8_t> LikeList(const Account& a, const std::string& day) const;

  const Account* AccountFor(const std::string& device) const;
  // Knob: a reconnect login (IsReconnect 1) also gets a fresh download.
  bool downloadOnReconnect = false;

 private:
  Account& Login(const std::string& device);
  void Store(Account& a, int32_t cmd, const std::string& body, std::vector<std::string>& rejected);

  std::map<std::string, Account> accounts_;
  uint32_t nextSid_ = 1001;
};

// The day part of a date-time text.
std::string DayOf(const std::string& dateTime);

}  // namespace loopback
