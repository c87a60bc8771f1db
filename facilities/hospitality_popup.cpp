/*
 * Draws the hospitality rows and hands their button presses to HospitalitySystem. SetData keeps
 * the shared post, copies its fixed values and starts Fill, which waits for the picture and then
 * writes the texts. From then on Update rereads the post every frame, compares the score, switches
 * the panels and renews the countdown, so a change made by the system or its timer shows without a
 * call to the row. Hiding a row drops its post, and it stays idle until SetData gives it another.
 */
#include "facilities/hospitality_popup.h"

#include <cmath>
#include <cstdio>

#include "app/asset_service.h"
#include "app/audio_service.h"
#include "app/guide_hooks.h"
#include "app/pool_service.h"
#include "app/ui_system.h"
#include "economy/data_manager.h"
#include "engine/log.h"
#include "facilities/hospitality_system.h"
#include "park/device_popup.h"
#include "park/map_system.h"
#include "park/tourist_chart_popup.h"

namespace game {

namespace {


HospitalityPopup* HospitalityScreen() { return UISystem::Panel<HospitalityPopup>(PanelType::HospitalityPopup); }

// Does nothing when the screen is not found, so handlers may call it without checking.
void CloseHospitalityScreen() {
  if (HospitalityScreen()) UISystem::Instance().ClosePanel(PanelType::HospitalityPopup);
}

}  // namespace

// ------------------------------------------------------------------ HospitalityItem

void HospitalityItem::Awake() {
  // The paths must match the children of the row's prefab; a renamed child is no longer found.
  itemImage = Lookup<eng::Image>("ItemImage");
  itemTipsText = Lookup<eng::Text>("ItemTips");
  lockPanel = Lookup<eng::GameObject>("LockPanel");
  scoreText = Lookup<eng::Text>("LockPanel/ScoreText");
  lockButton = Lookup<eng::Button>("LockPanel/LockButton");
  setupPanel = Lookup<eng::GameObject>("SetupPanel");
  hourTipsText = Lookup<eng::Text>("SetupPanel/HourTips");
  setupButton = Lookup<eng::Button>("SetupPanel/SetupButton");
  adPanel = Lookup<eng::GameObject>("AdPanel");
  countDownText = Lookup<eng::Text>("AdPanel/CountdownText");
  adButton = Lookup<eng::Button>("AdPanel/AdButton");
  expediteText = Lookup<eng::Text>("AdPanel/AdButton/Text");
  completedButton = Lookup<eng::Button>("CompletedButton");
  // Attached here and not in SetData, so a row given another post does not gather a second
  // handler. The handlers read the post at the moment of the click.
  if (lockButton) lockButton->onClick.AddListener([this] { OnLockButtonBeClick(); });
  if (setupButton) setupButton->onClick.AddListener([this] { OnSetupButtonBeClick(); });
  if (adButton) adButton->onClick.AddListener([this] { OnAdButtonBeClick(); });
  if (completedButton) completedButton->onClick.AddListener([this] { OnCompletedButtonBeClick(); });
}

void HospitalityItem::OnDisable() {
  // A row back in the pool follows no post.
  itemData.reset();
  data.reset();
}

// The format keeps six significant digits: 120 stays "120", while 1234567 becomes "1.23457e+06".
std::string HospitalityItem::Number(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

// For 90061 seconds the day is taken off, 3661 remain and the text ends in 01:01:01. Negative
// input shows as 00:00:00.
std::string HospitalityItem::CountdownText(int32_t seconds) {
  if (seconds < 0) seconds = 0;
  const int32_t inDay = seconds % 86400;
  char buf[32];
  std::snprintf(buf, sizeof buf, "剩余%02d:%02d:%02d", inDay / 3600, inDay / 60 % 60, inDay % 60);
  return buf;
}

std::string HospitalityItem::ScoreText(float score) {
  return "<color=#9C8686><size=26>需</size></color><color=#B93434><size=26>" + Number(score) +
         "</size></color><color=#9C8686><size=26>评分</size></color>";
}

// Copies only what a row shows unchanged. The running countdown is left out because Update reads
// it from the post itself.
HospitalityItemData HospitalityItem::ConvertData(const HospitalityData& post) {
  HospitalityItemData v;
  v.status = post.status;
  v.unlockScore = static_cast<float>(post.unlockScore);
  v.arrangeTimes = post.arrangeTimes;
  v.accelerate = post.accelerate;
  v.adReduceTime = post.adReduceTime;
  v.itemImage = post.spriteImage;
  return v;
}

// A null post leaves the row as it was. Both members are set before Fill starts, since Fill reads
// itemData at once, and renewing the mark stops an earlier Fill from writing its late picture over
// this post.
void HospitalityItem::SetData(std::shared_ptr<HospitalityData> post) {
  if (!post) return;
  data = post;
  itemData = ConvertData(*post);
  eng::FireAndForget(Fill(redraws_.Renew(this), std::move(post)), "HospitalityItem.SetData");
}

eng::Task<void> HospitalityItem::Fill(eng::Fresh<HospitalityItem> self, std::shared_ptr<HospitalityData> post) {
  // Copied because itemData may be replaced or emptied while the picture loads; the post is held
  // by value for the same reason.
  const HospitalityItemData v = *self->itemData;
  if (!v.itemImage.empty()) {
    auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(v.itemImage);
    // The row may have been hidden or given another post during the load, so nothing of it is
    // touched before this test.
    if (!self) co_return;
    // A picture that failed to load is passed over, and the texts are still written.
    if (sprite && self->itemImage) {
      self->itemImage->SetSprite(sprite);
      self->itemImage->SetNativeSize();
    }
  }
  if (self->itemTipsText) self->itemTipsText->text = "布置完成所有游客过闸速度+" + Number(v.accelerate) + "%";
  if (self->hourTipsText) self->hourTipsText->text = std::to_string(v.arrangeTimes) + "小时完成";
  if (self->scoreText) self->scoreText->text = ScoreText(v.unlockScore);
  if (self->expediteText) self->expediteText->text = "加速" + std::to_string(v.adReduceTime) + "小时";
  // Reads the live status, which may have moved on during the load. A countdown of 75 is first
  // written as "75"; the -1 makes the next Update see a difference and write the 00:01:15 form.
  if (post->status == 2 && self->countDownText) {
    self->countDownText->text = std::to_string(post->countdown);
    self->shownCountdown_ = -1;
  }
  self->Verify(*post);
}

// Status 1 shows the lock or the set-up panel by canSetup, 2 the ad panel, 3 the completion button
// and 4 none of them. Any other status leaves the panels as they are.
void HospitalityItem::Verify(const HospitalityData& post) {
  switch (post.status) {
    case 1:
      eng::Activate(lockPanel, !canSetup);
      eng::Activate(setupPanel, canSetup);
      eng::Activate(adPanel, false);
      eng::Activate(completedButton, false);
      break;
    case 2:
    case 3:
    case 4:
      eng::Activate(lockPanel, false);
      eng::Activate(setupPanel, false);
      eng::Activate(adPanel, post.status == 2);
      eng::Activate(completedButton, post.status == 3);
      break;
    default: break;
  }
}

void HospitalityItem::Update() {
  if (!itemData || !data) return;
  // Worked out every frame because the score can change while the screen is open. An equal score
  // is enough, matching the test in HospitalitySystem::SetUp.
  canSetup = itemData->unlockScore <= static_cast<float>(Score());
  Verify(*data);
  // Written only when the second changes, so that a frame writes nothing new.
  if (data->status == 2 && countDownText && data->countdown != shownCountdown_) {
    shownCountdown_ = data->countdown;
    countDownText->text = CountdownText(data->countdown);
  }
}

void HospitalityItem::OnLockButtonBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  CloseHospitalityScreen();
  sceneParameter = std::make_shared<SceneParameter>();
  // The map is chosen by the player's score, not by the post of this row.
  sceneParameter->mapIndex = TouristDetail::MapForScore(Score());
  UISystem::Instance().OpenPanelDetached(PanelType::DevicePopup, sceneParameter);
}

void HospitalityItem::OnSetupButtonBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  // SetUp checks status and score itself; when it refuses, the screen is not rebuilt.
  if (!data || !HospitalitySystem::Instance().SetUp(*data)) return;
  // The screen stays open with the next post offered.
  if (HospitalityPopup* screen = HospitalityScreen())
    eng::FireAndForget(screen->SetData(data->mapIndex), "HospitalityItem.OnSetupButtonBeClick rebuild");
}

void HospitalityItem::OnAdButtonBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  // Hands over the shared pointer, so the post outlives this row if the row is recycled while the
  // ad plays.
  if (data) HospitalitySystem::Instance().Accelerate(data);
}

void HospitalityItem::OnCompletedButtonBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  // Copied before the screen closes, because hiding the row runs OnDisable, which empties data.
  auto post = data;
  CloseHospitalityScreen();
  if (!post || !HospitalitySystem::Instance().Completed(*post)) return;
  AudioService::Instance().PlayDetached("UnlockSystemSound");
}

// ------------------------------------------------------------------ HospitalityPopup

eng::Task<bool> HospitalityPopup::SpawnMapRows(const MapData* shown, eng::Current current) {
  // Each row is named after its post's position, so position 3 gives "HospitalityItem3". SetData
  // only starts the filling, so pictures may still be loading when the spawn is done.
  return SpawnRows<HospitalityItem>(
      dataContent, HospitalityItem::kPrefabPath, ShownRecords(shown, &MapData::hospitalityDatas),
      [](const HospitalityData& post) { return "HospitalityItem" + std::to_string(post.positionIndex); },
      [](HospitalityItem& row, const std::shared_ptr<HospitalityData>& post) { row.SetData(post); },
      std::move(current));
}

void HospitalityPopup::HospitalityGuideShow() { GuideHooks::Tell(GuideCue::HospitalityShown); }

void RegisterHospitalityScreens() {
  using eng::ComponentRegistry;
  ComponentRegistry::Register<HospitalityPopup>("HospitalityPopup");
  ComponentRegistry::Register<HospitalityItem>("HospitalityItem");
}

}  // namespace game
