#pragma once
// The heads-up screen over the park: the three counters, the rank, the build version, a button
// for every feature screen with its red dot, the current mission's strip and the "+" income pops.
// It owns no game state: it redraws on the economy's events and switches buttons on as features
// unlock by score.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/base_panel.h"
#include "economy/scene_parameter.h"
#include "economy/sponsor_popup.h"
#include "engine/staleness.h"
#include "engine/subscription.h"
#include "engine/task.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "ui/main_panel_mission_area.h"

namespace game {

class MainPanel : public BasePanel {
 public:
  ENG_COMPONENT(MainPanel)
  static constexpr const char* kMapIconPrefix = "Assets/HotUpdate/Arts/Panel/MainPanel/Map0";
  static constexpr float kBobDistance = 30;
  static constexpr float kBobSeconds = 0.5f;
  static constexpr float kPopFadeSeconds = 1.5f;
  static constexpr float kPopHoldSeconds = 3.0f;

  eng::Text* versionText = nullptr;             // "VersionText"
  eng::Button* setBtn = nullptr;                // "SetBtn"
  eng::Button* rankingBtn = nullptr;            // "RankingBtn"
  eng::Text* rankingText = nullptr;             // "RankingBtn/RankingText"
  eng::Image* rankingRedDot = nullptr;          // "RankingBtn/RedDot"
  eng::Button* achievementBtn = nullptr;        // "AchievementBtn"
  eng::Button* awardBtn = nullptr;              // "AwardBtn"
  eng::Text* awardText = nullptr;               // "AwardBtn/AwardText"
  eng::Button* welfareBtn = nullptr;            // "WelfareBtn"
  eng::Button* sponsoredBtn = nullptr;          // "SponsoredBtn"
  eng::Button* supervisionBtn = nullptr;        // "SupervisionBtn"
  eng::Button* trainingBtn = nullptr;           // "TrainingBtn"
  eng::Button* levelBtn = nullptr;              // "LevelBtn"
  eng::Button* welcomeBtn = nullptr;            // "WelcomeBtn"
  eng::Image* welcomeRedDot = nullptr;          // "WelcomeBtn/RedDot"
  eng::Button* boothBtn = nullptr;              // "BoothBtn"
  eng::Image* boothRedDot = nullptr;            // "BoothBtn/RedDot"
  eng::Button* deviceBtn = nullptr;             // "DeviceBtn"
  eng::Image* deviceRedDot = nullptr;           // "DeviceBtn/RedDot"
  eng::Button* employeeBtn = nullptr;           // "EmployeeBtn"
  eng::Button* advertisingBtn = nullptr;        // "AdvertisingBtn"
  eng::Image* advertisingRedDot = nullptr;      // "AdvertisingBtn/RedDot"
  eng::Button* environmentBtn = nullptr;        // "EnvironmentBtn"
  eng::Image* environmentRedDot = nullptr;      // "EnvironmentBtn/RedDot"
  eng::Button* childrenPlaygroundBtn = nullptr;  // "ChildrenPlaygroundBtn" (the map button)
  eng::Image* mapIconRedDot = nullptr;          // "ChildrenPlaygroundBtn/RedDot"
  eng::Image* diamondLabel = nullptr;           // "DiamondResourceFrame" (with its own button)
  eng::Button* plusSignBtn = nullptr;           // "DiamondResourceFrame/PlusSignBtn"
  eng::Button* touristBtn = nullptr;            // "CustomerBottomFrame/TouristBtn"
  eng::Text* diamondText = nullptr;             // "DiamondResourceFrame/DiamondText"
  eng::Text* bankNoteText = nullptr;            // "BankNoteResourceFrame/BankNoteText"
  eng::Text* scoreText = nullptr;               // "ScoreBg/ScoreText"
  eng::Image* touristIcon = nullptr;            // "CustomerBottomFrame/CustomerIcon"
  MainPanelMissionArea* mainPanelMissionArea = nullptr;  // "MissionArea"
  eng::Transform* touristRedDot = nullptr;      // "CustomerBottomFrame/TouristRedDot"
  eng::Transform* achievementRedDot = nullptr;  // "AchievementBtn/AchievementRedDot"
  eng::Transform* awardRedDot = nullptr;        // "AwardBtn/AwardRedDot"
  eng::Transform* welfareRedDot = nullptr;      // "WelfareBtn/WelfareRedDot"
  eng::Transform* levelRedDot = nullptr;        // "LevelBtn/LevelRedDot"
  eng::Transform* employeeRedDot = nullptr;     // "EmployeeBtn/EmployeeRedDot"
  eng::Text* paperIncomeText = nullptr;         // "PaperIncomeText"
  eng::Text* diamondIncomeText = nullptr;       // "DiamondIncomeText"
  std::shared_ptr<SceneParameter> sceneParameter = std::make_shared<SceneParameter>();
  std::shared_ptr<SponsorPopupParameter> sponsorPopupParameter = std::make_shared<SponsorPopupParameter>();

  // Finds the controls, binds the buttons, hides the pops, draws the mission strip once and
  // registers every listener (never removed while the screen lives).
  void OnInit() override;
  // Version, bobbing, the unlock reset, counters and map icon, the red dots, then the base show.
  void ShowPanel(const PanelParameterPtr& param) override;
  // Prize countdown, then the supervision and sponsor buttons once their unlocks are reached.
  void Update() override;
  void OnDestroy() override;

  // ---- redraws
  // Counters and rank at once; the tourist icon after its picture has loaded, then the unlocks.
  void UpdateShow();
  void UpdateRankingScore();
  void UpdateMapIconShow();
  void UpdateTransparency();
  void PaperIncomeTextShow(int32_t num);
  void DiamondIncomeTextShow(int32_t num);

  // ---- red dots
  void TouristRedDotShow();
  void AchievementRedDotShow();
  void DeviceRedDotShow();
  void AdvertisingRedDotShow();
  void AmbienceRedDotShow();
  void StallRedDotShow();
  void HospitalityRedDotShow();
  void AwardRedDotShow();
  void WelfareRedDotShow();
  void LevelRedDotShow();
  void EmployeeRedDotShow();
  void MapIconRedDotShow();
  void RankingRedDotShow();

  // ---- buttons
  void OnSetBtnBeClick();
  void OnRankingBtnBeClick();
  void OnAchievementBtnBeClick();
  void OnAwardBtnBeClick();
  void OnWelfareBtnBeClick();
  void OnSponsoredBtnBeClick();
  void OnSupervisionBtnBeClick();
  void OnTrainingBtnBeClick();
  void OnLevelBtnBeClick();
  void OnWelcomeBtnBeClick();
  void OnBoothBtnBeClick();
  void OnDeviceBtnBeClick();
  void OnEmployeeBtnBeClick();
  void OnAdvertisingBtnBeClick();
  void OnEnvironmentBtnBeClick();
  void OnChildrenPlaygroundBtnBeClick();
  void OnPlusSignBtnBeClick();
  void OnTouristBtnBeClick();

  // ---- showing
  void VersionShow();
  void PlayPingPongAnimation();
  // The level button goes when the mini-game is off; with feature unlocking on, every feature
  // button and the mission strip go too.
  void CloseAllUnlockBtn();
  // Only switches buttons on: the reached score-unlock rows and the mission-gated four.
  void ShowUnlockBtn();
  void SetTransparencyZero();
  void SetTransparencyOne();

  // Below 100000 plain; from there whole ten-thousands with ".00" and "万" (123456 -> "12.00万").
  static std::string FormatBankNote(int32_t num);
  // The picture the tourist icon should show now (a table row's path); null to keep the one it has.
  static const std::string* NextTouristSprite();
  static std::string MapIconPath(int32_t mapIndex);

 private:
  static eng::Task<void> LoadTouristIcon(eng::Ref<MainPanel> self, std::string path, eng::Staleness::Mark load);
  static eng::Task<void> LoadMapIcon(eng::Fresh<MainPanel> self, std::string path);
  void OpenWithScene(PanelType type);
  void Open(PanelType type, PanelParameterPtr param = nullptr);
  void IncomePop(eng::Text* text, eng::TweenHandle MainPanel::*tween, int32_t num);
  void SetDot(eng::Component* dot, bool on);
  void SetDot(eng::Transform* dot, bool on);

  bool inited_ = false;
  std::vector<eng::Subscription> listeners_;  // the bus listeners, removed when the screen goes
  float sponsoredHomeX_ = 0, supervisionHomeX_ = 0;
  eng::TweenHandle sponsoredBob_, supervisionBob_;
  eng::TweenHandle paperPop_, diamondPop_;
  std::string touristIconPath_;  // the picture asked for last
  eng::Staleness touristIconLoads_;  // a picture arriving after a newer one was asked for is dropped
  eng::Staleness mapIconLoads_;
  bool touristIconWarned_ = false;
};

}  // namespace game
