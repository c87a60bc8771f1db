#pragma once
// The hospitality screen: map tabs, then one row per shown post of the chosen map with its
// picture and crossing bonus and, by its state, the score it needs (with a way to the gate
// devices), the set-up button with its hours, the countdown with the speed-up ad, or the
// completion button. The rows follow their posts every frame.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/base_panel.h"
#include "economy/facility_records.h"
#include "economy/map_records.h"
#include "economy/scene_parameter.h"
#include "engine/registry.h"
#include "engine/staleness.h"
#include "engine/task.h"
#include "engine/ui.h"
#include "park/map_list_screen.h"
#include "park/scene_tab.h"

namespace game {

// One row of the hospitality screen.
struct HospitalityItemData {
  int32_t status = 0;
  float unlockScore = 0;
  int32_t arrangeTimes = 0;
  float accelerate = 0;
  int32_t adReduceTime = 0;
  std::string itemImage;
};

class HospitalityItem : public eng::Component {
 public:
  ENG_COMPONENT(HospitalityItem)
  static constexpr const char* kPrefabPath = "Assets/HotUpdate/Prefabs/Popup/HospitalityPopup/HospitalityItem.prefab";

  eng::Image* itemImage = nullptr;        // "ItemImage"
  eng::Text* itemTipsText = nullptr;      // "ItemTips"
  eng::GameObject* lockPanel = nullptr;   // "LockPanel"
  eng::Text* scoreText = nullptr;         // "LockPanel/ScoreText"
  eng::Button* lockButton = nullptr;      // "LockPanel/LockButton"
  eng::GameObject* setupPanel = nullptr;  // "SetupPanel"
  eng::Text* hourTipsText = nullptr;      // "SetupPanel/HourTips"
  eng::Button* setupButton = nullptr;     // "SetupPanel/SetupButton"
  eng::GameObject* adPanel = nullptr;     // "AdPanel"
  eng::Text* countDownText = nullptr;     // "AdPanel/CountdownText"
  eng::Button* adButton = nullptr;        // "AdPanel/AdButton"
  eng::Text* expediteText = nullptr;      // "AdPanel/AdButton/Text"
  eng::Button* completedButton = nullptr;  // "CompletedButton"
  std::optional<HospitalityItemData> itemData;
  std::shared_ptr<HospitalityData> data;
  bool canSetup = false;
  std::shared_ptr<SceneParameter> sceneParameter;

  void Awake() override;
  void OnDisable() override;
  // Fills the row; the texts follow the picture's load. Not awaited.
  void SetData(std::shared_ptr<HospitalityData> post);
  static HospitalityItemData ConvertData(const HospitalityData& post);
  void Verify(const HospitalityData& post);
  // The panels and the countdown follow the post.
  void Update() override;
  void OnLockButtonBeClick();
  void OnSetupButtonBeClick();
  void OnAdButtonBeClick();
  void OnCompletedButtonBeClick();

  // ---- the row's texts
  // The shortest form of a number: 5 gives "5", 2.5 gives "2.5".
  static std::string Number(float v);
  // "剩余HH:MM:SS" of the seconds left; whole days are dropped.
  static std::string CountdownText(int32_t seconds);
  static std::string ScoreText(float score);

 private:
  static eng::Task<void> Fill(eng::Fresh<HospitalityItem> self, std::shared_ptr<HospitalityData> post);
  eng::Staleness redraws_{eng::Stale::OnBumpOrHide};  // a row back in the pool stops filling
  int32_t shownCountdown_ = -1;  // the seconds the countdown text shows
};

class HospitalityPopup : public MapListScreen {
 public:
  ENG_COMPONENT(HospitalityPopup)
  HospitalityPopup() : MapListScreen(SceneTabType::Hospitality, Opening::AnyParameter) {}

  void HospitalityGuideShow();

  std::vector<HospitalityItem*> Rows() const { return RowsOf<HospitalityItem>(); }

 protected:
  // The shown posts (status not 0) in list order.
  eng::Task<bool> SpawnMapRows(const MapData* shown, eng::Current current) override;
  void AfterShow() override { HospitalityGuideShow(); }
};

void RegisterHospitalityScreens();

}  // namespace game
