// The request bodies: field mapping, the 32-bit conversions, lists that carry only this send's
// entries, and the cases that send nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/singleton.h"
#include "facilities/advertising_contract_system.h"
#include "net/frame_codec.h"
#include "net/net_sender.h"
#include "pb_cs_account.pb.h"
#include "pb_cs_bag.pb.h"
#include "pb_cs_level.pb.h"

namespace {

struct Sent {
  int32_t cmd;
  std::string body;
};

// Puts a recording sink where the network would be: a test calls a Req method, then inspects what
// landed in sent, in call order. GoogleTest builds a new fixture for each test, so the list starts
// empty, but singletons outlive the fixture and are reset on both sides.
class NetSenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::SingletonRegistry::ResetAll();
    sender.sink = [this](int32_t cmd, std::span<const uint8_t> body) {
      // The span is only a view, so the bytes are copied into a string that stays valid after the
      // call and can be given to ParseFromString.
      sent.push_back({cmd, std::string(body.begin(), body.end())});
    };
  }
  void TearDown() override { game::SingletonRegistry::ResetAll(); }
  template <class Msg>
  Msg Last(int32_t cmd) {
    // Looks at the newest send and leaves it in the list, so call it right after the request under
    // test, once something has been sent. The expectations do not stop the test: a wrong command
    // is reported and the body is still parsed.
    EXPECT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().cmd, cmd);
    Msg m;
    EXPECT_TRUE(m.ParseFromString(sent.back().body));
    return m;
  }
  game::NetSender sender;
  std::vector<Sent> sent;
};

// Protobuf leaves zero-valued fields off the wire, so these bodies serialize to nothing. The
// requests still go out, unlike the ones in ConditionalSends, and each encodes to the 18 header
// bytes alone.
TEST_F(NetSenderTest, AllDefaultBodiesAreHeaderOnlyFrames) {
  sender.ReqBaseResources(0, 0, 0);
  sender.ReqDiamondAdvInfo(0);
  sender.ReqSignInfo(0);
  ASSERT_EQ(sent.size(), 3u);
  const int32_t cmds[] = {1411, 1513, 1517};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sent[i].cmd, cmds[i]);
    EXPECT_TRUE(sent[i].body.empty());
    std::span<const uint8_t> b{reinterpret_cast<const uint8_t*>(sent[i].body.data()), sent[i].body.size()};
    EXPECT_EQ(game::FrameCodec::Encode(sent[i].cmd, b).size(), 18u);
  }
}

TEST_F(NetSenderTest, NegativeNumbersKeepTheir32Bits) {
  sender.ReqSignInfo(-1);
  // 08 is the tag of field 1 as a varint. The value -1 becomes 4294967295, which takes five bytes:
  // four groups of seven set bits, then the last four bits as 0f. A sign-extended 64-bit value
  // would take ten bytes, so the exact bytes are compared as well as the parsed number.
  EXPECT_EQ(sent.back().body, std::string("\x08\xff\xff\xff\xff\x0f", 6));
  auto m = Last<pb_cs_bag::ReqUpdateSignInfo>(1517);
  EXPECT_EQ(m.signnumber(), 4294967295u);
}

TEST_F(NetSenderTest, ConditionalSends) {
  // Empty lists and a default sponsor record must not reach the sink at all; an empty body would
  // count as a send here.
  sender.ReqTouristInfo({});
  game::SponsorData sponsor;
  sender.ReqSponsorInfo(sponsor);
  sender.ReqAdvertisingInfo({});
  sender.ReqAmbienceInfo({});
  sender.ReqStallInfo({});
  sender.ReqHospitalityInfo({});
  EXPECT_TRUE(sent.empty());

  // This one field is enough to make the record go out: the text "0" counts as a value, not as
  // unset.
  sponsor.coolingStartTime = "0";
  sender.ReqSponsorInfo(sponsor);
  EXPECT_EQ(Last<pb_cs_bag::ReqUpdateSponsorInfo>(1516).coolingstarttime(), "0");

  std::vector<std::shared_ptr<game::TourisData>> tourists;
  // The ids are deliberately out of order, so the checks below show that the upload keeps the
  // order of the list and does not sort it.
  for (const char* id : {"3", "1", "2"}) {
    auto t = std::make_shared<game::TourisData>();
    t->id = id;
    t->level = 2;
    tourists.push_back(t);
  }
  sender.ReqTouristInfo(tourists);
  auto m = Last<pb_cs_bag::ReqUpdateTouristInfo>(1413);
  ASSERT_EQ(m.touristlist_size(), 3);
  EXPECT_EQ(m.touristlist(0).touristid(), "3");
  EXPECT_EQ(m.touristlist(2).touristid(), "2");
  EXPECT_EQ(m.touristlist(1).touristlevel(), 2u);
}

TEST_F(NetSenderTest, MapUploadsCarryOnlyTheirOwnGates) {
  auto makeMap = [](int32_t index, int gates) {
    game::MapData map;
    map.mapIndex = index;
    for (int p = 1; p <= gates; ++p) {
      auto g = std::make_shared<game::GateData>();
      g->mapIndex = index;
      g->positionIndex = p;
      g->level = p;
      map.gateDatas.push_back(g);
    }
    return map;
  };
  // The larger map goes first through the same sender. Were entries kept between calls, the second
  // upload would carry two maps or ten gates instead of one map with two.
  auto first = makeMap(1, 8);
  first.isUnlock = first.isCurrentMap = true;
  sender.ReqMapData(first);
  EXPECT_EQ(Last<pb_cs_bag::ReqUpdateMapDataInfo>(1412).maplist(0).gatedatalist_size(), 8);
  sender.ReqMapData(makeMap(2, 2));
  auto m = Last<pb_cs_bag::ReqUpdateMapDataInfo>(1412);
  ASSERT_EQ(m.maplist_size(), 1);
  EXPECT_EQ(m.maplist(0).mapindex(), 2u);
  EXPECT_EQ(m.maplist(0).isunlock(), 0u);
  EXPECT_EQ(m.maplist(0).iscurrentmap(), 0u);
  ASSERT_EQ(m.maplist(0).gatedatalist_size(), 2);
  // Gates are numbered from 1 but listed from 0, so entry 1 is the gate at position 2, whose level
  // is also 2.
  EXPECT_EQ(m.maplist(0).gatedatalist(1).level(), 2u);
}

TEST_F(NetSenderTest, AdvertisingWithAndWithoutAContract) {
  std::vector<std::shared_ptr<game::AdvertisingData>> boards;
  for (int i = 1; i <= 4; ++i) {
    auto b = std::make_shared<game::AdvertisingData>();
    b->id = "b" + std::to_string(i);
    b->mapIndex = 2;
    // Only the first board differs, so a status of 2 in entry 0 shows that it stayed in front.
    b->status = i == 1 ? 2 : 0;
    boards.push_back(b);
  }
  sender.ReqAdvertisingInfo(boards);
  {
    // No contract: the id and countdown stay off the wire, every board is listed.
    auto m = Last<pb_cs_bag::ReqUpdateAdvInvestment>(1530);
    // All four boards have map index 2, so they are grouped under one map entry.
    ASSERT_EQ(m.maplist_size(), 1);
    EXPECT_EQ(m.maplist(0).mapindex(), 2u);
    EXPECT_TRUE(m.maplist(0).advid().empty());
    EXPECT_EQ(m.maplist(0).countdowntime(), 0u);
    EXPECT_EQ(m.maplist(0).singledata_size(), 4);
    EXPECT_EQ(m.maplist(0).singledata(0).status(), 2u);
  }
  for (auto& b : boards) b->contractId = "c9";
  // The countdown is not stored on the boards: it comes from this singleton, set for map 2, while
  // the contract id comes from the boards.
  game::AdvertisingPopupData::Instance().Set(2, 600);
  sender.ReqAdvertisingInfo(boards);
  auto m = Last<pb_cs_bag::ReqUpdateAdvInvestment>(1530);
  EXPECT_EQ(m.maplist(0).advid(), "c9");
  EXPECT_EQ(m.maplist(0).countdowntime(), 600u);
}

TEST_F(NetSenderTest, RecordsMapFieldForField) {
  // Ten guide fields map to ten numbered status fields. The first gets 3 and the rest 1, so it can
  // be told apart from them.
  game::GuideData g;
  g.firstEnterGameGuide = 3;
  g.employeeSystemGuide = g.advertisingSystemGuide = g.welfareSystemGuide = g.ambienceSystemGuide = 1;
  g.quickSpotSystemGuide = g.stallSystemGuide = g.cultivateSystemGuide = g.mapSystemGuide = g.hospitalitySystemGuide = 1;
  sender.ReqFinishStatus(g);
  auto f = Last<pb_cs_account::ReqUpdateFinishStatus>(221);
  EXPECT_EQ(f.finishstatusone(), 3u);
  EXPECT_EQ(f.finishstatustwo(), 1u);
  EXPECT_EQ(f.finishstatusten(), 1u);

  std::vector<std::shared_ptr<game::AchievementData>> ach(4);
  for (auto& a : ach) a = std::make_shared<game::AchievementData>();
  sender.ReqAchieveInfo(5, ach);
  // Sent twice on purpose: a list that kept its entries between calls would hold eight here
  // instead of four.
  sender.ReqAchieveInfo(5, ach);
  EXPECT_EQ(Last<pb_cs_bag::ReqUpdateAchieveInfo>(1510).achievelist_size(), 4);

  auto e = std::make_shared<game::EmployeeData>();
  e->id = "s1";
  e->isUnlock = false;
  e->level = 3;
  e->entryList = {{"t1", 2}};
  sender.ReqEmployeeInfo({e});
  auto s = Last<pb_cs_bag::ReqUpdateStaffList>(1515);
  ASSERT_EQ(s.stafflist_size(), 1);
  EXPECT_EQ(s.stafflist(0).staffid(), "s1");
  EXPECT_EQ(s.stafflist(0).unlockstatus(), 0u);
  EXPECT_EQ(s.stafflist(0).stafflevel(), 3u);
  EXPECT_EQ(s.stafflist(0).mountentrieslist(0).entrylevel(), 2u);

  auto level = std::make_shared<game::QuickSpotLevelData>();
  level->id = "L1";
  sender.ReqLevelInfo({level});
  auto l = Last<pb_cs_level::ReqUpdateLevelInfo>(1610);
  ASSERT_EQ(l.levellist_size(), 1);
  EXPECT_EQ(l.levellist(0).levelid(), "L1");
  // A level without props is still listed, just with an empty bag.
  EXPECT_EQ(l.levellist(0).propbaglist_size(), 0);

  auto stall = std::make_shared<game::StallData>();
  stall->id = "st";
  stall->mapIndex = 3;
  stall->level = 4;
  stall->status = 2;
  sender.ReqStallInfo({stall});
  auto b = Last<pb_cs_bag::ReqUpdateBoothModule>(1532);
  // The map index sits on the outer map entry, while the level belongs to the single stall inside
  // it.
  EXPECT_EQ(b.maplist(0).mapindex(), 3u);
  EXPECT_EQ(b.maplist(0).singledata(0).level(), 4u);

  auto post = std::make_shared<game::HospitalityData>();
  post->id = "h";
  post->mapIndex = 1;
  post->countdown = 90;
  sender.ReqHospitalityInfo({post});
  // The body of this request parses as a message named Rep, unlike the other requests here, so the
  // type cannot be chosen by the method's prefix.
  EXPECT_EQ(Last<pb_cs_bag::RepWelcomeGuestsModule>(1533).maplist(0).singledata(0).countdowntime(), 90u);
}

}  // namespace
