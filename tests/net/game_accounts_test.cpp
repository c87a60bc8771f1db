// The loopback server's game state: logins by device, the download's order and echoes, the
// storage rules of the uploads, likes once a day, and what it refuses.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "loopback/game_accounts.h"
#include "net/frame_codec.h"
#include "pb_cs_account.pb.h"
#include "pb_cs_bag.pb.h"
#include "pb_cs_login.pb.h"

namespace {

using Frames = std::vector<std::vector<uint8_t>>;

// One decoded frame. The body is copied into a string because that is what ParseFromString and the
// emptiness checks take, and it outlives the frame it came from.
struct Decoded {
  int32_t cmd;
  std::string body;
};
// A frame that does not decode fails the test here but does not stop it, and it is left out of the
// result. The list can then be shorter than the input, so a check by index that follows may look
// at a different frame.
std::vector<Decoded> Decode(const Frames& frames) {
  std::vector<Decoded> out;
  for (const auto& f : frames) {
    std::string error;
    auto frame = game::FrameCodec::Decode(f, error);
    EXPECT_TRUE(frame) << error;
    if (frame) out.push_back({frame->cmd, std::string(frame->body.begin(), frame->body.end())});
  }
  return out;
}

// The defaults make a login the server accepts: first connection, the Test sdk, platform 0. The
// refusal cases change one argument at a time, so the cause of a refusal is clear.
std::string LoginBody(const std::string& user, uint32_t reconnect = 0, int sdk = pb_cs_login::Test, uint32_t platform = 0) {
  pb_cs_login::ReqLogin m;
  m.set_sdkid(static_cast<pb_cs_login::Sdk>(sdk));
  m.set_user(user);
  m.set_platform(platform);
  m.set_isreconnect(reconnect);
  return m.SerializeAsString();
}

class GameAccountsTest : public ::testing::Test {
 protected:
  // The device string stands for one connection. It starts empty, an accepted login writes the
  // user into it, and later frames pass it back to say who is sending. The rejected list grows
  // over all calls of a test, so a test that counts refusals after earlier traffic clears it
  // first.
  std::vector<Decoded> Send(std::string& device, int32_t cmd, const std::string& body, const std::string& now = kNow) {
    return Decode(accounts.OnFrame(device, cmd, body, now, rejected));
  }
  // Gives the first frame with the command. A missing frame has to be reported here: the empty
  // string returned for it would parse as a valid empty message and look just like a record that
  // was never uploaded.
  static std::string BodyOf(const std::vector<Decoded>& frames, int32_t cmd) {
    for (const auto& f : frames)
      if (f.cmd == cmd) return f.body;
    ADD_FAILURE() << "no " << cmd;
    return {};
  }
  // Used where the time does not matter. Tests about days pass their own times, because a like
  // belongs to the date before the space.
  static constexpr const char* kNow = "2026/12/27 23:40:00";
  loopback::GameAccounts accounts;
  std::vector<std::string> rejected;
};

// An account is created by the first login of its device, and a later login of the same device
// from another connection must find it again.
TEST_F(GameAccountsTest, ANewDeviceGetsItsUserAndAnAllEmptyDownloadInOrder) {
  std::string device;
  auto out = Send(device, 100, LoginBody("dev-1"));
  EXPECT_EQ(device, "dev-1");
  std::vector<int32_t> cmds;
  for (const auto& f : out) cmds.push_back(f.cmd);
  // The whole list is compared, so a missing, extra or swapped record fails. The user reply 205
  // has to be first and 104 last, after the 20 records between them.
  EXPECT_EQ(cmds, (std::vector<int32_t>{205, 220, 223, 310, 800, 1401, 1402, 1403, 1500, 1501, 1502, 1503, 1504, 1505,
                                        1506, 1507, 1520, 1521, 1522, 1523, 1600, 104}));
  pb_cs_account::RepUserInfo user;
  ASSERT_TRUE(user.ParseFromString(out[0].body));
  EXPECT_NE(user.sid(), 0u);
  // Starts at 1 because out[0] is the 205 reply, which carries the new sid and so cannot be empty.
  for (size_t i = 1; i < out.size(); ++i) EXPECT_TRUE(out[i].body.empty()) << out[i].cmd;

  std::string other;
  Send(other, 100, LoginBody("dev-2"));
  EXPECT_NE(accounts.AccountFor("dev-2")->sid, user.sid());
  // A fresh empty string plays a second connection. The account is found by the user in the login
  // body, not by anything this connection already holds.
  std::string again;
  ASSERT_TRUE(user.ParseFromString(Send(again, 100, LoginBody("dev-1"))[0].body));
  EXPECT_EQ(user.sid(), accounts.AccountFor("dev-1")->sid) << "the account is the device's";
}

TEST_F(GameAccountsTest, RefusedFramesAreLoggedAndAnswerNothing) {
  struct Case {
    const char* name;
    int32_t cmd;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"login without a device", 100, LoginBody("")},
      {"login with another sdk", 100, LoginBody("d", 0, pb_cs_login::Obra)},
      {"login from another platform", 100, LoginBody("d", 0, pb_cs_login::Test, 1)},
      {"login that does not parse", 100, "\xff\xff"},
      {"upload before a login", 1411, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new string for each case, so no case can inherit a login. The last case depends on this:
    // upload 1411 is refused because the device is still empty.
    std::string device;
    rejected.clear();
    EXPECT_TRUE(Send(device, c.cmd, c.body).empty());
    EXPECT_EQ(rejected.size(), 1u);
    EXPECT_TRUE(device.empty());
  }
}

// Sends each kind of upload, drops the connection, logs in again and reads the records back from
// the download. Uploads and downloads have different command numbers and message types, so this
// also checks the conversion between the two.
TEST_F(GameAccountsTest, UploadsAreStoredLastWriteWinsAndEchoedAtTheNextLogin) {
  std::string device;
  Send(device, 100, LoginBody("dev"));
  pb_cs_bag::ReqUpdateBagInfo bag;
  bag.set_banknotenum(5);
  Send(device, 1411, bag.SerializeAsString());
  bag.set_banknotenum(4294967295u);  // values at or above 2^31 keep their bits
  Send(device, 1411, bag.SerializeAsString());

  // Builds an upload that names a single map. Since each message carries one map, the server has
  // to merge by map index; replacing the whole record would leave just the map sent last.
  auto map = [](uint32_t index, uint32_t level) {
    pb_cs_bag::ReqUpdateMapDataInfo m;
    auto* d = m.add_maplist();
    d->set_mapindex(index);
    d->set_isunlock(1);
    d->add_gatedatalist()->set_level(level);
    return m.SerializeAsString();
  };
  // Map 2 goes first to show that the download is sorted and not in order of arrival. Map 1 is
  // sent with level 3 and then 4, so one entry with level 4 must remain.
  Send(device, 1412, map(2, 1));
  Send(device, 1412, map(1, 3));
  Send(device, 1412, map(1, 4));

  pb_cs_bag::ReqUpdateAchieveInfo ach;
  ach.set_offlinemaxduration(90);
  ach.add_achievelist()->set_achieveid("10001");

  Send(device, 1510, ach.SerializeAsString());
  pb_cs_bag::ReqUpdateAdvInvestment adv;
  auto* board = adv.add_maplist();
  board->set_mapindex(1);
  board->set_advid("3");
  board->set_countdowntime(600);
  Send(device, 1530, adv.SerializeAsString());

  auto staff = [](const std::string& id, uint32_t level) {
    pb_cs_bag::ReqUpdateStaffList m;
    auto* s = m.add_stafflist();
    s->set_staffid(id);
    s->set_stafflevel(level);
    return m.SerializeAsString();
  };
  // The list is merged by staff id: 101 at level 1, then 201, then 101 at level 2 give two
  // entries, with 101 still first and now at level 2.
  Send(device, 1515, staff("101", 1));
  Send(device, 1515, staff("201", 1));  // another map's list: no map number, merged
  Send(device, 1515, staff("101", 2));
  pb_cs_account::ReqUpdatePlayerInfo info;
  info.set_username("1001");
  info.set_avatarlink("https://127.0.0.1/cdn/quillongrove/files/DefaultAvatar.png");
  Send(device, 203, info.SerializeAsString());
  // The time of the disconnect comes back in record 1500 as the start of the offline time. It has
  // to be given before the next login, which reads it.
  accounts.OnDisconnect("dev", "2026/12/27 23:50:00");

  std::string next;
  auto out = Send(next, 100, LoginBody("dev"), "2026/12/28 08:00:00");
  pb_cs_bag::RepBagInfo rbag;
  ASSERT_TRUE(rbag.ParseFromString(BodyOf(out, 1401)));
  EXPECT_EQ(rbag.banknotenum(), 4294967295u);
  pb_cs_bag::RepMapDataInfo maps;
  ASSERT_TRUE(maps.ParseFromString(BodyOf(out, 1402)));
  // The size is asserted, not just expected, because the lines below index into the list and must
  // not run when it is shorter.
  ASSERT_EQ(maps.maplist_size(), 2);
  EXPECT_EQ(maps.maplist(0).mapindex(), 1u) << "sorted by map";
  EXPECT_EQ(maps.maplist(0).gatedatalist(0).level(), 4u);
  EXPECT_EQ(maps.maplist(1).mapindex(), 2u);
  pb_cs_bag::RepAchieveInfo rach;
  ASSERT_TRUE(rach.ParseFromString(BodyOf(out, 1500)));
  EXPECT_EQ(rach.offlinemaxduration(), 90u);
  EXPECT_EQ(rach.offlinestarttime(), "2026/12/27 23:50:00") << "the last disconnect";
  ASSERT_EQ(rach.achievelist_size(), 1) << "the list moves to field 3";
  EXPECT_EQ(rach.achievelist(0).achieveid(), "10001");
  pb_cs_bag::RepAdvInvestment radv;
  ASSERT_TRUE(radv.ParseFromString(BodyOf(out, 1520)));
  ASSERT_EQ(radv.maplist_size(), 1);
  EXPECT_EQ(radv.maplist(0).advid(), "3");
  EXPECT_EQ(radv.maplist(0).countdowntime(), 600u);
  pb_cs_bag::RepStaffList rstaff;
  ASSERT_TRUE(rstaff.ParseFromString(BodyOf(out, 1505)));
  ASSERT_EQ(rstaff.stafflist_size(), 2);
  EXPECT_EQ(rstaff.stafflist(0).staffid(), "101");
  EXPECT_EQ(rstaff.stafflist(0).stafflevel(), 2u);
  EXPECT_EQ(rstaff.stafflist(1).staffid(), "201");
  pb_cs_account::RepUserInfo user;
  ASSERT_TRUE(user.ParseFromString(BodyOf(out, 205)));
  EXPECT_EQ(user.username(), "1001");
  EXPECT_EQ(user.avatarlink(), info.avatarlink());
  EXPECT_TRUE(BodyOf(out, 1403).empty()) << "never uploaded: header only";
}

// A reconnecting client still has its records, so one frame, the 205 reply, is enough. With
// downloadOnReconnect set the same login body gives the full 22 frames of a first login.
TEST_F(GameAccountsTest, AReconnectGetsOnlyItsUserUnlessTheKnobAsksForADownload) {
  std::string device;
  Send(device, 100, LoginBody("dev"));
  EXPECT_EQ(Send(device, 100, LoginBody("dev", 1)).size(), 1u);
  accounts.downloadOnReconnect = true;
  EXPECT_EQ(Send(device, 100, LoginBody("dev", 1)).size(), 22u);
}

TEST_F(GameAccountsTest, LikesCountOncePerLikerTargetAndDay) {
  std::string a, b;
  Send(a, 100, LoginBody("a"));
  Send(b, 100, LoginBody("b"));
  // The sid is read from the account because the server hands it out; a like names its target by
  // sid, not by device.
  const uint32_t target = accounts.AccountFor("b")->sid;
  pb_cs_account::ReqUpdateLikeInfo like;
  like.set_likesid(target);
  // Two likes on the 27th, an hour apart, count as one. The one on the 28th counts again although
  // less than 24 hours have passed, since the calendar day decides.
  Send(a, 222, like.SerializeAsString(), "2026/12/27 10:00:00");
  Send(a, 222, like.SerializeAsString(), "2026/12/27 11:00:00");
  EXPECT_EQ(accounts.AccountFor("b")->likeNumber, 1u);
  Send(a, 222, like.SerializeAsString(), "2026/12/28 09:00:00");
  EXPECT_EQ(accounts.AccountFor("b")->likeNumber, 2u);
  // One entry for each counted like, so the same liker stands here twice for two days. The
  // uncounted second like of the 27th must not add a third.
  EXPECT_EQ(accounts.AccountFor("b")->likersSinceQuery, (std::vector<uint32_t>{accounts.AccountFor("a")->sid, accounts.AccountFor("a")->sid}));
  // A sid that belongs to no account. Without a likeStore the accounts held here are all the
  // server knows, so the like is refused and logged once.
  like.set_likesid(999999);
  rejected.clear();
  Send(a, 222, like.SerializeAsString());
  EXPECT_EQ(rejected.size(), 1u);

  std::string again;
  pb_cs_account::RepPushLikeList list;
  // Record 223 holds the likes given on the day of the login. On the 28th that is one target,
  // although two likes were counted in all; on the 29th it is empty again.
  ASSERT_TRUE(list.ParseFromString(BodyOf(Send(again, 100, LoginBody("a"), "2026/12/28 20:00:00"), 223)));
  ASSERT_EQ(list.likeuserlist_size(), 1) << "today's likes";
  EXPECT_EQ(list.likeuserlist(0).sid(), target);
  ASSERT_TRUE(list.ParseFromString(BodyOf(Send(again, 100, LoginBody("a"), "2026/12/29 08:00:00"), 223)));
  EXPECT_EQ(list.likeuserlist_size(), 0);
}

}  // namespace

namespace {

// With likeStore set, the callback and not the local account list decides whether a like counts.
// The three settings are independent: likes go to the store, account changes to the changed
// callback, and avatar links are rewritten as they are served.
TEST_F(GameAccountsTest, WithAWebSideLikesGoToItsStoreAndAvatarsToItsOrigin) {
  std::vector<std::tuple<uint32_t, uint32_t, std::string>> handed;
  // Returns whether the like was counted. The callbacks hold references to locals of this test,
  // while accounts is a fixture member that lives longer, so nothing may call them once the test
  // body has ended.
  accounts.likeStore = [&](uint32_t liker, uint32_t target, const std::string& day) {
    handed.emplace_back(liker, target, day);
    return target == 501;  // the store knows only 501, and counts it once
  };
  std::vector<uint32_t> changed;
  accounts.changed = [&](const loopback::Account& a) { changed.push_back(a.sid); };
  accounts.avatarOrigin = "https://127.0.0.1:4431";

  std::string a;
  Send(a, 100, LoginBody("a"));
  const uint32_t sid = accounts.AccountFor("a")->sid;
  pb_cs_account::ReqUpdatePlayerInfo info;
  info.set_username("1001");
  info.set_avatarlink("https://127.0.0.1/cdn/quillongrove/files/DefaultAvatar.png");
  Send(a, 203, info.SerializeAsString());
  EXPECT_EQ(changed, (std::vector<uint32_t>{sid, sid})) << "after the login and after the upload";

  pb_cs_account::ReqUpdateLikeInfo like;
  // Neither target is an account of this server. The store accepts 501 and turns down 502, and
  // both must be handed to it without a refusal being logged.
  for (uint32_t target : {501u, 502u}) {
    like.set_likesid(target);
    Send(a, 222, like.SerializeAsString(), "2026/12/27 10:00:00");
  }
  ASSERT_EQ(handed.size(), 2u);
  // The store receives the date without the time of day, so it can apply the once-a-day rule by
  // comparing strings.
  EXPECT_EQ(handed[0], std::make_tuple(sid, 501u, std::string("2026/12/27")));
  EXPECT_TRUE(rejected.empty()) << "a player of the web side is no account here, and no fault";

  std::string again;
  const auto out = Send(again, 100, LoginBody("a"), "2026/12/27 20:00:00");
  pb_cs_account::RepPushLikeList list;
  ASSERT_TRUE(list.ParseFromString(BodyOf(out, 223)));
  ASSERT_EQ(list.likeuserlist_size(), 1) << "only the like the store counted";
  EXPECT_EQ(list.likeuserlist(0).sid(), 501u);
  pb_cs_account::RepUserInfo user;
  ASSERT_TRUE(user.ParseFromString(BodyOf(out, 205)));
  // The path from /cdn/ on is kept and everything before it is replaced by avatarOrigin, here
  // adding port 4431.
  EXPECT_EQ(user.avatarlink(), "https://127.0.0.1:4431/cdn/quillongrove/files/DefaultAvatar.png");
}

TEST(AvatarFromTest, OnlyLinksUnderCdnMoveToTheOrigin) {
  struct Case {
    std::string origin, link, served;
  };
  // The path has to begin with /cdn/. The second case loses its host and port 8443 and keeps
  // /cdn/x/b.png; a path under /avatars/, a link with no path and an empty link come back
  // unchanged. An empty origin turns the rewriting off.
  const std::vector<Case> cases = {
      {"https://127.0.0.1:9", "https://127.0.0.1/cdn/a.png", "https://127.0.0.1:9/cdn/a.png"},
      {"https://127.0.0.1:9", "https://cdn.example:8443/cdn/x/b.png", "https://127.0.0.1:9/cdn/x/b.png"},
      {"https://127.0.0.1:9", "https://127.0.0.1/avatars/a.png", "https://127.0.0.1/avatars/a.png"},
      {"https://127.0.0.1:9", "https://127.0.0.1", "https://127.0.0.1"},
      {"https://127.0.0.1:9", "", ""},
      {"", "https://127.0.0.1/cdn/a.png", "https://127.0.0.1/cdn/a.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(loopback::AvatarFrom(c.origin, c.link), c.served) << c.link;
}

// The starting state maps a download command to a serialized reply body. It is set before the
// login because the account takes it when it is created.
TEST_F(GameAccountsTest, ANewAccountStartsFromTheStoredStateAndARecordWithoutAnUploadIsRefused) {
  pb_cs_bag::RepBagInfo bag;
  bag.set_banknotenum(1842);
  bag.set_scorenum(100);
  pb_cs_bag::RepMapDataInfo maps;
  maps.add_maplist()->set_mapindex(1);
  std::string error;
  ASSERT_TRUE(accounts.SetNewAccountState({{1401, bag.SerializeAsString()}, {1402, maps.SerializeAsString()}}, error))
      << error;
  std::string device;
  const auto out = Send(device, 100, LoginBody("new"));
  pb_cs_bag::RepBagInfo got;
  ASSERT_TRUE(got.ParseFromString(BodyOf(out, 1401)));
  EXPECT_EQ(got.scorenum(), 100u);
  pb_cs_bag::RepMapDataInfo gotMaps;
  ASSERT_TRUE(gotMaps.ParseFromString(BodyOf(out, 1402)));
  EXPECT_EQ(gotMaps.maplist_size(), 1);

  // The call returns false, and the error text has to name the refused command, so whoever
  // supplied the state can find the entry.
  EXPECT_FALSE(accounts.SetNewAccountState({{1401, ""}, {1500, ""}}, error));
  EXPECT_NE(error.find("1500"), std::string::npos) << error;
}

}  // namespace
