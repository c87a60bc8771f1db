#pragma once
// Helpers the progression screens share: the reward icons from the main screen, the
// three-milestone group of the prize and welfare screens, the "mm:ss" countdown.
#include <cstdint>
#include <string>

#include "economy/player_data.h"
#include "economy/prop_item_system.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace game::progress {

// A control's world position moved by the offset (the root's when the control is missing).
eng::Vec3 WorldOf(const eng::Component* c, const eng::Component* fallback, eng::Vec3 offset);

// Six icons of the type from the main screen's root moved by the offset, only while the main
// screen exists and is shown.
void FlyFromMainPanel(PropItemType type, eng::Vec3 offset);

// A span's minutes part and seconds part, two digits each ("14:59" for 1 h 14 m 59 s): the hours
// are not shown. Written into a short buffer, so the per-frame countdowns do not allocate.
void FormatMinutesSeconds(int64_t spanMs, char (&out)[16]);
std::string MinutesSeconds(int64_t spanMs);

// One milestone group: "RewardBg<N>/Reward<N>NeedText", ".../Reward<N>Text",
// ".../Received<N>Image", ".../Receive<N>BlackImage", ".../Receive<N>Btn", N = One, Two, Three.
struct MilestoneView {
  eng::Text* needText = nullptr;
  eng::Text* rewardText = nullptr;
  eng::GameObject* receivedImage = nullptr;
  eng::GameObject* blackImage = nullptr;
  eng::Button* receiveBtn = nullptr;

  void Find(const eng::Component* root, const char* ordinal);
  // Below the threshold: "满count/threshold次", greyed, no button. At or above it:
  // "满threshold/threshold次" and the taken mark or the button.
  void Refresh(int32_t count, int32_t threshold, int32_t receiveStatus);
};

// Milestone i (0 to 2) of a table row and of a record: both screens name the fields alike.
template <class Row>
int32_t MilestoneThreshold(const Row& r, int i) {
  return i == 0 ? r.firstFullNum : i == 1 ? r.secondFullNum : r.thirdFullNum;
}
template <class Row>
int32_t MilestoneReward(const Row& r, int i) {
  return i == 0 ? r.firstRewardNum : i == 1 ? r.secondRewardNum : r.thirdRewardNum;
}
template <class Record>
auto& MilestoneStatus(Record& r, int i) {
  return i == 0 ? r.firstRewardReceiveStatus : i == 1 ? r.secondRewardReceiveStatus : r.thirdRewardReceiveStatus;
}
constexpr const char* kMilestoneOrdinals[3] = {"One", "Two", "Three"};

// Adds with saturation at the int32 limits (timers and caps that only grow).
int32_t SaturatingAdd(int32_t a, int64_t b);

}  // namespace game::progress
