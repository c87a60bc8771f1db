// The wire schema: every message round-trips, and golden bytes pin the wire form (of the ad
// reports, whole frames as the network system sends them).
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoginRequest.pb.h"
#include "LoginResponse.pb.h"
#include "app/singleton.h"
#include "net/frame_codec.h"
#include "net/net_system.h"
#include "pb_cs_account.pb.h"
#include "pb_cs_bag.pb.h"
#include "pb_cs_iron_forge.pb.h"
#include "pb_cs_level.pb.h"
#include "pb_cs_login.pb.h"
#include "pb_cs_mining.pb.h"
#include "pb_cs_setting.pb.h"
#include "pb_cs_shop.pb.h"
#include "pb_cs_task_count.pb.h"
#include "pb_cs_task_daily.pb.h"

namespace gpb = google::protobuf;

namespace {

// Checks the generated protobuf classes from two sides. The first tests walk the descriptors
// returned by Files, comparing packages, imports and declaration order, and push every message,
// filled by Fill through reflection, through a round trip. The later ones build chosen messages by
// hand and compare their bytes with hex text, using Hex to print actual bytes and Unhex to build
// expected ones. The ad report test also goes through NetSystem and FrameCodec, so it pins the
// frame header too. A change of field number, type or message order in the schema is meant to fail
// here.
std::string Hex(const std::string& bytes) {
  static constexpr char d[] = "0123456789ABCDEF";
  std::string s;
  // Unsigned, so that a byte such as 0x8F shifts to index 8; as a signed char it could be negative
  // and index outside the digits.
  for (unsigned char b : bytes) {
    if (!s.empty()) s += ' ';
    s += d[b >> 4];
    s += d[b & 0xF];
  }
  return s;
}

// One descriptor per schema file, reached through some message of that file. The order is that of
// the sum at the end of EveryMessageRoundTrips, so a new file needs an entry here and a term
// there.
const std::vector<const gpb::FileDescriptor*>& Files() {
  static const std::vector<const gpb::FileDescriptor*> files = {
      pb_cs_account::Head::descriptor()->file(),        pb_cs_bag::GateData::descriptor()->file(),
      pb_cs_level::LevelData::descriptor()->file(),     pb_cs_iron_forge::RepIronForgeCount::descriptor()->file(),
      pb_cs_login::ReqLogin::descriptor()->file(),      pb_cs_setting::RepVoiceSettingInfo::descriptor()->file(),
      pb_cs_task_daily::RepTaskInfo::descriptor()->file(), pb_cs_task_count::ReqSignIn::descriptor()->file(),
      pb_cs_shop::IncomeInfo::descriptor()->file(),     pb_cs_mining::ReqAdEnd::descriptor()->file(),
      pb::login::request::LoginRequest::descriptor()->file(),
      pb::login::response::LoginResponse::descriptor()->file(),
  };
  return files;
}

// Sets every field to a value unlike its default; `salt` varies the values, repeated fields get
// two entries, nested messages recurse.
void Fill(gpb::Message& m, int salt, int depth = 0) {
  const gpb::Reflection* r = m.GetReflection();
  const gpb::Descriptor* d = m.GetDescriptor();
  for (int i = 0; i < d->field_count(); ++i) {
    const gpb::FieldDescriptor* f = d->field(i);
    // Adding the field number gives neighbouring fields different values, so two swapped fields
    // would not compare equal.
    int v = salt + f->number();
    int count = f->is_repeated() ? 2 : 1;
    for (int k = 0; k < count; ++k) {
      int x = v + k;
      switch (f->cpp_type()) {
        case gpb::FieldDescriptor::CPPTYPE_UINT32: {
          // The first value has the top bit set, beyond the range of int32; the second entry of a
          // repeated field is small, so long and short varints both occur.
          uint32_t u = k == 0 ? 0x80000000u + static_cast<uint32_t>(x) : static_cast<uint32_t>(x);
          f->is_repeated() ? r->AddUInt32(&m, f, u) : r->SetUInt32(&m, f, u);
          break;
        }
        case gpb::FieldDescriptor::CPPTYPE_INT32:
          // Negative, to cover sign extension: an int32 below zero takes ten bytes on the wire.
          f->is_repeated() ? r->AddInt32(&m, f, -x) : r->SetInt32(&m, f, -x);
          break;
        case gpb::FieldDescriptor::CPPTYPE_INT64:
          // Below -2^40, so a value cut to 32 bits anywhere on the way would show.
          f->is_repeated() ? r->AddInt64(&m, f, -(int64_t{1} << 40) - x) : r->SetInt64(&m, f, -(int64_t{1} << 40) - x);
          break;
        case gpb::FieldDescriptor::CPPTYPE_BOOL:
          f->is_repeated() ? r->AddBool(&m, f, true) : r->SetBool(&m, f, true);
          break;
        case gpb::FieldDescriptor::CPPTYPE_STRING: {
          // A character outside ASCII plus the number, valid UTF-8 as proto3 strings require, and
          // with a byte length that differs from its character count.
          std::string s = "值" + std::to_string(x);
          f->is_repeated() ? r->AddString(&m, f, s) : r->SetString(&m, f, s);
          break;
        }
        case gpb::FieldDescriptor::CPPTYPE_ENUM: {
          const gpb::EnumDescriptor* e = f->enum_type();
          // Takes the last value in declaration order, which need not be the largest number. The
          // first one is zero in proto3 and would be left out of the bytes.
          const gpb::EnumValueDescriptor* ev = e->value(e->value_count() - 1);
          f->is_repeated() ? r->AddEnum(&m, f, ev) : r->SetEnum(&m, f, ev);
          break;
        }
        case gpb::FieldDescriptor::CPPTYPE_MESSAGE: {
          gpb::Message* sub = f->is_repeated() ? r->AddMessage(&m, f) : r->MutableMessage(&m, f);
          // The limit ends the recursion even for a type that contains itself: submessages are
          // filled down to depth 3, and any below that are created but stay empty. Multiplying by
          // 7 keeps the two entries of a repeated field apart, for example salts 707 and 714 for x
          // of 101 and 102.
          if (depth < 3) Fill(*sub, x * 7, depth + 1);
          break;
        }
        default:
          // A field of another type, such as a double or uint64, would stay at its default and
          // pass the round trip untested, so it fails here until a case is added.
          ADD_FAILURE() << "field type not in the schema: " << f->full_name();
      }
    }
  }
}

// The reverse of Hex. It steps three characters per byte, so the text needs exactly one space
// between pairs; for "0A 01" it reads at 0 and 3 and stops at 6.
std::string Unhex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 3) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// An all-default message gives an empty string, which is what the "like sid 0" case relies on.
template <class M>
std::string Bytes(const M& m) {
  return m.SerializeAsString();
}

}  // namespace

TEST(WireSchema, FilesHaveTheirPackagesOptionsAndImports) {
  for (const gpb::FileDescriptor* f : Files()) {
    SCOPED_TRACE(f->name());
    EXPECT_EQ(f->syntax(), gpb::FileDescriptor::SYNTAX_PROTO3);
    if (f->name().rfind("pb_cs_", 0) == 0) {
      // Cuts the six characters of ".proto", so "pb_cs_bag.proto" gives "pb_cs_bag", which serves
      // as both the package and the last part of go_package.
      std::string base = f->name().substr(0, f->name().size() - 6);
      EXPECT_EQ(f->package(), base);
      EXPECT_EQ(f->options().go_package(), "game/pb/cs/" + base);
      // Only the login schema imports another file; its name is checked after the loop.
      EXPECT_EQ(f->dependency_count(), base == "pb_cs_login" ? 1 : 0);
    } else {
      EXPECT_FALSE(f->options().has_go_package());
      EXPECT_EQ(f->dependency_count(), 0);
    }
  }
  EXPECT_EQ(pb_cs_login::ReqLogin::descriptor()->file()->dependency(0)->name(), "pb_cs_account.proto");
  EXPECT_EQ(pb::login::request::LoginRequest::descriptor()->file()->package(), "pb.login.request");
  EXPECT_EQ(pb::login::response::LoginResponse::descriptor()->file()->package(), "pb.login.response");
}

// Compares whole lists, so adding, removing, renaming or moving a message in one of these files
// means changing the list here as well.
TEST(WireSchema, MessagesAreDeclaredInOrder) {
  auto names = [](const gpb::FileDescriptor* f) {
    std::vector<std::string> out;
    for (int i = 0; i < f->message_type_count(); ++i) out.push_back(f->message_type(i)->name());
    return out;
  };
  EXPECT_EQ(names(pb_cs_bag::GateData::descriptor()->file()),
            (std::vector<std::string>{
                "GateData", "MapData", "TouristData", "AchieveData", "AdvInvestmentSingle", "AdvInvestmentData",
                "StaffInfoData", "MountEntriesData", "SingleMapInfo", "ModuleMapData", "WelcomeGuestsSingle",
                "WelcomeGuestsData", "ReqUpdateBagInfo", "ReqUpdateMapDataInfo", "ReqUpdateTouristInfo",
                "ReqUpdateAchieveInfo", "ReqUpdateReceivePrizeInfo", "ReqUpdateWelfareInfo", "ReqUpdateDiamondAdvInfo",
                "ReqUpdateSuperviseInfo", "ReqUpdateStaffList", "ReqUpdateSponsorInfo", "ReqUpdateSignInfo",
                "ReqUpdateAdvInvestment", "ReqUpdateEnvModule", "ReqUpdateBoothModule", "ReqUpdateWelcomeGuestsModule",
                "RepBagInfo", "RepMapDataInfo", "RepTouristInfo", "RepAchieveInfo", "RepReceivePrizeInfo",
                "RepWelfareInfo", "RepDiamondAdvInfo", "RepSuperviseInfo", "RepStaffList", "RepSponsorInfo",
                "RepSignInfo", "RepAdvInvestment", "RepEnvModule", "RepBoothModule", "RepWelcomeGuestsModule"}));
  EXPECT_EQ(names(pb_cs_account::Head::descriptor()->file()),
            (std::vector<std::string>{"Head", "LikeUserInfo", "ReqCreateAccount", "ReqUpdatePlayerInfo",
                                      "ReqPushUserInfo", "ReqUpdateFinishStatus", "ReqUpdateLikeInfo", "RepPlayerInfo",
                                      "RepCreateAccount", "RepPushPlayerInfo", "RepUserInfo", "RepPushFinishStatus",
                                      "RepPushLikeList"}));
  EXPECT_EQ(names(pb_cs_login::ReqLogin::descriptor()->file()),
            (std::vector<std::string>{"ReqLogin", "ReqPing", "ReqReconnect", "ReqGateInitPlayer", "RepLoginResult",
                                      "RepPong", "RepExistNewVersion", "RepLoginInfoFinish", "RepOnlineCrossStart",
                                      "RepGateInitPlayer"}));
  EXPECT_EQ(names(pb_cs_shop::IncomeInfo::descriptor()->file()),
            (std::vector<std::string>{"IncomeInfo", "ReqUpdateClaimStatus", "ReqUpdateBuildingLevel",
                                      "ReqUpdateHangingInfo", "ReqUpdateQuickMining", "RepClaimStatusInfo",
                                      "RepBuildingLevel", "RepHangingIncomeInfo", "RepQuickMiningInfo"}));
  EXPECT_EQ(names(pb_cs_level::LevelData::descriptor()->file()),
            (std::vector<std::string>{"LevelData", "PropBagData", "ReqUpdateLevelInfo", "RepLevelInfo"}));
  EXPECT_EQ(names(pb_cs_mining::ReqAdEnd::descriptor()->file()),
            (std::vector<std::string>{"ReqMiningBegin", "ReqMiningEnd", "ReqAdBegin", "ReqAdEnd"}));
  // Enum values in declaration order, Test before the smaller values.
  const gpb::EnumDescriptor* sdk = pb_cs_login::Sdk_descriptor();
  // An ASSERT, because value(1) below indexes by declaration position and needs the entry to
  // exist. The position is separate from the wire number, which is 9999 for that entry.
  ASSERT_EQ(sdk->value_count(), 4);
  EXPECT_EQ(sdk->value(1)->name(), "Test");
  EXPECT_EQ(sdk->value(1)->number(), 9999);
  EXPECT_EQ(pb_cs_account::Sex_descriptor()->FindValueByName("Woman")->number(), 2);
  EXPECT_EQ(pb_cs_account::AccountOnlineState_descriptor()->FindValueByName("OnlineStateBattle")->number(), 4);
}

// Every message of every file, filled in every field, parses back equal; and the all-default form
// is an empty body that parses to the default.
TEST(WireSchema, EveryMessageRoundTrips) {
  int messages = 0;
  for (const gpb::FileDescriptor* file : Files()) {
    for (int i = 0; i < file->message_type_count(); ++i) {
      const gpb::Descriptor* d = file->message_type(i);
      SCOPED_TRACE(d->full_name());
      // The factory owns the prototype, the default instance of the generated class; New makes
      // separate objects, which the unique_ptrs own.
      const gpb::Message* prototype = gpb::MessageFactory::generated_factory()->GetPrototype(d);
      ASSERT_NE(prototype, nullptr);
      std::unique_ptr<gpb::Message> full(prototype->New());
      Fill(*full, 100 + i);
      std::string bytes = full->SerializeAsString();
      // A message with fields must produce bytes once filled, and one without fields must not.
      // This catches a Fill that left everything at its default, where the comparison below would
      // pass for nothing.
      EXPECT_EQ(bytes.empty(), d->field_count() == 0);
      std::unique_ptr<gpb::Message> back(prototype->New());
      ASSERT_TRUE(back->ParseFromString(bytes));
      EXPECT_TRUE(gpb::util::MessageDifferencer::Equals(*full, *back)) << back->ShortDebugString();
      // Serialising the parsed copy must give the same bytes again, which also compares the wire
      // form and not just the field values.
      EXPECT_EQ(back->SerializeAsString(), bytes);

      std::unique_ptr<gpb::Message> empty(prototype->New());
      EXPECT_EQ(empty->SerializeAsString(), "");
      std::unique_ptr<gpb::Message> parsedEmpty(prototype->New());
      EXPECT_TRUE(parsedEmpty->ParseFromString(""));
      EXPECT_TRUE(gpb::util::MessageDifferencer::Equals(*empty, *parsedEmpty));
      ++messages;
    }
  }
  // The terms follow the order of Files and add up to 92. The total guards against a file dropping
  // out of the walk, which would otherwise only make the test shorter.
  EXPECT_EQ(messages, 13 + 42 + 4 + 2 + 10 + 2 + 2 + 2 + 9 + 4 + 1 + 1);
}

TEST(WireSchema, GoldenBytes) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* hex;
  };
  pb_cs_login::ReqLogin first;
  // 9999 does not fit in seven bits: the low ones give 0x0F, sent as 8F with the continuation bit,
  // and 9999 >> 7 is 78, or 4E. The key 08 is field 1 as a varint.
  first.set_sdkid(pb_cs_login::Test);
  first.set_user("ab");
  pb_cs_login::ReqLogin again = first;
  // Adds only 78 01, the key of field 15 and its value, so a re-login differs from a first login
  // by two bytes.
  again.set_isreconnect(1);
  pb_cs_login::ReqLogin platform;
  platform.set_sdkid(pb_cs_login::Test);
  platform.set_platform(1);
  platform.set_code("c");
  platform.set_isreconnect(1);
  pb_cs_task_daily::ReqUpdateTaskInfo task;
  task.set_taskid("1005");
  // 250 becomes FA 01: the low seven bits are 0x7A, plus the continuation bit, and then 1 for the
  // remaining 128.
  task.set_completedquantity(250);
  pb_cs_task_daily::ReqUpdateTaskInfo taskZero;
  // The quantity stays 0 and is not written, so the receiver must read a missing field 2 as zero
  // progress.
  taskZero.set_taskid("1005");
  pb_cs_setting::ReqUpdateVoiceSetting voice;
  voice.set_voice(2);
  voice.set_soundeffects(1);
  pb_cs_mining::ReqAdEnd ad;
  ad.set_adid("a");
  ad.set_adtype(3);
  pb_cs_iron_forge::RepIronForgeCount forge;
  forge.set_maxfreecount(5);
  pb_cs_account::RepPlayerInfo vip;
  // Field 16 is the first whose key needs two bytes: 16 << 3 is 128, which as a varint is 80 01.
  vip.set_vip(1);
  pb_cs_bag::ReqUpdateBagInfo minusOne;
  // The cast to uint32_t keeps it at five bytes, FF FF FF FF 0F; an int32 field would send -1 in
  // ten.
  minusOne.set_banknotenum(static_cast<uint32_t>(int32_t{-1}));
  pb_cs_bag::GateData lockedGate;
  lockedGate.set_mapindex(1);
  lockedGate.set_positionindex(2);
  pb_cs_bag::ReqUpdateMapDataInfo defaultEntry;
  // Unlike a scalar at its default, a repeated entry is written even when empty, as key 0A and
  // length 0, so the receiver still counts one map.
  defaultEntry.add_maplist();
  pb_cs_level::LevelData unplayed;
  unplayed.set_levelid("1001");
  pb_cs_account::ReqUpdateLikeInfo likeZero;
  // Setting the field to 0 explicitly changes nothing on the wire; the body is empty, just as if
  // it had not been set.
  likeZero.set_likesid(0);
  pb_cs_shop::ReqUpdateHangingInfo hanging;
  // Each add_incomelist makes a new entry, so the id and the number land in two entries, 1A 02 08
  // 01 and 1A 02 10 02, and not together in one.
  hanging.add_incomelist()->set_incomeid(1);
  hanging.add_incomelist()->set_incomenumber(2);
  pb_cs_bag::RepAchieveInfo achieveOnlyFirst;
  achieveOnlyFirst.set_offlinemaxduration(7);

  const Case cases[] = {
      {"first login", Bytes(first), "08 8F 4E 1A 02 61 62"},
      {"re-login", Bytes(again), "08 8F 4E 1A 02 61 62 78 01"},
      {"platform login", Bytes(platform), "08 8F 4E 60 01 6A 01 63 78 01"},
      {"mission", Bytes(task), "0A 04 31 30 30 35 10 FA 01"},
      {"mission at 0", Bytes(taskZero), "0A 04 31 30 30 35"},
      {"music off, sound on", Bytes(voice), "08 02 10 01"},
      {"ad end", Bytes(ad), "0A 01 61 10 03"},
      {"iron forge max", Bytes(forge), "18 05"},
      {"vip has a 2-byte key", Bytes(vip), "80 01 01"},
      {"-1 travels as 32 bits", Bytes(minusOne), "08 FF FF FF FF 0F"},
      {"locked gate", Bytes(lockedGate), "08 01 10 02"},
      {"default entry still written", Bytes(defaultEntry), "0A 00"},
      {"unplayed level", Bytes(unplayed), "0A 04 31 30 30 31"},
      {"like sid 0", Bytes(likeZero), ""},
      {"two income entries", Bytes(hanging), "1A 02 08 01 1A 02 10 02"},
      {"achievements, field 1 only", Bytes(achieveOnlyFirst), "08 07"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(c.bytes), c.hex) << c.what;
}

TEST(WireSchema, GoldenFramesOfTheAdReports) {
  // Through the network system's own operations, header included: length, command, 1, 12, 3.
  game::SingletonRegistry::ResetAll();
  std::vector<std::string> frames;
  auto& net = game::NetSystem::Instance();
  net.sender.sink = [&](int32_t cmd, std::span<const uint8_t> body) {
    // The sink receives the command and the bare body, so the header is put on here by the same
    // codec type the net code provides.
    const std::vector<uint8_t> f = game::FrameCodec::Encode(cmd, body);
    frames.emplace_back(f.begin(), f.end());
  };
  net.SendADBegin("a", 3);
  net.SendADBegin("", 0);  // every field at its default: a header-only frame
  net.SendADEnd("a", 3, 0);
  net.SendADEnd("id", -1, 2);  // -1 travels as its 32 bits
  game::SingletonRegistry::ResetAll();
  // With the length and command in front, the header takes 18 bytes, and the length counts itself:
  // 0x12 for an empty body, 0x17 with 5 body bytes, 0x1E with 12. Commands 0x140 and 0x141 are 320
  // and 321. The leading space keeps the three-character step of Unhex when the parts are joined.
  const char* header = " 00 01 00 00 00 0C 00 00 00 03";
  EXPECT_EQ(frames, (std::vector<std::string>{
                        Unhex(std::string("00 00 00 17 00 00 01 40") + header + " 0A 01 61 10 03"),
                        Unhex(std::string("00 00 00 12 00 00 01 40") + header),
                        Unhex(std::string("00 00 00 17 00 00 01 41") + header + " 0A 01 61 10 03"),
                        Unhex(std::string("00 00 00 1E 00 00 01 41") + header +
                              " 0A 02 69 64 10 FF FF FF FF 0F 18 02"),
                    }));
}

TEST(WireSchema, ParsingKeepsWhatTheSchemaDoesNotName) {
  // Sdk 2 and 3 parse to their names; a number outside the enum is kept as a number.
  for (auto [wire, expected] : std::vector<std::pair<std::string, int>>{
           {"\x08\x02", pb_cs_login::Obra}, {"\x08\x03", pb_cs_login::Tesk}, {"\x08\x07", 7}}) {
    pb_cs_login::ReqLogin m;
    ASSERT_TRUE(m.ParseFromString(wire));
    EXPECT_EQ(static_cast<int>(m.sdkid()), expected);
    // Writing the message again must give the same two bytes, so the unnamed 7 is not replaced by
    // a default on the way out.
    EXPECT_EQ(m.SerializeAsString(), wire);
  }
  // Unknown fields survive a parse and a serialise.
  std::string withUnknown = std::string("\x0A\x01\x61", 3) + std::string("\xA0\x06\x05", 3);
  pb_cs_task_daily::RepTaskInfo t;
  ASSERT_TRUE(t.ParseFromString(withUnknown));
  EXPECT_EQ(t.taskid(), "a");
  EXPECT_EQ(t.SerializeAsString(), withUnknown);
  // Progress of 2^31 and above round-trips through uint32.
  pb_cs_task_daily::ReqUpdateTaskInfo big;
  big.set_completedquantity(0x80000001u);
  pb_cs_task_daily::RepTaskInfo read;
  ASSERT_TRUE(read.ParseFromString(big.SerializeAsString()));
  // Both sides are compared as signed values, where 0x80000001 reads as -2147483647; the uint32
  // field carries the 32 bits unchanged.
  EXPECT_EQ(static_cast<int32_t>(read.completedquantity()), static_cast<int32_t>(0x80000001u));
  // The iron-forge request's bytes parse as the reply.
  pb_cs_iron_forge::ReqUpdateIronForgeCount req;
  req.set_freecount(3);
  req.set_advertisingcount(4);
  pb_cs_iron_forge::RepIronForgeCount rep;
  ASSERT_TRUE(rep.ParseFromString(req.SerializeAsString()));
  EXPECT_EQ(rep.freecount(), 3u);
  EXPECT_EQ(rep.advertisingcount(), 4u);
  // Truncated input is refused, not half-read.
  pb_cs_bag::RepMapDataInfo maps;
  // The entry announces 5 bytes but only 2 follow, so the parse must return false.
  EXPECT_FALSE(maps.ParseFromString(std::string("\x0A\x05\x08\x01", 4)));
}

// Shows the three outcomes of one merge: the start time, unset in b, stays "t1"; the count, set in
// both, becomes 2; and the lists join with a's entry first. Merging a full list into an old one
// would therefore double it.
TEST(WireSchema, MergeAppendsRepeatedAndOverwritesSetScalars) {
  pb_cs_shop::RepHangingIncomeInfo a, b;
  a.set_hangupstarttime("t1");
  a.set_countid(1);
  a.add_incomelist()->set_incomeid(1);
  b.set_countid(2);
  b.add_incomelist()->set_incomeid(2);
  a.MergeFrom(b);
  EXPECT_EQ(a.hangupstarttime(), "t1");
  EXPECT_EQ(a.countid(), 2u);
  ASSERT_EQ(a.incomelist_size(), 2);
  EXPECT_EQ(a.incomelist(1).incomeid(), 2u);
}

TEST(WireSchema, ReplyAndUploadLayoutsAgreeWhereTheyShareACommand) {
  // 1500 carries the achievement list in field 3, the 1510 upload in field 2.
  EXPECT_EQ(pb_cs_bag::RepAchieveInfo::descriptor()->FindFieldByName("AchieveList")->number(), 3);
  EXPECT_EQ(pb_cs_bag::ReqUpdateAchieveInfo::descriptor()->FindFieldByName("AchieveList")->number(), 2);
  // 220 has the layout of 221 field for field.
  pb_cs_account::ReqUpdateFinishStatus up;
  // The two values differ, so a reply that swapped these fields would be caught.
  up.set_finishstatusone(3);
  up.set_finishstatusten(2);
  pb_cs_account::RepPushFinishStatus down;
  ASSERT_TRUE(down.ParseFromString(up.SerializeAsString()));
  EXPECT_EQ(down.finishstatusone(), 3u);
  EXPECT_EQ(down.finishstatusten(), 2u);
  // The password field of the unused login record is never written by default.
  EXPECT_EQ(pb::login::request::LoginRequest().SerializeAsString(), "");
}
