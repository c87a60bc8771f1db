#pragma once
// The loopback server's game side: accounts keyed by device identifier, the state download of a
// login, the storage of every upload (last write wins) and its echo at the next login, and likes.
// Pure logic on frames; the server calls it under its lock.
#include <cstdint>
#include <functional>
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

  // The web server's side, when one runs beside the game server. With `likeStore` set a like (222)
  // is handed to it, and it decides: true for a like that counts (once per liker, target and
  // day), false for a repeat or an unknown player. `changed` hears of an account after its login
  // and after each upload.
  std::function<bool(uint32_t liker, uint32_t target, const std::string& day)> likeStore;
  std::function<void(const Account&)> changed;
  // Avatar links under "/cdn/" are served from this origin ("https://127.0.0.1:P") whatever host
  // they were stored with; empty: as stored.
  std::string avatarOrigin;

  // The state every new account starts with, as download records (a stored player state): kept
  // as though the device had uploaded it. False with the reason for a record that has no upload.
  bool SetNewAccountState(const std::vector<std::pair<int32_t, std::string>>& downloadRecords, std::string& error);

 private:
  Account& Login(const std::string& device);
  void Store(Account& a, int32_t cmd, const std::string& body, std::vector<std::string>& rejected);

  std::vector<std::pair<int32_t, std::string>> newAccountUploads_;
  std::map<std::string, Account> accounts_;
  uint32_t nextSid_ = 1001;
};

// The day part of a date-time text.
std::string DayOf(const std::string& dateTime);
// The avatar link as served from `origin`: a link under "/cdn/" moves to that origin; any other
// link, or any link with an empty origin, stays as it is.
std::string AvatarFrom(const std::string& origin, const std::string& link);
// A day text as a number: "2026/12/28" -> 20261228.
int DayNumber(const std::string& day);

}  // namespace loopback
