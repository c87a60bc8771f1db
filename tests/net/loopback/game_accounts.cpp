/*
 * Keeps accounts in memory by device string and turns incoming commands into framed replies.
 * OnFrame is the way in: command 100 finds or creates the account, writes its device to the
 * caller's variable and answers with user info and, as a rule, the whole download. Later commands
 * use that device to find the account and only change its state. Uploads are kept as serialized
 * bytes under their upload number; Download sends them back under the download number.
 * SetNewAccountState affects only accounts created after it.
 */
#include "loopback/game_accounts.h"

#include <algorithm>

#include "loopback/loopback_server.h"
#include "pb_cs_account.pb.h"
#include "pb_cs_bag.pb.h"
#include "pb_cs_login.pb.h"

namespace loopback {

namespace {
// The uploads echoed with the same layout: upload -> download command.
const std::map<int32_t, int32_t>& SameLayout() {
  // These bodies go back unparsed, so both messages of a pair must share field numbers and types:
  // what came in as 221 leaves as 220.
  static const std::map<int32_t, int32_t> m = {{221, 220},   {311, 310},   {810, 800},   {1411, 1401},
                                               {1413, 1403}, {1511, 1501}, {1512, 1502}, {1513, 1503},
                                               {1514, 1504}, {1516, 1506}, {1517, 1507}, {1610, 1600}};
  return m;
}

// Per-map uploads: each message is a MapList of items carrying MapIndex (field 1 of the list).
template <class Req>
bool StorePerMap(std::map<uint32_t, std::string>& into, const std::string& body) {
  // A body that does not parse changes nothing, as the return comes before the loop. Otherwise the
  // items are merged: an upload for map 2 replaces map 2 and leaves map 1 as it was.
  Req req;
  if (!req.ParseFromString(body)) return false;
  for (const auto& item : req.maplist()) into[item.mapindex()] = item.SerializeAsString();
  return true;
}
template <class Rep, class Item>
std::string PerMapReply(const std::map<uint32_t, std::string>& stored) {
  // Maps come out in ascending index order. With nothing stored the reply serializes to an empty
  // body.
  Rep rep;
  for (const auto& [index, bytes] : stored) {
    Item item;
    item.ParseFromString(bytes);
    *rep.add_maplist() = item;
  }
  return rep.SerializeAsString();
}
}  // namespace

// Takes the first ten characters, which is the day of a text shaped YYYY-MM-DD hh:mm:ss. A shorter
// text comes back whole.
std::string DayOf(const std::string& dateTime) { return dateTime.substr(0, std::min<size_t>(10, dateTime.size())); }

// Joins the digits and skips everything else, so "12-34" gives 1234 and a text without digits
// gives 0. The bound is tested before multiplying, so n never exceeds 999999999 and cannot
// overflow an int; later digits are ignored.
int DayNumber(const std::string& day) {
  int n = 0;
  for (char c : day)
    if (c >= '0' && c <= '9' && n < 100000000) n = n * 10 + (c - '0');
  return n;
}

std::string AvatarFrom(const std::string& origin, const std::string& link) {
  const size_t scheme = link.find("://");
  if (origin.empty() || scheme == std::string::npos) return link;
  // Starting 3 characters on skips "://", whose own slashes would otherwise be taken for the start
  // of the path.
  const size_t path = link.find('/', scheme + 3);
  if (path == std::string::npos || link.compare(path, 5, "/cdn/") != 0) return link;
  return origin + link.substr(path);
}

// All or nothing: a single record without an upload returns false with error set and leaves the
// earlier state in place. Record 1500 is refused, for example, because its upload 1510 has another
// layout.
bool GameAccounts::SetNewAccountState(const std::vector<std::pair<int32_t, std::string>>& downloadRecords,
                                      std::string& error) {
  // Download command -> the upload that stores the same layout.
  static const std::map<int32_t, int32_t> upload = [] {
    // These six are parsed and merged by Store; the pairs added below are the plain ones, turned
    // round.
    std::map<int32_t, int32_t> m = {{1402, 1412}, {1505, 1515}, {1520, 1530}, {1521, 1531}, {1522, 1532}, {1523, 1533}};
    for (auto [up, down] : SameLayout()) m[down] = up;
    return m;
  }();
  std::vector<std::pair<int32_t, std::string>> uploads;
  for (const auto& [cmd, body] : downloadRecords) {
    auto it = upload.find(cmd);
    if (it == upload.end()) {
      error = "record " + std::to_string(cmd) + " has no upload to keep it as";
      return false;
    }
    uploads.emplace_back(it->second, body);
  }
  newAccountUploads_ = std::move(uploads);
  return true;
}

// The pointer leads into accounts_ itself and is null for a device that has not logged in.
const Account* GameAccounts::AccountFor(const std::string& device) const {
  auto it = accounts_.find(device);
  return it == accounts_.end() ? nullptr : &it->second;
}

Account& GameAccounts::Login(const std::string& device) {
  // Inserts only when the device is new, so a returning device keeps its sid and its records.
  auto [it, fresh] = accounts_.try_emplace(device);
  if (fresh) {
    it->second.device = device;
    it->second.sid = nextSid_++;
    std::vector<std::string> ignored;  // checked when the state was set
    // The starting state goes through Store as if the player had uploaded it, so it is merged and
    // ordered like real uploads.
    for (const auto& [cmd, body] : newAccountUploads_) Store(it->second, cmd, body, ignored);
  }
  ++it->second.logins;
  return it->second;
}

// Sends a fixed sequence in which a record never uploaded still gets its frame, with an empty
// body. Command 104, also empty, comes last.
std::vector<std::vector<uint8_t>> GameAccounts::Download(const Account& a, const std::string& day) const {
  std::vector<std::vector<uint8_t>> out;
  auto record = [&](int32_t upload) {
    auto it = a.records.find(upload);
    return it == a.records.end() ? std::string() : it->second;
  };
  auto perMap = [&](int32_t upload) -> const std::map<uint32_t, std::string>& {
    // The lambda returns a reference, so the missing case needs an empty map that outlives the
    // call.
    static const std::map<uint32_t, std::string> none;
    auto it = a.perMap.find(upload);
    return it == a.perMap.end() ? none : it->second;
  };
  out.push_back(Frame(220, record(221)));
  out.push_back(LikeList(a, day));
  out.push_back(Frame(310, record(311)));
  out.push_back(Frame(800, record(810)));
  out.push_back(Frame(1401, record(1411)));
  out.push_back(Frame(1402, PerMapReply<pb_cs_bag::RepMapDataInfo, pb_cs_bag::MapData>(perMap(1412))));
  out.push_back(Frame(1403, record(1413)));
  {
    // The list moves from field 2 to field 3, and the server adds the offline start.
    std::string body;
    // Without an upload 1510 the body stays empty, so the offline start is not sent either.
    auto it = a.records.find(1510);
    if (it != a.records.end()) {
      pb_cs_bag::ReqUpdateAchieveInfo up;
      up.ParseFromString(it->second);
      pb_cs_bag::RepAchieveInfo rep;
      rep.set_offlinemaxduration(up.offlinemaxduration());
      rep.set_offlinestarttime(a.lastDisconnect);
      *rep.mutable_achievelist() = up.achievelist();
      body = rep.SerializeAsString();
    }
    out.push_back(Frame(1500, body));
  }
  for (int32_t upload : {1511, 1512, 1513, 1514}) out.push_back(Frame(SameLayout().at(upload), record(upload)));
  {
    std::string body;
    if (!a.staffOrder.empty()) {
      pb_cs_bag::RepStaffList rep;
      // Staff go out in the order they were first uploaded. at() relies on Store adding each id to
      // both staffOrder and staff.
      for (const auto& id : a.staffOrder) rep.add_stafflist()->ParseFromString(a.staff.at(id));
      body = rep.SerializeAsString();
    }
    out.push_back(Frame(1505, body));
  }
  out.push_back(Frame(1506, record(1516)));
  out.push_back(Frame(1507, record(1517)));
  out.push_back(Frame(1520, PerMapReply<pb_cs_bag::RepAdvInvestment, pb_cs_bag::AdvInvestmentData>(perMap(1530))));
  out.push_back(Frame(1521, PerMapReply<pb_cs_bag::RepEnvModule, pb_cs_bag::ModuleMapData>(perMap(1531))));
  out.push_back(Frame(1522, PerMapReply<pb_cs_bag::RepBoothModule, pb_cs_bag::ModuleMapData>(perMap(1532))));
  out.push_back(
      Frame(1523, PerMapReply<pb_cs_bag::RepWelcomeGuestsModule, pb_cs_bag::WelcomeGuestsData>(perMap(1533))));
  out.push_back(Frame(1600, record(1610)));
  out.push_back(Frame(104, ""));
  return out;
}

// Lists only the sids liked on the given day; on a day without likes the frame carries an empty
// list.
std::vector<uint8_t> GameAccounts::LikeList(const Account& a, const std::string& day) const {
  pb_cs_account::RepPushLikeList rep;
  auto it = a.likedByDay.find(day);
  if (it != a.likedByDay.end())
    for (uint32_t sid : it->second) rep.add_likeuserlist()->set_sid(sid);
  return Frame(223, rep.SerializeAsString());
}

// A typed body that does not parse is reported in rejected. A command with no case here is dropped
// without a report.
void GameAccounts::Store(Account& a, int32_t cmd, const std::string& body, std::vector<std::string>& rejected) {
  auto bad = [&] { rejected.push_back("upload " + std::to_string(cmd) + " does not parse"); };
  // Kept without parsing. 1510 is stored raw as well, but Download has to convert it.
  if (SameLayout().count(cmd) || cmd == 1510) {
    a.records[cmd] = body;
    return;
  }
  switch (cmd) {
    case 1412:
      // The index creates an empty entry even if parsing fails, which does no harm: Download gives
      // the same empty body for an empty entry and a missing one.
      if (!StorePerMap<pb_cs_bag::ReqUpdateMapDataInfo>(a.perMap[cmd], body)) bad();
      return;
    case 1530:
      if (!StorePerMap<pb_cs_bag::ReqUpdateAdvInvestment>(a.perMap[cmd], body)) bad();
      return;
    case 1531:
      if (!StorePerMap<pb_cs_bag::ReqUpdateEnvModule>(a.perMap[cmd], body)) bad();
      return;
    case 1532:
      if (!StorePerMap<pb_cs_bag::ReqUpdateBoothModule>(a.perMap[cmd], body)) bad();
      return;
    case 1533:
      if (!StorePerMap<pb_cs_bag::ReqUpdateWelcomeGuestsModule>(a.perMap[cmd], body)) bad();
      return;
    case 1515: {
      pb_cs_bag::ReqUpdateStaffList req;
      if (!req.ParseFromString(body)) return bad();
      for (const auto& s : req.stafflist()) {
        // Must come before the assignment below, which inserts the id; after it the count would
        // never be zero and the order would stay empty. A repeated id keeps its place and gets the
        // new data.
        if (!a.staff.count(s.staffid())) a.staffOrder.push_back(s.staffid());
        a.staff[s.staffid()] = s.SerializeAsString();
      }
      return;
    }
    case 203: {
      pb_cs_account::ReqUpdatePlayerInfo req;
      if (!req.ParseFromString(body)) return bad();
      a.userName = req.username();
      a.avatarLink = req.avatarlink();
      return;
    }
    default:
      break;
  }
}

// device is both input and output: an accepted login sets it, and later calls must pass it back to
// be matched to the account.
std::vector<std::vector<uint8_t>> GameAccounts::OnFrame(std::string& device, int32_t cmd, const std::string& body,
                                                       const std::string& now, std::vector<std::string>& rejected) {
  std::vector<std::vector<uint8_t>> out;
  if (cmd == 100) {
    pb_cs_login::ReqLogin req;
    // A refused login leaves device as it was and creates no account. isreconnect may be 0 or 1.
    if (!req.ParseFromString(body) || req.user().empty() || req.sdkid() != pb_cs_login::Test || req.platform() != 0 ||
        req.isreconnect() > 1) {
      rejected.push_back("login refused: " + req.ShortDebugString());
      return out;
    }
    device = req.user();
    Account& a = Login(device);
    pb_cs_account::RepUserInfo user;
    user.set_sid(a.sid);
    user.set_username(a.userName);
    user.set_avatarlink(AvatarFrom(avatarOrigin, a.avatarLink));
    out.push_back(Frame(205, user.SerializeAsString()));
    if (changed) changed(a);
    // A reconnecting client gets just frame 205 unless downloadOnReconnect is set; a fresh login
    // gets the download after it.
    if (req.isreconnect() == 0 || downloadOnReconnect) {
      auto download = Download(a, DayOf(now));
      out.insert(out.end(), download.begin(), download.end());
    }
    return out;
  }
  auto it = accounts_.find(device);
  if (device.empty() || it == accounts_.end()) {
    rejected.push_back("command " + std::to_string(cmd) + " before a login");
    return out;
  }
  Account& a = it->second;
  if (cmd == 222) {
    pb_cs_account::ReqUpdateLikeInfo req;
    if (!req.ParseFromString(body)) {
      rejected.push_back("upload 222 does not parse");
      return out;
    }
    const std::string day = DayOf(now);
    // When set, likeStore decides whether the like counts. Only the liker's day list is then kept
    // here; the target's counters are not touched.
    if (likeStore) {
      if (likeStore(a.sid, req.likesid(), day)) a.likedByDay[day].push_back(req.likesid());
      return out;
    }
    Account* target = nullptr;
    // accounts_ is keyed by device, so finding a sid takes a scan.
    for (auto& [d, other] : accounts_)
      if (other.sid == req.likesid()) target = &other;
    if (!target) {
      rejected.push_back("like for unknown sid " + std::to_string(req.likesid()));
      return out;
    }
    // The target's counters move only with a new entry in this list: liking the same sid twice in
    // a day raises likeNumber by 1, and again on the next day by another 1.
    auto& today = a.likedByDay[day];
    if (std::find(today.begin(), today.end(), target->sid) != today.end()) return out;  // once a day
    today.push_back(target->sid);
    ++target->likeNumber;
    target->likersSinceQuery.push_back(a.sid);
    return out;
  }
  Store(a, cmd, body, rejected);
  // Runs after any command that reaches Store, even one it rejected or dropped. Likes return
  // earlier and do not trigger it.
  if (changed) changed(a);
  return out;
}

// The time is sent as the offline start in frame 1500 at the next download. A connection that
// never logged in has no account and is ignored.
void GameAccounts::OnDisconnect(const std::string& device, const std::string& now) {
  auto it = accounts_.find(device);
  if (it != accounts_.end()) it->second.lastDisconnect = now;
}

}  // namespace loopback
