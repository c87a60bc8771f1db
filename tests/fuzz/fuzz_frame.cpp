// The frame decoder on arbitrary received messages: it never reads past the message, a frame it
// accepts re-encodes to itself, and the body goes to the message dispatch and its parsers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/log.h"
#include "net/frame_codec.h"
#include "net/handle_manager.h"
#include "pb_cs_account.pb.h"
#include "pb_cs_bag.pb.h"
#include "pb_cs_level.pb.h"
#include "pb_cs_setting.pb.h"
#include "pb_cs_task_daily.pb.h"

namespace {
template <class M>
void Parse(std::span<const uint8_t> body) {
  M m;
  if (m.ParseFromArray(body.data(), static_cast<int>(body.size()))) (void)m.ByteSizeLong();
}

game::HandleManager& Dispatch() {
  static game::HandleManager* h = [] {
    auto* m = new game::HandleManager();
    m->loginFirst = false;  // every message reaches its parser
    m->SetHandler(205, Parse<pb_cs_account::RepUserInfo>);
    m->SetHandler(220, Parse<pb_cs_account::RepPushFinishStatus>);
    m->SetHandler(223, Parse<pb_cs_account::RepPushLikeList>);
    m->SetHandler(310, Parse<pb_cs_setting::RepVoiceSettingInfo>);
    m->SetHandler(800, Parse<pb_cs_task_daily::RepTaskInfo>);
    m->SetHandler(1401, Parse<pb_cs_bag::RepBagInfo>);
    m->SetHandler(1402, Parse<pb_cs_bag::RepMapDataInfo>);
    m->SetHandler(1500, Parse<pb_cs_bag::RepAchieveInfo>);
    m->SetHandler(1505, Parse<pb_cs_bag::RepStaffList>);
    m->SetHandler(1520, Parse<pb_cs_bag::RepAdvInvestment>);
    m->SetHandler(1523, Parse<pb_cs_bag::RepWelcomeGuestsModule>);
    m->SetHandler(1600, Parse<pb_cs_level::RepLevelInfo>);
    return m;
  }();
  return *h;
}
}  // namespace

// The login state lives in the network system, which this target does not link; with `loginFirst`
// off nothing asks for it.
bool game::HandleManager::LoginAnswered() const { return true; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    eng::Log::StartCapture();
    return true;
  }();
  (void)quiet;
  std::span<const uint8_t> message(data, size);
  std::string error;
  auto frame = game::FrameCodec::Decode(message, error);
  if (!frame) {
    if (error.empty()) __builtin_trap();
  } else {
    const uint8_t* b = frame->body.data();
    if (!frame->body.empty() && (b < data + 18 || b + frame->body.size() > data + size)) __builtin_trap();
    auto again = game::FrameCodec::Encode(frame->cmd, frame->body);
    std::string error2;
    auto back = game::FrameCodec::Decode(again, error2);
    if (!back || back->cmd != frame->cmd || back->body.size() != frame->body.size() ||
        again.size() != frame->body.size() + 18)
      __builtin_trap();
    Dispatch().OnReceiveMessage(frame->cmd, frame->body);
  }
  eng::Log::Clear();
  return 0;
}
